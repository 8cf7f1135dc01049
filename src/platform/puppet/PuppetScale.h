#pragma once
// The puppet's master scale: the uniform size of the whole character, ragdoll and animated
// character together (1 = as built). Changing it while the puppet plays resizes it at the next
// physics step about the point on the ground under its pelvis: shapes, masses (with the cube of
// the size), joints and strengths grow together, so a grown puppet stands as firmly as before.
#include "platform/core/Reflect.h"

namespace hop {

class PuppetScale : public Component {
 public:
  float masterScale = 1.0f;  // > 0

  static void Reflect(TypeBuilder<PuppetScale>& t);
};

}  // namespace hop

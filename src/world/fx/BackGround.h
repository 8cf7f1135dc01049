#pragma once
// A background that follows the main camera sideways: each frame it stands at the camera's x,
// keeping the height and depth it had when it started.
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace hop {

class BackGround : public Behaviour {
 public:
  Ref<GameObject> cam;   // the main camera's object, found at start
  vec3 myPos{0.0f};      // own position at start
  vec3 movimento{0.0f};  // last sideways step
  vec3 ultimaPosicao{0.0f};

  static void Reflect(TypeBuilder<BackGround>& t);
  void Start() override;
  void Update() override;
};

}  // namespace hop

#pragma once
// Development aid: the H key hides and shows the renderers of the listed objects.
#include <vector>

#include "platform/core/Reflect.h"

namespace hop {

class ToggleHUD : public Behaviour {
 public:
  std::vector<Ref<GameObject>> hudElements;
  bool hudShow = true;

  static void Reflect(TypeBuilder<ToggleHUD>& t);
  void Update() override;
};

}  // namespace hop

/*
 * On the key press, flips one shared flag and copies it to the renderers of the listed objects.
 */
#include "world/fx/ToggleHUD.h"

#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"

namespace hop {

HOP_COMPONENT(ToggleHUD)

void ToggleHUD::Reflect(TypeBuilder<ToggleHUD>& t) {
  t.Field("hudElements", &ToggleHUD::hudElements);
  t.Field("hudShow", &ToggleHUD::hudShow);
}

void ToggleHUD::Update() {
  if (!Input::GetDevKeyDown(Key::h)) return;
  hudShow = !hudShow;
  // The flag is copied, not each renderer's own state inverted, so renderers that differed agree
  // after one press.
  for (const Ref<GameObject>& element : hudElements)
    if (element)
      for (Renderer* r : element->GetComponents<Renderer>()) r->enabled = hudShow;
}

}  // namespace hop

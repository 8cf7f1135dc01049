#include "menus/AutoEsconde.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace hop {

HOP_COMPONENT(AutoEsconde)

void AutoEsconde::Reflect(TypeBuilder<AutoEsconde>& t) {
  t.Field("tempo", &AutoEsconde::tempo)
      .Field("desbotar", &AutoEsconde::desbotar)
      .Method("Reinicia", &AutoEsconde::Reinicia);
}

bool AutoEsconde::Validate(std::string& why) const {
  if (!(tempo > 0)) return why = "tempo must be positive", false;
  return true;
}

void AutoEsconde::OnEnable() {
  Reinicia();
}

void AutoEsconde::OnDisable() {
  Desbota(1);
}

void AutoEsconde::Reinicia() {
  passado_ = 0;
  assinatura_ = Assinatura();
  Desbota(1);
}

void AutoEsconde::Update() {
  if (std::string agora = Assinatura(); agora != assinatura_) Reinicia();
  passado_ += std::min(Time::unscaledDeltaTime(), 0.1f);
  if (passado_ >= tempo) {
    gameObject().SetActive(false);
    return;
  }
  if (desbotar) Desbota(1 - passado_ / tempo);
}

// What the player sees change when the object is shown anew: its text and its place.
std::string AutoEsconde::Assinatura() const {
  std::string s;
  if (const auto* r = gameObject().GetComponent<ui::UIRect>())
    s = fmt::format("{},{}|", r->anchoredPosition.x, r->anchoredPosition.y);
  if (const auto* t = gameObject().GetComponentInChildren<ui::Text>(true)) s += t->text;
  return s;
}

void AutoEsconde::Desbota(float fade) {
  for (ui::Graphic* g : gameObject().GetComponentsInChildren<ui::Graphic>(true)) g->fade = fade;
}

}  // namespace hop

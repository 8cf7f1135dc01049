/*
 * Adds up capped real time since the last restart and switches the object off once the sum reaches
 * tempo. Before adding, each frame compares the place and text on show with those stored by
 * Reinicia, and a difference sets the sum back to zero.
 */
#include "menus/AutoEsconde.h"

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
  // Negated so that NaN is refused too; Update divides by tempo.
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
  assinatura_ = AssinaturaAgora();
  Desbota(1);
}

void AutoEsconde::Update() {
  if (AssinaturaAgora() != assinatura_) Reinicia();
  passado_ += std::min(Time::unscaledDeltaTime(), 0.1f);
  if (passado_ >= tempo) {
    gameObject().SetActive(false);
    return;
  }
  // With tempo 1.5, the fade is 0.8 after 0.3 s; the return above keeps a finished count from
  // taking it to zero or below.
  if (desbotar) Desbota(1 - passado_ / tempo);
}

// Compared every frame, so kept as it is read: no text made of it.
AutoEsconde::Assinatura AutoEsconde::AssinaturaAgora() const {
  Assinatura a;
  if (const auto* r = gameObject().GetComponent<ui::UIRect>()) a.lugar = r->anchoredPosition;
  if (const auto* t = gameObject().GetComponentInChildren<ui::Text>(true)) a.texto = t->text;
  return a;
}

void AutoEsconde::Desbota(float fade) {
  for (ui::Graphic* g : gameObject().GetComponentsInChildren<ui::Graphic>(true)) g->fade = fade;
}

}  // namespace hop

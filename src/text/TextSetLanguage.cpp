#include "text/TextSetLanguage.h"

#include "platform/core/ReflectCodecs.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Text.h"
#include "text/TextManager.h"

namespace hop {

HOP_COMPONENT(TextSetLanguage)

void TextSetLanguage::Reflect(TypeBuilder<TextSetLanguage>& t) {
  t.Field("textId", &TextSetLanguage::textId);
}

Routine TextSetLanguage::MostrarTexto() {
  // Waits for the frame's end so that a language chosen in this frame is the one shown.
  co_await EndOfFrame();
  if (auto* texto = gameObject().GetComponent<ui::Text>())
    texto->SetText(TextManager::GetText(textId));
  else if (auto* mesh = gameObject().GetComponent<TextMesh>())
    mesh->text = TextManager::GetText(textId);
}

}  // namespace hop

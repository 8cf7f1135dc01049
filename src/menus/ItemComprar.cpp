/*
 * Fills in one list button, wires its presses, and converts the picture's look to and from JSON.
 * The menu that builds a list calls the setters and handler methods on each button it makes; a
 * part reference left unset makes the matching call do nothing. The three handler methods share
 * one helper that clears the old listeners before adding the new one, so a button wired twice
 * still answers once.
 */
#include "menus/ItemComprar.h"

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace hop {

HOP_COMPONENT(ItemComprar)

bool FieldCodec<MaterialItem>::Read(const json& j, MaterialItem& out, ReadContext& ctx,
                                    std::string& why) {
  // The comma operator stores the reason in `why`, and the expression as a whole returns false.
  if (!j.is_object()) return why = "expected {\"color\": [r, g, b, a], \"grayscale\": g}", false;
  for (const auto& [nome, valor] : j.items()) {
    // A field left out keeps the value `out` came in with, so an empty object reads well and
    // changes nothing.
    if (nome == "color") {
      if (!FieldCodec<vec4>::Read(valor, out.color, ctx, why)) return why = "color: " + why, false;
    } else if (nome == "grayscale") {
      if (!FieldCodec<float>::Read(valor, out.grayscale, ctx, why))
        return why = "grayscale: " + why, false;
      // The value is already stored when its range is checked: after a false return `out` may hold
      // part of the new look.
      if (out.grayscale < 0 || out.grayscale > 1) return why = "grayscale: expected 0..1", false;
    } else {
      return why = nome + ": unknown field", false;
    }
  }
  return true;
}

json FieldCodec<MaterialItem>::Write(const MaterialItem& m) {
  return {{"color", FieldCodec<vec4>::Write(m.color)}, {"grayscale", m.grayscale}};
}

void ItemComprar::Reflect(TypeBuilder<ItemComprar>& t) {
  t.Field("index", &ItemComprar::index)
      .Field("imagemItem", &ItemComprar::imagemItem)
      .Field("tituloItem", &ItemComprar::tituloItem)
      .Field("menuComprar", &ItemComprar::menuComprar)
      .Field("textoPreco", &ItemComprar::textoPreco)
      .Field("botaoComprar", &ItemComprar::botaoComprar)
      .Field("imagemEstrelas", &ItemComprar::imagemEstrelas)
      .Field("botaoAdsComprar", &ItemComprar::botaoAdsComprar);
}

ui::Button* ItemComprar::botao() const {
  return gameObject().GetComponent<ui::Button>();
}

void ItemComprar::SetTitulo(const std::string& titulo) {
  if (tituloItem) tituloItem->SetText(titulo);
}

void ItemComprar::SetPreco(int preco) {
  if (textoPreco) textoPreco->SetText(std::to_string(preco));
}

void ItemComprar::SetImagem(TextureRef textura, const std::string& sprite) {
  if (!imagemItem) return;
  // A run-time texture wins over the sprite name, which is used only when the texture is null.
  if (textura)
    imagemItem->SetTexture(std::move(textura));
  else
    imagemItem->SetSprite(sprite);
}

void ItemComprar::SetEstrelas(float fill) {
  if (imagemEstrelas) imagemEstrelas->SetFillAmount(fill);
}

void ItemComprar::SetBloqueado(bool bloqueado, const MaterialItem& visual) {
  if (menuComprar) menuComprar->SetActive(bloqueado);
  if (imagemItem) {
    imagemItem->color = visual.color;
    imagemItem->grayscale = visual.grayscale;
  }
}

namespace {

void Liga(ui::Button* botao, std::function<void()> fn) {
  if (!botao) return;
  // Cleared even when `fn` is empty; that is how an empty function detaches.
  botao->onClick.RemoveAllListeners();
  if (fn) botao->onClick.AddListener(std::move(fn));
}

}  // namespace

void ItemComprar::AoPressionar(std::function<void()> fn) {
  Liga(botao(), std::move(fn));
}

void ItemComprar::AoComprar(std::function<void()> fn) {
  Liga(botaoComprar.Get(), std::move(fn));
}

void ItemComprar::AoComprarComVideo(std::function<void()> fn) {
  Liga(botaoAdsComprar.Get(), std::move(fn));
}

}  // namespace hop

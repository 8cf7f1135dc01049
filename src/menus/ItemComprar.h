#pragma once
// One button of a list menu: a map of the map list or a character of the shop. The references
// are set on the button's template; the menu that builds the list fills them and attaches the
// handlers. Either menu uses only the parts it needs (the map list has no price and no advert
// button; the shop has no star rating).
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/render/Texture.h"

namespace hop {

class GameObject;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

// The look of a list button's picture: owned or unlocked, locked. Written in data as
// {"color": [r, g, b, a], "grayscale": 0..1}.
struct MaterialItem {
  vec4 color{1.0f};
  float grayscale = 0.0f;
  bool operator==(const MaterialItem&) const = default;
};

template <>
struct FieldCodec<MaterialItem> {
  static bool Read(const json& j, MaterialItem& out, ReadContext& ctx, std::string& why);
  static json Write(const MaterialItem& m);
};

class ItemComprar : public Behaviour {
 public:
  int index = 0;                    // catalogue position, from 0 (set when the list is built)
  Ref<ui::Image> imagemItem;        // the picture; its look says locked or not
  Ref<ui::Text> tituloItem;         // title or name
  Ref<GameObject> menuComprar;      // lock panel (map list) or buy panel (shop)
  Ref<ui::Text> textoPreco;         // price in stars (shop)
  Ref<ui::Button> botaoComprar;     // buy with stars (shop)
  Ref<ui::Image> imagemEstrelas;    // star rating, a fill (map list)
  Ref<ui::Button> botaoAdsComprar;  // unlock by a rewarded video (shop)

  static void Reflect(TypeBuilder<ItemComprar>& t);

  // The button of the item itself (on this object); null when the template has none.
  [[nodiscard]] ui::Button* botao() const;

  void SetTitulo(const std::string& titulo);
  void SetPreco(int preco);
  // A picture made at run time (a portrait, a thumbnail) or, when null, the named sprite.
  void SetImagem(TextureRef textura, const std::string& sprite = {});
  void SetEstrelas(float fill);
  // Shows or hides the lock or buy panel and gives the picture its look.
  void SetBloqueado(bool bloqueado, const MaterialItem& visual);

  // Handlers: the item's own press, the buy button, the advert button. Each replaces what was
  // attached before; an empty function detaches.
  void AoPressionar(std::function<void()> fn);
  void AoComprar(std::function<void()> fn);
  void AoComprarComVideo(std::function<void()> fn);
};

}  // namespace hop

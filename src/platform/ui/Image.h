#pragma once
// A picture or a plain colour filling its rect, optionally only in part (fills for progress
// bars, star ratings and radial timers), nine-sliced, kept to its aspect, or grayed.
#include <string>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace hop {
template <class T>
class TypeBuilder;
}

namespace hop::ui {

class Image : public Graphic {
 public:
  // A sprite name (see Sprites.h) or a PNG path under assets/; empty: a plain colour.
  std::string sprite;
  // none draws it whole. horizontal: origin 0 left, 1 right; vertical: 0 bottom, 1 top;
  // radial: 0 bottom, 1 right, 2 top, 3 left, sweeping clockwise or not.
  FillMethod fillMethod = FillMethod::none;
  float fillAmount = 1.0f;  // 0..1
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float grayscale = 0.0f;  // 0 colour .. 1 gray: the locked look
  // Nine-slice borders in picture pixels (left, bottom, right, top), kept at sliceScale
  // canvas units per picture pixel while the middle stretches; fills do not apply then.
  glm::vec4 slice{0.0f};
  float sliceScale = 1.0f;

  void SetSprite(std::string name);
  // A picture made at run time (a rendered thumbnail); replaces the sprite.
  void SetTexture(TextureRef texture);
  void SetFillAmount(float amount);  // clamped to 0..1
  // The picture drawn: null for a plain colour or an unknown sprite.
  [[nodiscard]] TextureRef texture();

  void Draw(Graphics& graphics, const Rect& rect, glm::vec2 scale) override;
  // What Draw hands the graphics.
  [[nodiscard]] ImageDraw MakeDraw(const Rect& rect, glm::vec2 scale);

  bool Validate(std::string& why) const override;
  static void Reflect(TypeBuilder<Image>& t);

 private:
  TextureRef texture_;
  std::string resolved_;  // the sprite name texture_ was made from
  bool ownTexture_ = false;
};

}  // namespace hop::ui

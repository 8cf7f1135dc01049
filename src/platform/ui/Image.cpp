/*
 * Turns an image's fields into the ImageDraw that the graphics paint. The picture comes either
 * from a sprite name, looked up on first use and again when the name changes, or from a texture
 * given to SetTexture; ownTexture_ tells which. Draw calls MakeDraw, which calls texture(), so the
 * lookup happens only when something is about to be drawn or asks for the picture.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Sprites.h"

HOP_ENUM(hop::FillMethod, none, horizontal, vertical, radial)

namespace hop::ui {

HOP_COMPONENT(Image)

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Field("color", &Image::color);
  t.Field("raycastTarget", &Image::raycastTarget);
  t.Field("sprite", &Image::sprite);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Field("grayscale", &Image::grayscale);
  t.Field("slice", &Image::slice);
  t.Field("sliceScale", &Image::sliceScale);
  t.Method("SetSprite", &Image::SetSprite);
  t.Method("SetFillAmount", &Image::SetFillAmount);
}

bool Image::Validate(std::string& why) const {
  if (fillAmount < 0 || fillAmount > 1) return why = "fillAmount must be within 0..1", false;
  if (grayscale < 0 || grayscale > 1) return why = "grayscale must be within 0..1", false;
  // Radial fills may start from four sides, linear ones from two; with no fill the origin is not
  // checked.
  const int origins = fillMethod == FillMethod::radial ? 4 : 2;
  if (fillMethod != FillMethod::none && (fillOrigin < 0 || fillOrigin >= origins))
    return why = "fillOrigin out of range for the fill method", false;
  if (glm::any(glm::lessThan(slice, glm::vec4(0.0f))) || sliceScale <= 0)
    return why = "slice borders and sliceScale must not be negative", false;
  return true;
}

void Image::SetSprite(std::string name) {
  sprite = std::move(name);
  ownTexture_ = false;
}

void Image::SetTexture(TextureRef texture) {
  texture_ = std::move(texture);
  sprite.clear();
  // Forgetting the name makes a later SetSprite of that same name look it up again instead of
  // keeping this texture.
  resolved_.clear();
  ownTexture_ = true;
}

void Image::SetFillAmount(float amount) {
  // std::clamp would let NaN through, so non-finite amounts become 0, infinity included; 1.3
  // becomes 1.
  fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

TextureRef Image::texture() {
  // While this flag is set, writing to sprite directly has no effect; SetSprite clears it.
  if (ownTexture_) return texture_;
  if (sprite.empty()) return nullptr;
  if (sprite != resolved_) {
    texture_ = Sprite(sprite);
    // Recorded even when the lookup gave null, so an unknown name is not looked up on every draw.
    resolved_ = sprite;
  }
  return texture_;
}

ImageDraw Image::MakeDraw(const Rect& rect, glm::vec2 scale) {
  ImageDraw d;
  d.rect = rect;
  d.texture = texture();
  d.color = drawColor();
  d.grayscale = std::clamp(grayscale, 0.0f, 1.0f);
  d.preserveAspect = preserveAspect;
  d.fill = fillMethod;
  d.fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
  d.fillOrigin = fillOrigin;
  d.fillClockwise = fillClockwise;
  d.slice = slice;
  // The smaller axis keeps the borders undistorted: sliceScale 2 at a scale of (0.5, 1) gives 1
  // screen pixel per picture pixel.
  d.sliceScale = sliceScale * std::min(std::abs(scale.x), std::abs(scale.y));
  return d;
}

void Image::Draw(Graphics& graphics, const Rect& rect, glm::vec2 scale) {
  if (drawColor().a <= 0.0f) return;
  graphics.DrawImage(MakeDraw(rect, scale));
}

}  // namespace hop::ui

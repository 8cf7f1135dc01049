/*
 * Registers the sprite's data fields and resolves the picture to draw, looking a name up again
 * only after it changes.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/ReflectCodecs.h"
#include "platform/render/Picture.h"
#include "platform/render/RenderFields.h"

namespace hop {

HOP_COMPONENT(SpriteRenderer)

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
  t.Field("enabled", &SpriteRenderer::enabled);
  t.Field("sprite", &SpriteRenderer::sprite);
  t.Field("color", &SpriteRenderer::color);
  t.Field("size", &SpriteRenderer::size);
  t.Field("flipX", &SpriteRenderer::flipX);
  t.Field("flipY", &SpriteRenderer::flipY);
  t.Field("facing", &SpriteRenderer::facing);
  t.Field("additive", &SpriteRenderer::additive);
  t.Field("grayscale", &SpriteRenderer::grayscale);
}

TextureRef SpriteRenderer::texture() {
  // A picture set from code wins; setting null goes back to the name.
  if (custom_) return custom_;
  if (sprite != namedFor_) {
    named_ = sprite.empty() ? nullptr : NamedPicture(sprite);
    // Remembered even when the lookup gave null, so an unknown name is not retried on each draw.
    namedFor_ = sprite;
  }
  return named_;
}

}  // namespace hop

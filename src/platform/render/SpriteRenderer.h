#pragma once
// A picture on a flat quad in the world: signs, emoji bubbles, effect sprites. It reads the
// right way round from either side. `facing` can turn it toward the camera as it is drawn
// (billboards) without touching the transform.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace hop {

enum class SpriteFacing { object, camera, cameraUpright };

class SpriteRenderer : public Renderer {
 public:
  std::string sprite;  // a named picture (see NamedPicture); empty draws a plain quad
  vec4 color{1.0f};
  vec2 size{1.0f, 1.0f};  // metres before the transform's scale
  bool flipX = false;
  bool flipY = false;
  SpriteFacing facing = SpriteFacing::object;
  bool additive = false;
  float grayscale = 0.0f;

  static void Reflect(TypeBuilder<SpriteRenderer>& t);

  // The picture drawn: one set from code, else the named `sprite`.
  [[nodiscard]] TextureRef texture();
  void SetTexture(TextureRef picture) { custom_ = std::move(picture); }

 private:
  TextureRef custom_;
  TextureRef named_;
  std::string namedFor_;
};

}  // namespace hop

#pragma once
// Text standing in the world (titles over the scene, prize values). Drawn as one flat quad
// like a sprite, readable from either side; `facing` can turn it toward the camera.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"

namespace hop {

class TextMesh : public Renderer {
 public:
  std::string text;
  vec4 color{1.0f};
  float characterSize = 0.5f;  // metres: the font's height in the world
  int fontSize = 64;           // pixels the text is drawn at: sharpness, not size
  TextAnchor anchor = TextAnchor::middleCenter;
  TextAlign alignment = TextAlign::center;
  float lineSpacing = 1.0f;
  float maxWidth = 0.0f;  // metres; longer lines wrap; 0 = no wrapping
  bool bold = true;
  SpriteFacing facing = SpriteFacing::object;

  static void Reflect(TypeBuilder<TextMesh>& t);

  [[nodiscard]] TextStyle Style() const;
  // World metres per text pixel.
  [[nodiscard]] float metresPerPixel() const {
    return characterSize / float(fontSize > 0 ? fontSize : 1);
  }
};

}  // namespace hop

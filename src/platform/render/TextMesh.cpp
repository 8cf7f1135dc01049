/*
 * Registers the world-text component and its fields for reflection, and turns its settings, which
 * mix metres and pixels, into the pixel-based TextStyle that text layout takes.
 */
#include "platform/render/TextMesh.h"

#include "platform/core/ReflectCodecs.h"
#include "platform/render/RenderFields.h"

namespace hop {

HOP_COMPONENT(TextMesh)

void TextMesh::Reflect(TypeBuilder<TextMesh>& t) {
  t.Field("enabled", &TextMesh::enabled);
  t.Field("text", &TextMesh::text);
  t.Field("color", &TextMesh::color);
  t.Field("characterSize", &TextMesh::characterSize);
  t.Field("fontSize", &TextMesh::fontSize);
  t.Field("anchor", &TextMesh::anchor);
  t.Field("alignment", &TextMesh::alignment);
  t.Field("lineSpacing", &TextMesh::lineSpacing);
  t.Field("maxWidth", &TextMesh::maxWidth);
  t.Field("bold", &TextMesh::bold);
  t.Field("facing", &TextMesh::facing);
}

TextStyle TextMesh::Style() const {
  TextStyle style;
  style.size = float(fontSize > 0 ? fontSize : 1);
  style.bold = bold;
  style.align = alignment;
  style.lineSpacing = lineSpacing;
  // Metres become text pixels: with characterSize 0.5 and fontSize 64 a pixel is 0.0078125 m, so a
  // maxWidth of 2 wraps at 256.
  style.wrapWidth = maxWidth > 0.0f ? maxWidth / metresPerPixel() : 0.0f;
  return style;
}

}  // namespace hop

#pragma once
// Pictures drawn in code: the game's icons, buttons, bubbles and particle dots. Everything is
// painted into an Image with anti-aliased edges (coverage from a signed distance), so pictures
// stay crisp at any size they are generated at.
//
// Painter coordinates are pixels, x to the right and y down (image rows), pixel centres at +0.5.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <span>
#include <string_view>

#include "platform/render/Image.h"
#include "platform/render/Texture.h"

namespace hop {

// 0xRRGGBBAA
[[nodiscard]] constexpr Rgba8 Hex(std::uint32_t rgba) {
  return {std::uint8_t(rgba >> 24), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 8),
          std::uint8_t(rgba)};
}

namespace sdf {
// Signed distances in pixels: negative inside.
[[nodiscard]] float Circle(glm::vec2 p, glm::vec2 centre, float radius);
[[nodiscard]] float RoundedRect(glm::vec2 p, glm::vec2 min, glm::vec2 max, float radius);
[[nodiscard]] float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float width);
[[nodiscard]] float Polygon(glm::vec2 p, std::span<const glm::vec2> points);
}  // namespace sdf

class Painter {
 public:
  explicit Painter(Image& target) : image_(target) {}

  // The general form: `distance(p)` is a signed distance in pixels, `colour(p)` the colour at p;
  // only pixels inside [min, max] are visited.
  template <class Distance, class Shade>
  void Paint(glm::vec2 min, glm::vec2 max, Distance distance, Shade colour) {
    if (!image_.hasPixels()) return;
    const int x0 = std::max(0, int(std::floor(min.x)) - 1);
    const int y0 = std::max(0, int(std::floor(min.y)) - 1);
    const int x1 = std::min(image_.width() - 1, int(std::ceil(max.x)) + 1);
    const int y1 = std::min(image_.height() - 1, int(std::ceil(max.y)) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
        const float coverage = std::clamp(0.5f - distance(p), 0.0f, 1.0f);
        if (coverage > 0.0f) Blend(x, y, colour(p), coverage);
      }
  }
  template <class Distance>
  void Paint(glm::vec2 min, glm::vec2 max, Distance distance, Rgba8 colour) {
    Paint(min, max, distance, [colour](glm::vec2) { return colour; });
  }

  void Circle(glm::vec2 centre, float radius, Rgba8 colour);
  void Ring(glm::vec2 centre, float radius, float width, Rgba8 colour);
  void RoundedRect(glm::vec2 min, glm::vec2 max, float radius, Rgba8 colour);
  // Top colour to bottom colour.
  void RoundedRectGradient(glm::vec2 min, glm::vec2 max, float radius, Rgba8 top, Rgba8 bottom);
  void Line(glm::vec2 a, glm::vec2 b, float width, Rgba8 colour);
  void Polygon(std::span<const glm::vec2> points, Rgba8 colour);
  // Polygon with corners rounded by `round` pixels and an outline `border` pixels wide.
  void PolygonWithBorder(std::span<const glm::vec2> points, float round, float border, Rgba8 fill,
                         Rgba8 borderColour);

  // "Over" compositing of one pixel with the given coverage.
  void Blend(int x, int y, Rgba8 colour, float coverage);

 private:
  Image& image_;
};

[[nodiscard]] Rgba8 Mix(Rgba8 a, Rgba8 b, float t);

enum class ArrowDirection { left, right, up, down };
enum class Emoji { happy, laugh, love, cool, surprised, angry, sad, wink };
// The run's status icons, one per state the HUD shows.
enum class StatusIcon { chooseRight, chooseLeft, stop, falling, getUp, hit, dead, win };

[[nodiscard]] Image DrawStar(int size, Rgba8 fill = Hex(0xFFC93CFF),
                             Rgba8 border = Hex(0xC46A14FF));
[[nodiscard]] Image DrawLock(int size, Rgba8 body = Hex(0xF2B233FF),
                             Rgba8 border = Hex(0x6B4212FF));
[[nodiscard]] Image DrawArrow(int size, ArrowDirection direction, Rgba8 fill = Hex(0xFFFFFFFF),
                              Rgba8 border = Hex(0x2A2F45FF));
[[nodiscard]] Image DrawCircle(int size, Rgba8 fill, Rgba8 border = {0, 0, 0, 0},
                               float borderWidth = 0.0f);
// A glossy rounded button: gradient face, darker lip below, soft drop shadow. Suits nine-slice
// stretching with a border of `radius` + a few pixels.
[[nodiscard]] Image DrawRoundedButton(int width, int height, float radius, Rgba8 colour);
// A flat rounded panel with a border.
[[nodiscard]] Image DrawPanel(int width, int height, float radius, Rgba8 fill, Rgba8 border,
                              float borderWidth);
[[nodiscard]] Image DrawEmojiBubble(int size, Emoji emoji);
[[nodiscard]] Image DrawStatusIcon(int size, StatusIcon icon);
// A round dot fading to transparent at its edge: particles and glows.
[[nodiscard]] Image DrawSoftDot(int size);
// A soft-edged ring: ripples and ground marks.
[[nodiscard]] Image DrawSoftRing(int size);
// Two-tone squares, `cells` per side.
[[nodiscard]] Image DrawChecker(int size, int cells, Rgba8 a, Rgba8 b);

// Named pictures for game data ("star", "lock", "arrowLeft", "arrowRight", "arrowUp",
// "arrowDown", "circle", "button", "panel", "softDot", "ring", "checker", "flagChecker",
// "grass", "water", "white",
// "emoji/<name>", "status/<name>"), made once and shared. Null, with a warning, for an unknown
// name.
[[nodiscard]] TextureRef NamedPicture(std::string_view name);

}  // namespace hop

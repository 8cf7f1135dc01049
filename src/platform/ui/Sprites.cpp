/*
 * Draws the UI's built-in pictures and hands out textures by name. Each glyph function gives a
 * signed distance to its shape, negative inside; Glyph paints that distance into an image, and
 * DrawUIPicture chooses the glyph or panel for a name. Sprite is the entry point for textures: it
 * consults its records of made and failed names, then reads a PNG file, draws a built-in picture
 * or falls back to a named one. The functions share the statics only through Sprite, whose weak
 * entries leave ownership with the callers.
 */
#include "platform/ui/Sprites.h"

#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/Picture.h"

namespace hop::ui {
namespace {

using glm::vec2;
constexpr int kIcon = 128;
constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kOutline{42, 47, 69, 255};

// A signed distance in unit coordinates: (0, 0) top left, (1, 1) bottom right.
using Shape = std::function<float(vec2)>;

// The nearest shape decides, so the smallest distance is the distance to them all together. The
// glyphs below use the counterpart max(a, -b) to cut b out of a. The list must not be empty.
float Union(std::initializer_list<float> d) {
  return std::min(d);
}

// The shape in white over a dark outline, on a square of kIcon pixels.
hop::Image Glyph(const Shape& shape) {
  hop::Image img(kIcon, kIcon);
  Painter p(img);
  // The border is 128 × 0.045 = 5.76 pixels. Shapes work in unit coordinates, so points are
  // divided by s and distances multiplied by it; subtracting the border then grows the shape by
  // that many pixels.
  const float s = float(kIcon), border = s * 0.045f;
  const vec2 lo(0.0f), hi(s);
  p.Paint(
      lo, hi, [&](vec2 q) { return shape(q / s) * s - border; }, kOutline);
  // Painted second, so the dark colour remains visible only where the grown shape sticks out.
  p.Paint(
      lo, hi, [&](vec2 q) { return shape(q / s) * s; }, kWhite);
  return img;
}

// The width straddles the radius: r 0.25 and width 0.1 cover distances 0.2 to 0.3 from the centre.
float Ring(vec2 q, vec2 c, float r, float width) {
  return std::abs(glm::length(q - c) - r) - width * 0.5f;
}

float Box(vec2 q, vec2 lo, vec2 hi, float round = 0.0f) {
  return sdf::RoundedRect(q, lo, hi, round);
}

// Keeps the part of a ring within `spread` radians of the direction `angle` (image space).
float Arc(vec2 q, vec2 c, float r, float width, float angle, float spread) {
  const vec2 d = q - c;
  float off = std::abs(std::atan2(d.y, d.x) - angle);
  // Angles wrap around, so a difference of 6 radians is really 2π - 6, about 0.28.
  off = std::min(off, glm::two_pi<float>() - off);
  // Angle times radius is a length along the arc, which makes it comparable with the ring's
  // distance; it is negative within the spread.
  const float cut = (off - spread) * glm::length(d);
  return std::max(Ring(q, c, r, width), cut);
}

float Sound(vec2 q) {
  static const std::array<vec2, 6> body{
      {{0.16f, 0.38f}, {0.32f, 0.38f}, {0.5f, 0.2f}, {0.5f, 0.8f}, {0.32f, 0.62f}, {0.16f, 0.62f}}};
  const vec2 c(0.5f, 0.5f);
  // Subtracting 0.02 grows the polygon by that much and rounds its corners. The two arcs open to
  // the right, 0.8 radians either side of the horizontal.
  return Union({sdf::Polygon(q, body) - 0.02f, Arc(q, c, 0.14f, 0.06f, 0.0f, 0.8f),
                Arc(q, c, 0.28f, 0.06f, 0.0f, 0.8f)});
}

float Vibrate(vec2 q) {
  const float phone = std::max(Box(q, {0.36f, 0.18f}, {0.64f, 0.82f}, 0.06f),
                               -Box(q, {0.41f, 0.26f}, {0.59f, 0.68f}, 0.01f));
  // dir mirrors the line: -1 bends it left on the left side of the phone, 1 bends it right on the
  // other.
  auto zigzag = [&](float x, float dir) {
    const vec2 a(x, 0.32f), b(x + 0.07f * dir, 0.44f), c(x, 0.56f), d(x + 0.07f * dir, 0.68f);
    return Union(
        {sdf::Segment(q, a, b, 0.05f), sdf::Segment(q, b, c, 0.05f), sdf::Segment(q, c, d, 0.05f)});
  };
  return Union({phone, zigzag(0.26f, -1.0f), zigzag(0.74f, 1.0f)});
}

float Pause(vec2 q) {
  return Union({Box(q, {0.28f, 0.24f}, {0.43f, 0.76f}, 0.04f),
                Box(q, {0.57f, 0.24f}, {0.72f, 0.76f}, 0.04f)});
}

float Play(vec2 q) {
  static const std::array<vec2, 3> tri{{{0.36f, 0.24f}, {0.76f, 0.5f}, {0.36f, 0.76f}}};
  return sdf::Polygon(q, tri) - 0.03f;
}

float Restart(vec2 q) {
  const vec2 c(0.5f, 0.53f);
  // A wedge from the ring's centre to the top right, where y grows downwards; cutting it out
  // leaves the arc open there.
  static const std::array<vec2, 4> gap{{{0.5f, 0.53f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.3f}}};
  const float arc = std::max(Ring(q, c, 0.25f, 0.1f), -sdf::Polygon(q, gap));
  // The arrow head is centred on y 0.28, the height of the ring's top (0.53 - 0.25), so it caps
  // the arc's upper end and points right.
  static const std::array<vec2, 3> head{{{0.44f, 0.12f}, {0.64f, 0.28f}, {0.44f, 0.44f}}};
  return Union({arc, sdf::Polygon(q, head) - 0.01f});
}

float Home(vec2 q) {
  static const std::array<vec2, 3> roof{{{0.5f, 0.14f}, {0.88f, 0.5f}, {0.12f, 0.5f}}};
  const float house =
      Union({sdf::Polygon(q, roof) - 0.02f, Box(q, {0.24f, 0.44f}, {0.76f, 0.84f})});
  // The door runs down to 0.9, past the wall's edge at 0.84, so the cut is open at the bottom.
  return std::max(house, -Box(q, {0.43f, 0.6f}, {0.57f, 0.9f}, 0.02f));
}

float Next(vec2 q) {
  static const std::array<vec2, 3> tri{{{0.22f, 0.24f}, {0.6f, 0.5f}, {0.22f, 0.76f}}};
  return Union({sdf::Polygon(q, tri) - 0.02f, Box(q, {0.63f, 0.24f}, {0.77f, 0.76f}, 0.03f)});
}

float Close(vec2 q) {
  return Union({sdf::Segment(q, {0.28f, 0.28f}, {0.72f, 0.72f}, 0.14f),
                sdf::Segment(q, {0.72f, 0.28f}, {0.28f, 0.72f}, 0.14f)});
}

float Share(vec2 q) {
  const vec2 a(0.7f, 0.26f), b(0.3f, 0.5f), c(0.7f, 0.74f);
  return Union({sdf::Circle(q, a, 0.11f), sdf::Circle(q, b, 0.11f), sdf::Circle(q, c, 0.11f),
                sdf::Segment(q, a, b, 0.06f), sdf::Segment(q, b, c, 0.06f)});
}

float Settings(vec2 q) {
  const vec2 c(0.5f, 0.5f);
  float gear = sdf::Circle(q, c, 0.27f);
  // Eight teeth, one every 45 degrees. Each starts 0.25 from the centre, inside the body's radius
  // of 0.27, so it joins the body without a gap.
  for (int k = 0; k < 8; ++k) {
    const float a = float(k) * glm::quarter_pi<float>();
    const vec2 dir(std::cos(a), std::sin(a));
    gear = std::min(gear, sdf::Segment(q, c + dir * 0.25f, c + dir * 0.36f, 0.13f));
  }
  // The hole is cut after the teeth are merged, so it goes through the whole gear.
  return std::max(gear, -sdf::Circle(q, c, 0.11f));
}

float Web(vec2 q) {
  const vec2 c(0.5f, 0.5f);
  const float r = 0.34f, w = 0.05f;
  // Meridians: arcs of two circles through the poles, kept inside the globe.
  const float h = 0.35f, R = std::sqrt(h * h + r * r);
  const float inside = glm::length(q - c) - r;
  // R is √(0.35² + 0.34²), about 0.488, so each circle meets both poles and crosses the equator
  // about 0.138 from the centre.
  const float meridians = std::max(
      std::min(Ring(q, c + vec2(h, 0.0f), R, w), Ring(q, c - vec2(h, 0.0f), R, w)), inside);
  float lines = sdf::Segment(q, {c.x - r, c.y}, {c.x + r, c.y}, w);
  for (float y : {-0.17f, 0.17f}) {
    // Half the chord at this height: √(0.34² - 0.17²) is about 0.294, so the line ends on the
    // globe's ring.
    const float half = std::sqrt(r * r - y * y);
    lines = std::min(lines, sdf::Segment(q, {c.x - half, c.y + y}, {c.x + half, c.y + y}, w));
  }
  return Union(
      {Ring(q, c, r, w), meridians, sdf::Segment(q, {c.x, c.y - r}, {c.x, c.y + r}, w), lines});
}

float Check(vec2 q) {
  return Union({sdf::Segment(q, {0.22f, 0.52f}, {0.42f, 0.72f}, 0.15f),
                sdf::Segment(q, {0.42f, 0.72f}, {0.8f, 0.3f}, 0.15f)});
}

float Bubble(vec2 q) {
  static const std::array<vec2, 3> tail{{{0.22f, 0.66f}, {0.46f, 0.66f}, {0.18f, 0.92f}}};
  return Union({Box(q, {0.08f, 0.1f}, {0.92f, 0.72f}, 0.16f), sdf::Polygon(q, tail)});
}

hop::Image StarRow(Rgba8 fill, Rgba8 border) {
  // The star is drawn once and copied into three cells, giving a row of 384 by 128 pixels.
  const hop::Image star = DrawStar(kIcon, fill, border);
  hop::Image row(kIcon * 3, kIcon);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < kIcon; ++y)
      for (int x = 0; x < kIcon; ++x) row.Set(i * kIcon + x, y, star.At(x, y));
  return row;
}

hop::Image Pill() {
  hop::Image img(64, 32);
  // The radius is half the height, so the ends are half circles. It also equals the 16-pixel slice
  // borders that Paint sets for "bar", which keeps the ends round when the middle stretches;
  // change them together.
  Painter(img).RoundedRect({0.0f, 0.0f}, {64.0f, 32.0f}, 16.0f, kWhite);
  return img;
}

// Both failures warn and return null; Sprite then records the name, so the warning is not
// repeated.
TextureRef ReadTexture(std::string_view path) {
  const std::string p(path);
  std::string why;
  const auto real = Assets::ResolvePath(p, &why);
  if (!real) {
    LogWarning("[UI] sprite \"{}\": {}", p, why);
    return nullptr;
  }
  hop::Image image = ReadPng(*real);
  if (image.empty()) {
    LogWarning("[UI] cannot read the sprite \"{}\"", p);
    return nullptr;
  }
  return Texture::Make(std::move(image));
}

}  // namespace

hop::Image DrawUIPicture(std::string_view name) {
  // The transparent comparison lets find take a string_view without building a string.
  static const std::map<std::string, Shape, std::less<>> glyphs{
      {"icon/sound", Sound},       {"icon/vibrate", Vibrate}, {"icon/pause", Pause},
      {"icon/play", Play},         {"icon/restart", Restart}, {"icon/home", Home},
      {"icon/next", Next},         {"icon/close", Close},     {"icon/share", Share},
      {"icon/settings", Settings}, {"icon/web", Web},         {"check", Check},
      {"bubble", Bubble}};
  if (auto g = glyphs.find(name); g != glyphs.end()) return Glyph(g->second);
  if (name == "stars3") return StarRow(Hex(0xFFC93CFF), Hex(0xC46A14FF));
  if (name == "stars3Empty") return StarRow(Hex(0x4A4F63FF), Hex(0x2A2D3AFF));
  if (name == "checkbox") return DrawPanel(kIcon, kIcon, 24.0f, kWhite, kOutline, 8.0f);
  if (name == "bar") return Pill();
  // An empty image tells Sprite that the name is not drawn here.
  return {};
}

TextureRef Sprite(std::string_view name) {
  if (name.empty()) return nullptr;
  // Weak: a picture lives while images use it, so nothing GPU-backed outlives the program's
  // statics. Names that failed are kept to warn once.
  static std::map<std::string, std::weak_ptr<Texture>, std::less<>> made;
  static std::set<std::string, std::less<>> failed;
  // A failed name stays failed for the rest of the run, even if its file appears later.
  if (failed.contains(name)) return nullptr;
  // An entry whose texture has been released does not lock; the picture is then made again and the
  // entry overwritten below.
  if (auto found = made.find(name); found != made.end())
    if (TextureRef alive = found->second.lock()) return alive;
  TextureRef texture;
  // The suffix alone decides: a name ending in .png is read as a file and does not fall back to
  // the drawn or named pictures.
  if (name.ends_with(".png")) {
    texture = ReadTexture(name);
  } else if (hop::Image own = DrawUIPicture(name); !own.empty()) {
    texture = Texture::Make(std::move(own));
  } else {
    texture = NamedPicture(name);  // warns for an unknown name
  }
  if (texture)
    made[std::string(name)] = texture;
  else
    failed.emplace(name);
  return texture;
}

}  // namespace hop::ui

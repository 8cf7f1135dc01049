/*
 * Draws the program's small pictures in code, pixel by pixel, and hands them out as textures by
 * name. Most shapes are signed distances in pixels, negative inside, with y running down; a
 * Painter lays them onto an Image, later shapes over earlier ones, so shadow, border, fill and
 * highlight must be painted in that order. Sizes are fractions of the image size, so an icon keeps
 * its proportions at any resolution. Ground textures and soft sprites skip the Painter and set
 * pixels directly. NamedPicture ties it together: it picks the drawing function for a name, makes
 * the texture and caches it.
 */
#include "platform/render/Picture.h"

#include <array>
#include <glm/gtc/constants.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace hop {
namespace sdf {

// Negative inside, zero on the edge, positive outside; the other distances here keep the same sign
// rule, so min joins two shapes, max intersects them and subtracting a number grows one.
float Circle(glm::vec2 p, glm::vec2 centre, float radius) {
  return glm::length(p - centre) - radius;
}

float RoundedRect(glm::vec2 p, glm::vec2 min, glm::vec2 max, float radius) {
  const glm::vec2 centre = (min + max) * 0.5f;
  const glm::vec2 half = (max - min) * 0.5f;
  // A radius above half the shorter side would make the inner box negative. For a 10 by 4
  // rectangle, radius 5 becomes 2 and the ends are half circles.
  radius = std::min({radius, half.x, half.y});
  // q is measured from the inner box left after taking the radius off each side. With the 10 by 4
  // case the centre gives q = (-3, 0), and the distance is 0 + 0 - 2 = -2.
  const glm::vec2 q = glm::abs(p - centre) - (half - glm::vec2(radius));
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float width) {
  const glm::vec2 pa = p - a, ba = b - a;
  const float denominator = glm::dot(ba, ba);
  // Clamping the projection to the segment gives round caps. When a equals b the length is zero,
  // so h stays 0 and the shape is a dot of diameter `width`.
  const float h = denominator > 0.0f ? std::clamp(glm::dot(pa, ba) / denominator, 0.0f, 1.0f) : 0;
  return glm::length(pa - ba * h) - width * 0.5f;
}

float Polygon(glm::vec2 p, std::span<const glm::vec2> v) {
  // Too few points enclose nothing; the huge distance places p far outside, so nothing is painted.
  if (v.size() < 3) return 1e9f;
  // d holds the squared distance to the nearest edge so far, and s is the sign, which flips once
  // per edge crossed.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const glm::vec2 e = v[j] - v[i];
    const glm::vec2 w = p - v[i];
    const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // One end is tested with >= and the other with <, so a vertex shared by two edges counts once.
    // All true is a crossing in one direction, all false in the other, so the winding of the
    // points doesn't matter.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  // Comparing squares in the loop leaves a single square root for the end. An odd number of flips
  // leaves s at -1, meaning inside.
  return s * std::sqrt(d);
}

}  // namespace sdf

namespace {

constexpr float kPi = glm::pi<float>();

// An empty span returns the huge start value, and Max returns its negative, so the box of no
// points is inverted.
glm::vec2 Min(std::span<const glm::vec2> pts) {
  glm::vec2 m(1e9f);
  for (auto p : pts) m = glm::min(m, p);
  return m;
}
glm::vec2 Max(std::span<const glm::vec2> pts) {
  glm::vec2 m(-1e9f);
  for (auto p : pts) m = glm::max(m, p);
  return m;
}

// Returns 2 × points vertices, outer and inner by turns. The first is at -90°, which is straight
// up since y runs down; with 5 points the step is 36°, so the first inner vertex is at -54°.
std::vector<glm::vec2> StarPoints(glm::vec2 centre, float outer, float inner, int points) {
  std::vector<glm::vec2> pts;
  for (int k = 0; k < points * 2; ++k) {
    const float r = k % 2 == 0 ? outer : inner;
    const float a = -0.5f * kPi + float(k) * kPi / float(points);
    pts.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * r);
  }
  return pts;
}

// Unit arrow pointing right, centred on the origin, about 0.8 long.
std::vector<glm::vec2> ArrowPoints(glm::vec2 centre, float scale, ArrowDirection dir) {
  // The tip is at x = 0.42 and the tail at -0.38, and the outline is symmetric about the x axis.
  // The mirrored cases below rely on that symmetry.
  const std::array<glm::vec2, 7> unit{{{-0.38f, -0.13f},
                                       {0.02f, -0.13f},
                                       {0.02f, -0.34f},
                                       {0.42f, 0.0f},
                                       {0.02f, 0.34f},
                                       {0.02f, 0.13f},
                                       {-0.38f, 0.13f}}};
  std::vector<glm::vec2> pts;
  for (glm::vec2 u : unit) {
    glm::vec2 r = u;
    switch (dir) {
      case ArrowDirection::right:
        break;
      case ArrowDirection::left:
        // Mirroring reverses the winding here and for down, which sdf::Polygon accepts.
        r = {-u.x, u.y};
        break;
      case ArrowDirection::up:  // y runs down the image
        // A quarter turn: the tip (0.42, 0) goes to (0, -0.42), the top of the image.
        r = {u.y, -u.x};
        break;
      case ArrowDirection::down:
        r = {u.y, u.x};
        break;
    }
    pts.push_back(centre + r * scale);
  }
  return pts;
}

// Drop shadow, border and a top-lit gradient fill for a polygon.
void BadgePolygon(Painter& p, std::span<const glm::vec2> pts, float round, float border, Rgba8 fill,
                  Rgba8 borderColour, float shadowOffset) {
  // The box must hold the outline grown by `round` and the shadow below it; a smaller one would
  // cut the shadow off. Only `round` extends the shape outward, as the border is taken from the
  // inside.
  const glm::vec2 lo = Min(pts) - glm::vec2(round + border + shadowOffset + 2);
  const glm::vec2 hi = Max(pts) + glm::vec2(round + border + shadowOffset + 2);
  const std::vector<glm::vec2> points(pts.begin(), pts.end());
  if (shadowOffset > 0)
    p.Paint(
        lo, hi,
        [&](glm::vec2 q) { return sdf::Polygon(q - glm::vec2(0, shadowOffset), points) - round; },
        Rgba8{0, 0, 0, 70});
  // Painted after the shadow so that it covers all but the strip showing below the shape.
  p.PolygonWithBorder(points, round, border, fill, borderColour);
}

// The lower (smile) or upper (frown) half of a ring.
void HalfRing(Painter& p, glm::vec2 c, float r, float width, bool lower, Rgba8 colour) {
  p.Paint(
      c - glm::vec2(r + width), c + glm::vec2(r + width),
      [&](glm::vec2 q) {
        // Distance to a band of `width` centred on radius r.
        const float ring = std::abs(glm::length(q - c) - r) - width * 0.5f;
        // Negative on the half to keep. With y down, the lower half has q.y > c.y, so c.y - q.y is
        // negative there; max then cuts the ring flat at the height of its centre.
        const float side = lower ? c.y - q.y : q.y - c.y;
        return std::max(ring, side);
      },
      colour);
}

// Union of two circles and a triangle pointing down. With lobe = 0.3 s the circles reach 0.27 s +
// 0.3 s = 0.57 s to each side and the tip is 0.57 s below c, so the heart fits the box of ±s that
// Heart paints.
float HeartDistance(glm::vec2 q, glm::vec2 c, float s) {
  const float lobe = s * 0.3f;
  const float left = sdf::Circle(q, c + glm::vec2(-lobe * 0.9f, -lobe * 0.3f), lobe);
  const float right = sdf::Circle(q, c + glm::vec2(lobe * 0.9f, -lobe * 0.3f), lobe);
  const std::array<glm::vec2, 3> tip{{c + glm::vec2(-lobe * 1.78f, -lobe * 0.05f),
                                      c + glm::vec2(lobe * 1.78f, -lobe * 0.05f),
                                      c + glm::vec2(0, lobe * 1.9f)}};
  return std::min({left, right, sdf::Polygon(q, tip)});
}

void Heart(Painter& p, glm::vec2 c, float s, Rgba8 colour) {
  p.Paint(
      c - glm::vec2(s), c + glm::vec2(s), [&](glm::vec2 q) { return HeartDistance(q, c, s); },
      colour);
}

// Hash-based value noise in [0, 1], periodic over `period` cells on each axis.
float ValueNoise(glm::vec2 p, glm::ivec2 period) {
  auto hash = [period](int x, int y) {
    // % keeps the sign of its left side, so the period is added and the remainder taken again:
    // with period 6, -1 becomes -1, then 5. The right neighbour of the last cell becomes cell 0,
    // which makes the noise tile. Both periods must be above zero.
    x = ((x % period.x) + period.x) % period.x;
    y = ((y % period.y) + period.y) % period.y;
    // Unsigned arithmetic wraps on overflow by definition, so the mixing gives the same value for
    // the same cell on any platform.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xFFFF) / 65535.0f;
  };
  const glm::vec2 i = glm::floor(p);
  const glm::vec2 f = p - i;
  // Smoothstep weights have zero slope at cell borders, so no creases show where cells meet.
  const glm::vec2 u = f * f * (3.0f - 2.0f * f);
  const int x = int(i.x), y = int(i.y);
  const float a = hash(x, y), b = hash(x + 1, y), c = hash(x, y + 1), d = hash(x + 1, y + 1);
  // Blends the upper pair of corners along x, then the lower pair, then the two results along y.
  return (a + (b - a) * u.x) + ((c + (d - c) * u.x) - (a + (b - a) * u.x)) * u.y;
}

Image DrawGrass(int size) {
  Image img(size, size);
  const Rgba8 dark = Hex(0x5FA83CFF), light = Hex(0x7DC24DFF), tuft = Hex(0x94D35EFF);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const glm::vec2 p(float(x) / float(size), float(y) / float(size));
      // Each scale equals its period, so the right edge of the image meets the left and the
      // texture repeats without a seam. The weights add up to 1, which keeps n in [0, 1].
      const float n = 0.6f * ValueNoise(p * 6.0f, {6, 6}) + 0.4f * ValueNoise(p * 23.0f, {23, 23});
      Rgba8 c = Mix(dark, light, n);
      // A finer third layer is cut at 0.83, so only its peaks become scattered lighter specks.
      if (ValueNoise(p * 61.0f, {61, 61}) > 0.83f) c = Mix(c, tuft, 0.6f);
      img.Set(x, y, c);
    }
  return img;
}

// Soft light streaks on blue: a calm sea seen from above.
Image DrawWater(int size) {
  Image img(size, size);
  const Rgba8 deep = Hex(0x3E9FD8FF), light = Hex(0x8FD3F4FF);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const glm::vec2 p(float(x) / float(size), float(y) / float(size));
      // Three times as many cells down as across makes each cell wide and low, which stretches the
      // noise into horizontal streaks. Scale and period must match on each axis for the image to
      // tile.
      const float n = ValueNoise(p * glm::vec2(4.0f, 12.0f), {4, 12}) * 0.5f +
                      ValueNoise(p * glm::vec2(9.0f, 27.0f), {9, 27}) * 0.5f;
      // Noise up to 0.62 stays plain deep colour, and about 0.79 is a full streak. For n = 0.72
      // the streak is 0.6 and the mix below 0.3; halving it means the light colour is never
      // reached in full.
      const float streak = std::clamp((n - 0.62f) * 6.0f, 0.0f, 1.0f);
      img.Set(x, y, Mix(deep, light, streak * 0.5f));
    }
  return img;
}

}  // namespace

// t is clamped, so gradient callers may pass positions beyond their ends. Alpha is mixed like the
// other channels, which is why callers that want it kept give both colours the same alpha.
Rgba8 Mix(Rgba8 a, Rgba8 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto lerp = [t](std::uint8_t x, std::uint8_t y) {
    return std::uint8_t(std::lround(float(x) + (float(y) - float(x)) * t));
  };
  return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// Source-over blending with straight, not premultiplied, alpha. Coverage scales the source alpha:
// an opaque colour at 0.5 over an empty pixel gives sa = 0.5 and oa = 0.5, and dividing by oa
// restores the full colour, so edges on a transparent image don't darken.
void Painter::Blend(int x, int y, Rgba8 c, float coverage) {
  const Rgba8 d = image_.At(x, y);
  const float sa = float(c.a) / 255.0f * coverage;
  const float da = float(d.a) / 255.0f;
  const float oa = sa + da * (1.0f - sa);
  // Nothing in either layer; going on would divide by zero.
  if (oa <= 0.0f) return;
  auto channel = [&](std::uint8_t s, std::uint8_t t) {
    return std::uint8_t(std::lround((float(s) * sa + float(t) * da * (1.0f - sa)) / oa));
  };
  image_.Set(x, y,
             {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b),
              std::uint8_t(std::lround(oa * 255.0f))});
}

void Painter::Circle(glm::vec2 c, float r, Rgba8 colour) {
  Paint(
      c - glm::vec2(r), c + glm::vec2(r), [&](glm::vec2 p) { return sdf::Circle(p, c, r); },
      colour);
}

// r is the middle of the band, which reaches width / 2 to either side; the box adds the whole
// width and so leaves a margin.
void Painter::Ring(glm::vec2 c, float r, float width, Rgba8 colour) {
  const float outer = r + width;
  Paint(
      c - glm::vec2(outer), c + glm::vec2(outer),
      [&](glm::vec2 p) { return std::abs(glm::length(p - c) - r) - width * 0.5f; }, colour);
}

void Painter::RoundedRect(glm::vec2 min, glm::vec2 max, float radius, Rgba8 colour) {
  Paint(
      min, max, [&](glm::vec2 p) { return sdf::RoundedRect(p, min, max, radius); }, colour);
}

void Painter::RoundedRectGradient(glm::vec2 min, glm::vec2 max, float radius, Rgba8 top,
                                  Rgba8 bottom) {
  // The colour runs from top to bottom over the rectangle's height. The floor of 1 avoids dividing
  // by zero for a flat rectangle.
  Paint(
      min, max, [&](glm::vec2 p) { return sdf::RoundedRect(p, min, max, radius); },
      [&](glm::vec2 p) { return Mix(top, bottom, (p.y - min.y) / std::max(1.0f, max.y - min.y)); });
}

void Painter::Line(glm::vec2 a, glm::vec2 b, float width, Rgba8 colour) {
  // Half the width would just enclose the stroke and its round caps; the rest is margin for the
  // edge.
  const glm::vec2 pad(width);
  Paint(
      glm::min(a, b) - pad, glm::max(a, b) + pad,
      [&](glm::vec2 p) { return sdf::Segment(p, a, b, width); }, colour);
}

void Painter::Polygon(std::span<const glm::vec2> points, Rgba8 colour) {
  Paint(
      Min(points), Max(points), [&](glm::vec2 p) { return sdf::Polygon(p, points); }, colour);
}

void Painter::PolygonWithBorder(std::span<const glm::vec2> points, float round, float border,
                                Rgba8 fill, Rgba8 borderColour) {
  // The outline is grown by `round`, which also rounds its corners, so the box grows with it, plus
  // 2 pixels for the edge.
  const glm::vec2 pad(round + 2);
  const glm::vec2 lo = Min(points) - pad, hi = Max(points) + pad;
  // The border is the whole grown shape, and the fill covers its middle. A translucent fill
  // therefore lets the border colour show through.
  if (border > 0)
    Paint(
        lo, hi, [&](glm::vec2 p) { return sdf::Polygon(p, points) - round; }, borderColour);
  // 35% towards white with the alpha unchanged: a channel of 100 becomes 154 at the top of the box
  // and returns to 100 at the bottom.
  const Rgba8 top = Mix(fill, Rgba8{255, 255, 255, fill.a}, 0.35f);
  // Adding `border` to the distance shrinks the fill by that much, leaving a rim of that width.
  Paint(
      lo, hi, [&](glm::vec2 p) { return sdf::Polygon(p, points) - round + border; },
      [&](glm::vec2 p) { return Mix(top, fill, (p.y - lo.y) / std::max(1.0f, hi.y - lo.y)); });
}

Image DrawStar(int size, Rgba8 fill, Rgba8 border) {
  Image img(size, size);
  Painter p(img);
  const float s = float(size);
  const float round = s * 0.035f, bw = s * 0.055f;
  // Slightly below the middle, because a five-pointed star reaches further up than down: its top
  // is at 0.09 s and its lower tips near 0.89 s.
  const glm::vec2 c(s * 0.5f, s * 0.53f);
  // `round` is taken off the outer radius because BadgePolygon adds it again, so the tips end 0.44
  // s from the centre.
  const auto pts = StarPoints(c, s * 0.44f - round, s * 0.22f, 5);
  BadgePolygon(p, pts, round, bw, fill, border, s * 0.03f);
  // A soft glint on the upper left arm.
  p.Paint(
      c - glm::vec2(s * 0.3f), c + glm::vec2(s * 0.1f),
      [&](glm::vec2 q) {
        // Dividing the offset by (1.4, 0.8) turns the circle into an ellipse, 0.098 s by 0.056 s
        // in half-axes.
        const glm::vec2 e = (q - (c + glm::vec2(-s * 0.1f, -s * 0.12f))) / glm::vec2(1.4f, 0.8f);
        // max with the star shrunk by two border widths keeps the glint off the border, one border
        // width inside the fill's edge.
        return std::max(glm::length(e) - s * 0.07f, sdf::Polygon(q, pts) - round + bw * 2);
      },
      Rgba8{255, 255, 255, 120});
  return img;
}

Image DrawLock(int size, Rgba8 body, Rgba8 border) {
  Image img(size, size);
  Painter p(img);
  const float s = float(size);
  const float bw = s * 0.05f;
  const glm::vec2 ringCentre(s * 0.5f, s * 0.42f);
  const float ringRadius = s * 0.2f, ringWidth = s * 0.085f;
  const Rgba8 metal = Hex(0xC9CED9FF), metalBorder = Hex(0x4B5163FF);
  // Upper half of a ring joined to two straight legs. `grow` thickens the whole shape, so one
  // function serves for the dark outline and the metal painted over it.
  auto shackle = [&](glm::vec2 q, float grow) {
    const float ring = std::max(
        std::abs(glm::length(q - ringCentre) - ringRadius) - ringWidth * 0.5f, q.y - ringCentre.y);
    const float legL = sdf::Segment(q, ringCentre + glm::vec2(-ringRadius, 0),
                                    ringCentre + glm::vec2(-ringRadius, s * 0.15f), ringWidth);
    const float legR = sdf::Segment(q, ringCentre + glm::vec2(ringRadius, 0),
                                    ringCentre + glm::vec2(ringRadius, s * 0.15f), ringWidth);
    return std::min({ring, legL, legR}) - grow;
  };
  const glm::vec2 lo(0), hi(s);
  // The shackle comes before the body, which starts at 0.46 s and hides the ends of the legs,
  // about 0.61 s down.
  p.Paint(
      lo, hi, [&](glm::vec2 q) { return shackle(q, bw * 0.8f); }, metalBorder);
  p.Paint(
      lo, hi, [&](glm::vec2 q) { return shackle(q, 0.0f); }, metal);
  const glm::vec2 bodyMin(s * 0.16f, s * 0.46f), bodyMax(s * 0.84f, s * 0.93f);
  p.Paint(
      lo, hi,
      [&](glm::vec2 q) {
        return sdf::RoundedRect(q - glm::vec2(0, s * 0.025f), bodyMin, bodyMax, s * 0.1f);
      },
      Rgba8{0, 0, 0, 70});
  p.RoundedRect(bodyMin, bodyMax, s * 0.1f, border);
  // The inner corner radius is smaller than the outer one so that the border keeps a similar width
  // round the corners.
  p.RoundedRectGradient(bodyMin + glm::vec2(bw), bodyMax - glm::vec2(bw), s * 0.07f,
                        Mix(body, Rgba8{255, 255, 255, 255}, 0.3f), body);
  const Rgba8 hole = Mix(border, Rgba8{0, 0, 0, 255}, 0.3f);
  p.Circle({s * 0.5f, s * 0.64f}, s * 0.065f, hole);
  // The slot starts inside the round hole and widens from 0.06 s to 0.11 s, so the two read as one
  // keyhole.
  const std::array<glm::vec2, 4> slot{{{s * 0.47f, s * 0.65f},
                                       {s * 0.53f, s * 0.65f},
                                       {s * 0.555f, s * 0.81f},
                                       {s * 0.445f, s * 0.81f}}};
  p.Polygon(slot, hole);
  return img;
}

Image DrawArrow(int size, ArrowDirection direction, Rgba8 fill, Rgba8 border) {
  Image img(size, size);
  Painter p(img);
  const float s = float(size);
  // At this scale the tip ends at 0.5 s + 0.42 × 0.98 s = 0.912 s, or 0.942 s with the rounding.
  // That leaves room for a down arrow's shadow, 0.03 s lower.
  const auto pts = ArrowPoints({s * 0.5f, s * 0.5f}, s * 0.98f, direction);
  BadgePolygon(p, pts, s * 0.03f, s * 0.05f, fill, border, s * 0.03f);
  return img;
}

Image DrawCircle(int size, Rgba8 fill, Rgba8 border, float borderWidth) {
  Image img(size, size);
  Painter p(img);
  const float s = float(size);
  const glm::vec2 c(s * 0.5f);
  // The 1 pixel margin keeps the round edge within the image. For size 128 and border 4 the radii
  // are 63 and 59.
  if (borderWidth > 0) p.Circle(c, s * 0.5f - 1.0f, border);
  p.Circle(c, s * 0.5f - 1.0f - borderWidth, fill);
  return img;
}

Image DrawRoundedButton(int width, int height, float radius, Rgba8 colour) {
  Image img(width, height);
  Painter p(img);
  const float w = float(width), h = float(height);
  // For a 192 by 96 button the lip is 7.68 and the blur 4.8, so the face runs from (4.8, 4.8) to
  // (187.2, 83.52). Its copy moved down by the lip ends at 91.2, leaving the blur margin below.
  const float lip = h * 0.08f, blur = h * 0.05f;
  const glm::vec2 faceMin(blur, blur), faceMax(w - blur, h - blur - lip);
  // Both shades take the colour's own alpha, so mixing changes only the tint.
  const Rgba8 dark = Mix(colour, Rgba8{0, 0, 0, colour.a}, 0.35f);
  const Rgba8 light = Mix(colour, Rgba8{255, 255, 255, colour.a}, 0.3f);
  // Soft shadow under the whole button.
  p.Paint(
      glm::vec2(0), glm::vec2(w, h),
      [&](glm::vec2 q) {
        // Dividing the distance by 2 × blur stretches the edge: one unit of distance now spans 9.6
        // pixels on a 96 high button, which makes the shadow soft.
        return sdf::RoundedRect(q, faceMin + glm::vec2(0, lip), faceMax + glm::vec2(0, lip),
                                radius) /
               (2.0f * blur);
      },
      Rgba8{0, 0, 0, 80});
  // The same rounded shape as the face, moved down. The face painted next covers all but the
  // bottom strip, which looks like the button's thickness.
  p.RoundedRect(faceMin + glm::vec2(0, lip), faceMax + glm::vec2(0, lip), radius, dark);
  p.RoundedRectGradient(faceMin, faceMax, radius, light, colour);
  // Gloss on the upper half.
  const float inset = std::max(2.0f, h * 0.06f);
  // White fading from alpha 90 to 10, ending at the middle of the face. For a 96 high button with
  // radius 28 the gloss is 33.6 high, so sdf::RoundedRect reduces the 22.24 asked for to 16.8.
  p.RoundedRectGradient(
      faceMin + glm::vec2(inset), {faceMax.x - inset, (faceMin.y + faceMax.y) * 0.5f},
      std::max(radius - inset, 1.0f), Rgba8{255, 255, 255, 90}, Rgba8{255, 255, 255, 10});
  return img;
}

Image DrawPanel(int width, int height, float radius, Rgba8 fill, Rgba8 border, float borderWidth) {
  Image img(width, height);
  Painter p(img);
  const glm::vec2 lo(1.0f), hi(float(width) - 1.0f, float(height) - 1.0f);
  if (borderWidth > 0) p.RoundedRect(lo, hi, radius, border);
  // Taking the border off the radius keeps both corners concentric: radius 28 with border 5 gives
  // 23. The floor of 0 gives square inner corners when the border is wider than the radius.
  p.RoundedRect(lo + glm::vec2(borderWidth), hi - glm::vec2(borderWidth),
                std::max(radius - borderWidth, 0.0f), fill);
  return img;
}

Image DrawEmojiBubble(int size, Emoji emoji) {
  Image img(size, size);
  Painter p(img);
  const float s = float(size);
  const Rgba8 ink = Hex(0x3A2A22FF), white = Hex(0xFFFFFFFF);
  const glm::vec2 bc(s * 0.5f, s * 0.45f);
  const float br = s * 0.4f, bw = s * 0.035f;
  const std::array<glm::vec2, 3> tail{
      {{s * 0.3f, s * 0.72f}, {s * 0.48f, s * 0.8f}, {s * 0.2f, s * 0.96f}}};
  // Joining circle and tail into one distance lets the shadow and outline follow both without a
  // line where they meet.
  auto bubble = [&](glm::vec2 q) {
    return std::min(sdf::Circle(q, bc, br), sdf::Polygon(q, tail));
  };
  // Three passes of one shape: the shadow moved down, the outline grown by bw, then white at the
  // true size on top.
  p.Paint(
      glm::vec2(0), glm::vec2(s),
      [&](glm::vec2 q) { return bubble(q - glm::vec2(0, s * 0.02f)) - bw; }, Rgba8{0, 0, 0, 60});
  p.Paint(
      glm::vec2(0), glm::vec2(s), [&](glm::vec2 q) { return bubble(q) - bw; }, Hex(0x2B2D42FF));
  p.Paint(glm::vec2(0), glm::vec2(s), bubble, white);

  const float fr = s * 0.3f;
  const Rgba8 face = emoji == Emoji::angry ? Hex(0xFF8A5BFF) : Hex(0xFFD23FFF);
  // A slightly larger disc, left showing as a rim round the face painted next.
  p.Circle(bc, fr + s * 0.02f, Hex(0xE09A1EFF));
  p.Paint(
      bc - glm::vec2(fr), bc + glm::vec2(fr), [&](glm::vec2 q) { return sdf::Circle(q, bc, fr); },
      [&](glm::vec2 q) {
        // The ratio is 0 at the top of the face and 1 at its bottom, so the colour starts 25%
        // towards white and ends plain.
        return Mix(Mix(face, white, 0.25f), face, (q.y - bc.y + fr) / (2.0f * fr));
      });
  const glm::vec2 eyeL = bc + glm::vec2(-fr * 0.36f, -fr * 0.2f);
  const glm::vec2 eyeR = bc + glm::vec2(fr * 0.36f, -fr * 0.2f);
  const float eye = fr * 0.12f, stroke = fr * 0.11f;
  switch (emoji) {
    case Emoji::happy:
      p.Circle(eyeL, eye, ink);
      p.Circle(eyeR, eye, ink);
      // The lower half of a ring curves up at its ends and reads as a smile; the frowns below use
      // the upper half.
      HalfRing(p, bc + glm::vec2(0, fr * 0.05f), fr * 0.5f, stroke, true, ink);
      break;
    case Emoji::laugh:
      // Upper half rings make closed, arched eyes, moved down by `eye` so that the arches sit
      // around eye height.
      HalfRing(p, eyeL + glm::vec2(0, eye), eye * 1.3f, stroke * 0.8f, false, ink);
      HalfRing(p, eyeR + glm::vec2(0, eye), eye * 1.3f, stroke * 0.8f, false, ink);
      p.Paint(
          bc - glm::vec2(fr), bc + glm::vec2(fr),
          [&](glm::vec2 q) {
            const glm::vec2 m = bc + glm::vec2(0, fr * 0.12f);
            // max with m.y - q.y keeps the part of the disc below m, giving an open mouth with a
            // flat top.
            return std::max(sdf::Circle(q, m, fr * 0.5f), m.y - q.y);
          },
          Hex(0x8E2A2AFF));
      p.Circle(bc + glm::vec2(0, fr * 0.5f), fr * 0.18f, Hex(0xF06A6AFF));
      break;
    case Emoji::love:
      Heart(p, eyeL, fr * 0.42f, Hex(0xE8344EFF));
      Heart(p, eyeR, fr * 0.42f, Hex(0xE8344EFF));
      HalfRing(p, bc + glm::vec2(0, fr * 0.1f), fr * 0.45f, stroke, true, ink);
      break;
    case Emoji::cool:
      p.RoundedRect(eyeL - glm::vec2(fr * 0.3f, fr * 0.15f),
                    eyeL + glm::vec2(fr * 0.28f, fr * 0.2f), fr * 0.1f, Hex(0x1D1F2BFF));
      p.RoundedRect(eyeR - glm::vec2(fr * 0.28f, fr * 0.15f),
                    eyeR + glm::vec2(fr * 0.3f, fr * 0.2f), fr * 0.1f, Hex(0x1D1F2BFF));
      p.Line(eyeL, eyeR, stroke * 0.8f, Hex(0x1D1F2BFF));
      p.Line(eyeL + glm::vec2(-fr * 0.15f, -fr * 0.05f), eyeL + glm::vec2(0, -fr * 0.05f),
             stroke * 0.5f, Rgba8{255, 255, 255, 160});
      // Moved right of the centre for a lopsided smile.
      HalfRing(p, bc + glm::vec2(fr * 0.1f, fr * 0.2f), fr * 0.35f, stroke, true, ink);
      break;
    case Emoji::surprised:
      p.Circle(eyeL, eye * 1.7f, white);
      p.Circle(eyeR, eye * 1.7f, white);
      p.Circle(eyeL, eye, ink);
      p.Circle(eyeR, eye, ink);
      p.Ring(bc + glm::vec2(0, fr * 0.45f), fr * 0.16f, stroke, ink);
      break;
    case Emoji::angry:
      // The eyes are lowered to make room for the brows, whose inner ends are lower than the outer
      // ones.
      p.Circle(eyeL + glm::vec2(0, eye), eye, ink);
      p.Circle(eyeR + glm::vec2(0, eye), eye, ink);
      p.Line(eyeL + glm::vec2(-fr * 0.22f, -fr * 0.2f), eyeL + glm::vec2(fr * 0.2f, -fr * 0.02f),
             stroke, ink);
      p.Line(eyeR + glm::vec2(fr * 0.22f, -fr * 0.2f), eyeR + glm::vec2(-fr * 0.2f, -fr * 0.02f),
             stroke, ink);
      // The centre is far down because only the upper half shows: its arc peaks 0.4 fr below the
      // face's centre.
      HalfRing(p, bc + glm::vec2(0, fr * 0.75f), fr * 0.35f, stroke, false, ink);
      break;
    case Emoji::sad:
      p.Circle(eyeL, eye, ink);
      p.Circle(eyeR, eye, ink);
      HalfRing(p, bc + glm::vec2(0, fr * 0.7f), fr * 0.35f, stroke, false, ink);
      p.Paint(
          bc - glm::vec2(fr), bc + glm::vec2(fr),
          [&](glm::vec2 q) {
            const glm::vec2 t = eyeR + glm::vec2(fr * 0.05f, fr * 0.38f);
            const std::array<glm::vec2, 3> drop{{t + glm::vec2(0, -fr * 0.25f),
                                                 t + glm::vec2(fr * 0.1f, 0),
                                                 t + glm::vec2(-fr * 0.1f, 0)}};
            // A disc joined to a triangle whose point is above it makes a tear below the right
            // eye.
            return std::min(sdf::Circle(q, t, fr * 0.1f), sdf::Polygon(q, drop));
          },
          Hex(0x4FA8F0FF));
      break;
    case Emoji::wink:
      p.Circle(eyeL, eye, ink);
      p.Line(eyeR - glm::vec2(fr * 0.15f, 0), eyeR + glm::vec2(fr * 0.15f, 0), stroke, ink);
      HalfRing(p, bc + glm::vec2(0, fr * 0.05f), fr * 0.5f, stroke, true, ink);
      p.Circle(bc + glm::vec2(fr * 0.1f, fr * 0.58f), fr * 0.12f, Hex(0xF06A6AFF));
      break;
  }
  return img;
}

Image DrawStatusIcon(int size, StatusIcon icon) {
  Image img(size, size);
  Painter p(img);
  const float s = float(size);
  const glm::vec2 c(s * 0.5f);
  const float r = s * 0.44f;
  const Rgba8 white = Hex(0xFFFFFFFF);
  // Shadow, darker rim, then a gradient disc smaller by 0.04 s. It must run before the glyph,
  // which it would otherwise cover.
  auto badge = [&](Rgba8 colour) {
    p.Circle(c + glm::vec2(0, s * 0.025f), r, Rgba8{0, 0, 0, 70});
    p.Circle(c, r, Mix(colour, Rgba8{0, 0, 0, 255}, 0.3f));
    p.Paint(
        c - glm::vec2(r), c + glm::vec2(r),
        [&](glm::vec2 q) { return sdf::Circle(q, c, r - s * 0.04f); },
        [&](glm::vec2 q) {
          return Mix(Mix(colour, white, 0.3f), colour, (q.y - c.y + r) / (2 * r));
        });
  };
  auto glyphArrow = [&](ArrowDirection d, glm::vec2 at) {
    const auto pts = ArrowPoints(at, s * 0.62f, d);
    // A border of 0 skips the border pass, and white mixed with white stays white, so the glyph is
    // flat.
    p.PolygonWithBorder(pts, s * 0.02f, 0, white, white);
  };
  switch (icon) {
    case StatusIcon::chooseRight:
      badge(Hex(0x3DBE5AFF));
      glyphArrow(ArrowDirection::right, c);
      break;
    case StatusIcon::chooseLeft:
      badge(Hex(0x3DBE5AFF));
      glyphArrow(ArrowDirection::left, c);
      break;
    case StatusIcon::stop: {
      std::vector<glm::vec2> octagon;
      for (int k = 0; k < 8; ++k) {
        // Starting at 22.5° puts flat sides, not corners, at the top, bottom, left and right.
        const float a = kPi / 8.0f + float(k) * kPi / 4.0f;
        octagon.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * r);
      }
      BadgePolygon(p, octagon, s * 0.03f, s * 0.04f, Hex(0xE5414BFF), Hex(0x8C1C24FF), s * 0.025f);
      p.RoundedRect(c - glm::vec2(r * 0.55f, r * 0.14f), c + glm::vec2(r * 0.55f, r * 0.14f),
                    r * 0.08f, white);
      break;
    }
    case StatusIcon::falling:
      badge(Hex(0xF08A24FF));
      glyphArrow(ArrowDirection::down, c + glm::vec2(0, s * 0.03f));
      p.Line(c + glm::vec2(-r * 0.6f, -r * 0.55f), c + glm::vec2(-r * 0.6f, -r * 0.1f), s * 0.05f,
             Rgba8{255, 255, 255, 170});
      p.Line(c + glm::vec2(r * 0.6f, -r * 0.55f), c + glm::vec2(r * 0.6f, -r * 0.1f), s * 0.05f,
             Rgba8{255, 255, 255, 170});
      break;
    case StatusIcon::getUp:
      badge(Hex(0x3C8CE7FF));
      glyphArrow(ArrowDirection::up, c);
      break;
    case StatusIcon::hit: {
      // Ten points give 20 vertices, and the shallow inner radius of 0.62 r makes a spiky burst
      // with room for the mark inside.
      const auto burst = StarPoints(c, r, r * 0.62f, 10);
      BadgePolygon(p, burst, s * 0.02f, s * 0.04f, Hex(0xFFD23FFF), Hex(0xC4531AFF), s * 0.025f);
      p.RoundedRect(c + glm::vec2(-s * 0.045f, -r * 0.5f), c + glm::vec2(s * 0.045f, r * 0.15f),
                    s * 0.04f, Hex(0xD1302FFF));
      p.Circle(c + glm::vec2(0, r * 0.38f), s * 0.05f, Hex(0xD1302FFF));
      break;
    }
    case StatusIcon::dead: {
      badge(Hex(0x6E7587FF));
      const glm::vec2 skull = c + glm::vec2(0, -r * 0.1f);
      p.Circle(skull, r * 0.52f, white);
      // The jaw overlaps the round skull in the same white, so they merge; the eyes and the lines
      // between the teeth are painted over both.
      p.RoundedRect(skull + glm::vec2(-r * 0.3f, r * 0.2f), skull + glm::vec2(r * 0.3f, r * 0.72f),
                    r * 0.1f, white);
      const Rgba8 hole = Hex(0x2E3240FF);
      p.Circle(skull + glm::vec2(-r * 0.2f, 0.0f), r * 0.14f, hole);
      p.Circle(skull + glm::vec2(r * 0.2f, 0.0f), r * 0.14f, hole);
      p.Line(skull + glm::vec2(-r * 0.1f, r * 0.48f), skull + glm::vec2(-r * 0.1f, r * 0.66f),
             r * 0.06f, hole);
      p.Line(skull + glm::vec2(r * 0.1f, r * 0.48f), skull + glm::vec2(r * 0.1f, r * 0.66f),
             r * 0.06f, hole);
      break;
    }
    case StatusIcon::win: {
      badge(Hex(0xF5B82EFF));
      // Goes from the lower left corner over three peaks to the lower right. sdf::Polygon closes
      // the outline from the last point to the first, which makes the base.
      const std::array<glm::vec2, 7> crown{
          {c + glm::vec2(-r * 0.6f, r * 0.4f), c + glm::vec2(-r * 0.68f, -r * 0.35f),
           c + glm::vec2(-r * 0.28f, 0.0f), c + glm::vec2(0.0f, -r * 0.55f),
           c + glm::vec2(r * 0.28f, 0.0f), c + glm::vec2(r * 0.68f, -r * 0.35f),
           c + glm::vec2(r * 0.6f, r * 0.4f)}};
      p.PolygonWithBorder(crown, s * 0.015f, 0, white, white);
      p.Circle(c + glm::vec2(0, r * 0.18f), r * 0.1f, Hex(0xE8344EFF));
      break;
    }
  }
  return img;
}

Image DrawSoftDot(int size) {
  Image img(size, size);
  const float half = float(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampling at pixel centres keeps the dot symmetric. d is 0 in the middle and 1 at the edge
      // of the inscribed circle, so the corners, beyond 1, clamp to transparent.
      const float d = glm::length(glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - half) / half;
      const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // The colour stays white even where alpha is 0, so filtering between pixels brings in no
      // dark fringe. Halfway out a = 0.5, the smoothstep gives 0.5 and the alpha is 128.
      img.Set(x, y, {255, 255, 255, std::uint8_t(std::lround(255.0f * a * a * (3 - 2 * a)))});
    }
  return img;
}

Image DrawSoftRing(int size) {
  Image img(size, size);
  const float half = float(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = glm::length(glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - half) / half;
      // Strongest at 0.78 of the half size and gone at 0.58 and 0.98, so the ring fades out before
      // it reaches the image's edge.
      const float a = std::clamp(1.0f - std::abs(d - 0.78f) / 0.2f, 0.0f, 1.0f);
      img.Set(x, y, {255, 255, 255, std::uint8_t(std::lround(255.0f * a * a * (3 - 2 * a)))});
    }
  return img;
}

Image DrawChecker(int size, int cells, Rgba8 a, Rgba8 b) {
  Image img(size, size);
  // At least one cell and one pixel, so neither division is by zero. Size 64 with 4 cells gives 16
  // pixel squares; when the size doesn't divide evenly, a narrower strip is left at the right and
  // bottom. Only an even number of squares repeats without a seam.
  const int cell = std::max(1, size / std::max(cells, 1));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) img.Set(x, y, ((x / cell + y / cell) % 2) ? b : a);
  return img;
}

// Returns the picture for a name, drawing it on first use and from the cache afterwards, or null
// for an unknown name, which callers must handle. The map is shared by the calls and used without
// a lock, so calls must not overlap.
TextureRef NamedPicture(std::string_view name) {
  // std::less<> lets find compare a string_view directly, without building a std::string for each
  // lookup. Nothing here removes entries, so the map keeps what it is given until the program
  // ends.
  static std::map<std::string, TextureRef, std::less<>> made;
  if (auto found = made.find(name); found != made.end()) return found->second;
  // For pictures laid side by side over a surface; these need an image whose opposite edges match.
  const TextureOptions repeat{TextureFilter::linear, TextureWrap::repeat, true};
  auto make = [](Image image, TextureOptions options = {}) {
    return Texture::Make(std::move(image), options);
  };
  TextureRef texture;
  constexpr int kIcon = 128;
  if (name == "star")
    texture = make(DrawStar(kIcon));
  else if (name == "lock")
    texture = make(DrawLock(kIcon));
  else if (name == "arrowLeft")
    texture = make(DrawArrow(kIcon, ArrowDirection::left));
  else if (name == "arrowRight")
    texture = make(DrawArrow(kIcon, ArrowDirection::right));
  else if (name == "arrowUp")
    texture = make(DrawArrow(kIcon, ArrowDirection::up));
  else if (name == "arrowDown")
    texture = make(DrawArrow(kIcon, ArrowDirection::down));
  else if (name == "circle")
    texture = make(DrawCircle(kIcon, Hex(0xFFFFFFFF)));
  else if (name == "button")
    texture = make(DrawRoundedButton(192, 96, 28, Hex(0x4CB944FF)));
  else if (name == "panel")
    texture = make(DrawPanel(96, 96, 28, Hex(0xFFFFFFFF), Hex(0x2B2D42FF), 5));
  else if (name == "softDot")
    texture = make(DrawSoftDot(64));
  else if (name == "ring")
    texture = make(DrawSoftRing(128));
  else if (name == "checker")
    texture = make(DrawChecker(128, 2, Hex(0xFFFFFFFF), Hex(0xDADDE6FF)), repeat);
  else if (name == "flagChecker")
    texture = make(DrawChecker(64, 4, Hex(0xFFFFFFFF), Hex(0x20222BFF)),
                   {TextureFilter::nearest, TextureWrap::repeat, false});
  else if (name == "grass")
    texture = make(DrawGrass(256), repeat);
  else if (name == "water")
    texture = make(DrawWater(256), repeat);
  else if (name == "white")
    texture = make(Image(4, 4, Hex(0xFFFFFFFF)));
  else if (name.starts_with("emoji/") || name.starts_with("status/")) {
    // A new emoji needs a row here as well as its case in DrawEmojiBubble; without the row its
    // name isn't found. The status table works the same way with DrawStatusIcon.
    static constexpr std::pair<std::string_view, Emoji> emojis[] = {{"happy", Emoji::happy},
                                                                    {"laugh", Emoji::laugh},
                                                                    {"love", Emoji::love},
                                                                    {"cool", Emoji::cool},
                                                                    {"surprised", Emoji::surprised},
                                                                    {"angry", Emoji::angry},
                                                                    {"sad", Emoji::sad},
                                                                    {"wink", Emoji::wink}};
    static constexpr std::pair<std::string_view, StatusIcon> icons[] = {
        {"chooseRight", StatusIcon::chooseRight},
        {"chooseLeft", StatusIcon::chooseLeft},
        {"stop", StatusIcon::stop},
        {"falling", StatusIcon::falling},
        {"getUp", StatusIcon::getUp},
        {"hit", StatusIcon::hit},
        {"dead", StatusIcon::dead},
        {"win", StatusIcon::win}};
    const bool isEmoji = name.starts_with("emoji/");
    // 6 and 7 are the lengths of "emoji/" and "status/", so "emoji/sad" leaves "sad".
    const std::string_view rest = name.substr(isEmoji ? 6 : 7);
    if (isEmoji) {
      // With no match the texture stays null and the check below reports the name.
      for (const auto& [n, e] : emojis)
        if (n == rest) texture = make(DrawEmojiBubble(kIcon, e));
    } else {
      for (const auto& [n, i] : icons)
        if (n == rest) texture = make(DrawStatusIcon(kIcon, i));
    }
  }
  // Failures aren't cached, so asking again for an unknown name searches and logs again.
  if (!texture) {
    LogWarning("[Render] no picture named \"{}\"", name);
    return nullptr;
  }
  // Set before the texture is shared, so a cached picture carries the name it was asked for.
  texture->name = std::string(name);
  made.emplace(std::string(name), texture);
  return texture;
}

}  // namespace hop

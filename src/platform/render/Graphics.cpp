/*
 * Queues 2D pictures, rectangles and text as quads in quads_, and passes 3D scenes straight to the
 * render device. Text is laid out and rasterized once, cached in texts_ as a texture, then drawn
 * like any other image. EndFrame and Capture hand the queue to the device and empty it, so queued
 * 2D reaches the device after the scenes drawn before that point. Draw calls made outside a frame
 * open one with the last screen size.
 */
#include "platform/render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/Log.h"

namespace hop {
namespace {

// Text pictures not drawn for this many frames are dropped from the cache.
constexpr std::uint64_t kTextKeepFrames = 300;

// A style field that changes the layout or the picture has to be part of this key, or two styles
// would share one entry. Vertical alignment is left out because DrawText applies it when placing
// the finished picture. The text comes last, so a '|' inside it cannot be mistaken for a
// separator.
std::string TextKey(std::string_view text, const TextStyle& s) {
  return fmt::format("{}|{}|{}|{:.1f}|{:.3f}|{}", int(std::lround(s.size)), s.bold ? 1 : 0,
                     int(s.align), s.wrapWidth, s.lineSpacing, text);
}

}  // namespace

// Appends to out without clearing it: nine quads at most for a sliced picture, otherwise one or
// none.
void BuildImageQuads(const ImageDraw& in, std::vector<Quad2D>& out) {
  Rect rect = in.rect;
  if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;
  const glm::vec2 uvLo(in.uv.x, in.uv.y), uvHi(in.uv.z, in.uv.w);
  if (in.preserveAspect && in.texture && in.texture->height() > 0) {
    // Both ratios are width over height. A 200x100 picture in a 100x100 rect gives 2 against 1, so
    // the height shrinks to 50 and the rect moves up by 25 to stay centred. The absolute values
    // let mirrored uv ranges work too.
    const float picture = std::abs(uvHi.x - uvLo.x) * float(in.texture->width()) /
                          std::max(1e-6f, std::abs(uvHi.y - uvLo.y) * float(in.texture->height()));
    const float box = rect.size.x / rect.size.y;
    const glm::vec2 centre = rect.centre();
    if (picture > box)
      rect.size.y = rect.size.x / picture;
    else
      rect.size.x = rect.size.y * picture;
    rect.position = centre - rect.size * 0.5f;
  }
  const glm::vec2 centre = rect.centre();
  const float angle = glm::radians(in.rotation);
  const float c = std::cos(angle), s = std::sin(angle);
  // Rotates about the centre of the whole rect, so the pieces of a sliced or partly filled picture
  // turn as one. At 90 degrees an offset of (10, 0) becomes (0, 10).
  auto place = [&](glm::vec2 p) {
    const glm::vec2 d = p - centre;
    return centre + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y);
  };
  auto emit = [&](glm::vec2 lo, glm::vec2 hi, glm::vec2 tlo, glm::vec2 thi, float radialAmount,
                  float radialStart) {
    // Pieces without area are dropped, such as the outer columns of a slice that has no left or
    // right border.
    if (hi.x - lo.x <= 0.0f || hi.y - lo.y <= 0.0f) return;
    Quad2D q;
    const glm::vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    const glm::vec2 uvs[4] = {{tlo.x, tlo.y}, {thi.x, tlo.y}, {thi.x, thi.y}, {tlo.x, thi.y}};
    for (int i = 0; i < 4; ++i) {
      q.corners[i] = place(corners[i]);
      q.uvs[i] = uvs[i];
      // The offset from the centre is taken before rotation, unlike the corner itself.
      q.local[i] = corners[i] - centre;
    }
    q.color = in.color;
    q.texture = in.texture;
    q.grayscale = in.grayscale;
    q.radialAmount = radialAmount;
    q.radialStart = radialStart;
    q.radialClockwise = in.fillClockwise;
    out.push_back(std::move(q));
  };

  const glm::vec2 lo = rect.position, hi = rect.position + rect.size;
  const bool sliced =
      in.texture && (in.slice.x > 0 || in.slice.y > 0 || in.slice.z > 0 || in.slice.w > 0);
  if (sliced) {
    const glm::vec2 texSize(float(in.texture->width()), float(in.texture->height()));
    glm::vec4 border = in.slice * in.sliceScale;  // left, bottom, right, top on screen
    // Borders wider than the rect are shrunk to fit: 30 + 30 in a width of 40 scales by 2/3 to 20
    // + 20, leaving no middle. The 1e-6 floor avoids dividing by zero when an axis has no borders.
    const float fitX = std::min(1.0f, rect.size.x / std::max(1e-6f, border.x + border.z));
    const float fitY = std::min(1.0f, rect.size.y / std::max(1e-6f, border.y + border.w));
    border *= glm::vec4(fitX, fitY, fitX, fitY);
    const float xs[4] = {lo.x, lo.x + border.x, hi.x - border.z, hi.x};
    const float ys[4] = {lo.y, lo.y + border.y, hi.y - border.w, hi.y};
    const glm::vec2 du = (uvHi - uvLo);
    // Texture borders use the unscaled slice, since sliceScale and the fit change only the size on
    // screen. The sign follows the uv direction: a 16 pixel border in a 64 pixel wide texture
    // gives 0, 0.25, 0.75, 1, or 1, 0.75, 0.25, 0 when mirrored.
    const float us[4] = {uvLo.x, uvLo.x + in.slice.x / texSize.x * std::copysign(1.0f, du.x),
                         uvHi.x - in.slice.z / texSize.x * std::copysign(1.0f, du.x), uvHi.x};
    const float vs[4] = {uvLo.y, uvLo.y + in.slice.y / texSize.y * std::copysign(1.0f, du.y),
                         uvHi.y - in.slice.w / texSize.y * std::copysign(1.0f, du.y), uvHi.y};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        emit({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, 1.0f,
             0.0f);
    return;
  }

  const float amount = std::clamp(in.fillAmount, 0.0f, 1.0f);
  switch (in.fill) {
    case FillMethod::none:
      emit(lo, hi, uvLo, uvHi, 1.0f, 0.0f);
      break;
    case FillMethod::horizontal: {
      if (amount <= 0.0f) return;
      // The uv range is cut by the same fraction as the rect, so the picture is uncovered and not
      // squeezed. At 0.25 of a 200 pixel width, origin 1 draws the right 50 pixels with u from
      // 0.75 to 1.
      const float w = rect.size.x * amount, du = (uvHi.x - uvLo.x) * amount;
      if (in.fillOrigin == 1)
        emit({hi.x - w, lo.y}, hi, {uvHi.x - du, uvLo.y}, uvHi, 1.0f, 0.0f);
      else
        emit(lo, {lo.x + w, hi.y}, uvLo, {uvLo.x + du, uvHi.y}, 1.0f, 0.0f);
      break;
    }
    case FillMethod::vertical: {
      if (amount <= 0.0f) return;
      const float h = rect.size.y * amount, dv = (uvHi.y - uvLo.y) * amount;
      if (in.fillOrigin == 1)
        emit({lo.x, hi.y - h}, hi, {uvLo.x, uvHi.y - dv}, uvHi, 1.0f, 0.0f);
      else
        emit(lo, {hi.x, lo.y + h}, uvLo, {uvHi.x, uvLo.y + dv}, 1.0f, 0.0f);
      break;
    }
    case FillMethod::radial: {
      if (amount <= 0.0f) return;
      constexpr float kHalfPi = glm::half_pi<float>();
      // Start angles in radians, counter-clockwise from the right, indexed by fillOrigin. The full
      // quad is emitted and the sweep travels with it as amount and start; the clamp keeps the
      // index inside the table.
      const float starts[4] = {-kHalfPi, 0.0f, kHalfPi, 2.0f * kHalfPi};
      emit(lo, hi, uvLo, uvHi, amount, starts[std::clamp(in.fillOrigin, 0, 3)]);
      break;
    }
  }
}

// A null device is replaced here, so the other methods use device_ without checking it.
Graphics::Graphics(std::unique_ptr<RenderDevice> device) : device_(std::move(device)) {
  if (!device_) device_ = MakeNullRenderDevice();
}

Graphics::~Graphics() = default;

void Graphics::BeginFrame(glm::ivec2 screenSize) {
  screenSize_ = glm::max(screenSize, glm::ivec2(1));
  quads_.clear();
  device_->BeginFrame(screenSize_);
  inFrame_ = true;
  ++frameCount_;
  // The cache is swept only on every 60th frame. A text last used at frame 100 survives the sweep
  // at 360 and goes at 420, the first one past frame 400.
  if (frameCount_ % 60 == 0)
    std::erase_if(texts_, [this](const auto& entry) {
      return entry.second.lastUsed + kTextKeepFrames < frameCount_;
    });
}

void Graphics::EnsureFrame() {
  if (!inFrame_) BeginFrame(screenSize_);
}

void Graphics::EndFrame() {
  EnsureFrame();
  Flush2D();
  device_->Present();
  inFrame_ = false;
}

void Graphics::DrawScene(const SceneDraw& scene) {
  EnsureFrame();
  device_->DrawScene(scene);
}

void Graphics::DrawImage(const ImageDraw& image) {
  EnsureFrame();
  BuildImageQuads(image, quads_);
}

void Graphics::DrawRect(const Rect& rect, glm::vec4 color) {
  ImageDraw draw;
  draw.rect = rect;
  draw.color = color;
  DrawImage(draw);
}

glm::vec2 Graphics::MeasureText(std::string_view text, const TextStyle& style) {
  return Fonts::Get().Measure(text, style);
}

// The entry is stored even when it has no texture, headless or with an empty picture, so the
// layout is not computed again. Each lookup renews lastUsed, which keeps the entry from the sweep
// in BeginFrame.
TextureRef Graphics::TextTexture(std::string_view text, const TextStyle& style,
                                 TextLayout* layout) {
  const std::string key = TextKey(text, style);
  auto found = texts_.find(key);
  if (found == texts_.end()) {
    CachedText entry;
    entry.layout = Fonts::Get().Layout(text, style);
    if (drawsPixels()) {
      Image picture = Fonts::Get().Rasterize(entry.layout, style);
      if (!picture.empty()) entry.texture = Texture::Make(std::move(picture));
    }
    found = texts_.emplace(key, std::move(entry)).first;
  }
  found->second.lastUsed = frameCount_;
  if (layout != nullptr) *layout = found->second.layout;
  return found->second.texture;
}

void Graphics::DrawText(std::string_view text, const Rect& box, const TextStyle& style,
                        glm::vec4 color) {
  if (text.empty() || !drawsPixels()) return;
  TextLayout layout;
  TextureRef texture = TextTexture(text, style, &layout);
  if (!texture) return;
  const glm::vec2 size(float(texture->width()), float(texture->height()));
  glm::vec2 at = box.position;
  // y points up, so top alignment adds all the spare height and bottom adds none. When the text is
  // larger than the box the spare space is negative, and centred text overflows equally on both
  // sides.
  if (style.align == TextAlign::center) at.x += (box.size.x - size.x) * 0.5f;
  if (style.align == TextAlign::right) at.x += box.size.x - size.x;
  if (style.verticalAlign == TextVerticalAlign::top) at.y += box.size.y - size.y;
  if (style.verticalAlign == TextVerticalAlign::middle) at.y += (box.size.y - size.y) * 0.5f;
  ImageDraw draw;
  draw.rect = {glm::round(at), size};  // whole pixels keep glyphs crisp
  draw.texture = std::move(texture);
  draw.color = color;
  DrawImage(draw);
}

// Clearing after the draw keeps quads flushed by Capture from being drawn again in EndFrame.
void Graphics::Flush2D() {
  if (quads_.empty()) return;
  device_->Draw2D(quads_);
  quads_.clear();
}

Image Graphics::Capture() {
  EnsureFrame();
  Flush2D();
  return device_->CaptureFrame();
}

// Neither opens a frame nor flushes, so the queued 2D list stays as it was.
Image Graphics::RenderOffscreen(const SceneDraw& scene, glm::ivec2 size) {
  return device_->RenderOffscreen(scene, size);
}

}  // namespace hop

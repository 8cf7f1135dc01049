#pragma once
// The graphics front end the engine and the UI talk to. It owns a RenderDevice (GL or null), draws
// 3D scenes through it, keeps the frame's 2D list and the text cache, and reads pictures back.
//
// Frame: BeginFrame(size) → DrawScene (drawn at once) and 2D calls (queued, drawn over every
// scene in call order when the frame is captured or presented) → Capture as needed →
// EndFrame (draws what is queued and shows the frame).
//
// 2D coordinates are drawable pixels with the origin at the bottom left, y up. Nothing is
// clipped: later calls simply draw over earlier ones.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"

namespace hop {

struct Rect {
  glm::vec2 position{0.0f};  // bottom-left corner
  glm::vec2 size{0.0f};
  [[nodiscard]] glm::vec2 centre() const { return position + size * 0.5f; }
};

enum class FillMethod { none, horizontal, vertical, radial };

// One picture on the screen.
struct ImageDraw {
  Rect rect;
  TextureRef texture;                    // none: a plain colour rectangle
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // part of the picture: u0, v0, u1, v1, (0,0) bottom left
  glm::vec4 color{1.0f};                 // multiplies the picture; straight alpha
  float grayscale = 0.0f;                // 0 colour .. 1 gray
  float rotation = 0.0f;                 // degrees counter-clockwise about the rect's centre
  bool preserveAspect = false;           // fit the picture inside rect, centred
  // Fill: horizontal origin 0 left / 1 right; vertical 0 bottom / 1 top; radial 0 bottom,
  // 1 right, 2 top, 3 left, sweeping clockwise or not. Amount 0..1 (clamped); 0 draws nothing.
  FillMethod fill = FillMethod::none;
  float fillAmount = 1.0f;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Nine-slice: borders in picture pixels (left, bottom, right, top) that keep their size
  // (times sliceScale) while the middle stretches. All zero: the picture stretches whole.
  // Fill is ignored for sliced pictures.
  glm::vec4 slice{0.0f};
  float sliceScale = 1.0f;
};

class Graphics {
 public:
  explicit Graphics(std::unique_ptr<RenderDevice> device);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  [[nodiscard]] RenderDevice& device() { return *device_; }
  // False when headless: draws are accepted and dropped, captures are empty.
  [[nodiscard]] bool drawsPixels() const { return device_->drawsPixels(); }

  void BeginFrame(glm::ivec2 screenSize);
  // Draws the queued 2D list and shows the frame.
  void EndFrame();
  [[nodiscard]] glm::ivec2 screenSize() const { return screenSize_; }
  [[nodiscard]] std::uint64_t frameCount() const { return frameCount_; }

  void DrawScene(const SceneDraw& scene);

  void DrawImage(const ImageDraw& image);
  void DrawRect(const Rect& rect, glm::vec4 color);
  // Size in pixels of `text` laid out with `style` (wrapping at style.wrapWidth).
  [[nodiscard]] glm::vec2 MeasureText(std::string_view text, const TextStyle& style);
  // Draws `text` inside `box`, aligned in it by style.align and style.verticalAlign. The box
  // does not clip: text larger than it overflows.
  void DrawText(std::string_view text, const Rect& box, const TextStyle& style,
                glm::vec4 color = glm::vec4(1.0f));
  // The cached white picture of a text (tint it when drawing) and its layout; null when
  // headless or the text is empty.
  [[nodiscard]] TextureRef TextTexture(std::string_view text, const TextStyle& style,
                                       TextLayout* layout = nullptr);

  // The frame as drawn so far, queued 2D included; rows top first. Empty when headless.
  [[nodiscard]] Image Capture();
  // A scene drawn into an off-screen picture of any size. Empty when headless.
  [[nodiscard]] Image RenderOffscreen(const SceneDraw& scene, glm::ivec2 size);

  // Quads queued so far this frame, in draw order (tests look at these headless).
  [[nodiscard]] const std::vector<Quad2D>& queued2D() const { return quads_; }

 private:
  void Flush2D();
  void EnsureFrame();

  struct CachedText {
    TextureRef texture;
    TextLayout layout;
    std::uint64_t lastUsed = 0;
  };

  std::unique_ptr<RenderDevice> device_;
  glm::ivec2 screenSize_{540, 960};
  bool inFrame_ = false;
  std::uint64_t frameCount_ = 0;
  std::vector<Quad2D> quads_;
  std::map<std::string, CachedText, std::less<>> texts_;
};

// Turns one ImageDraw into screen quads (nothing for an empty fill); exposed for tests.
void BuildImageQuads(const ImageDraw& image, std::vector<Quad2D>& out);

}  // namespace hop

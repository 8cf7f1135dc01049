// The headless back end: frames are accepted and dropped. Asking it for pixels is the one
// thing it cannot do honestly, so those calls return an empty picture and say so once.
#include "platform/core/Log.h"
#include "platform/render/RenderDevice.h"

namespace hop {
namespace {

class NullRenderDevice final : public RenderDevice {
 public:
  [[nodiscard]] std::string_view name() const override { return "null"; }
  [[nodiscard]] bool drawsPixels() const override { return false; }
  void BeginFrame(glm::ivec2) override {}
  void DrawScene(const SceneDraw&) override {}
  void Draw2D(std::span<const Quad2D>) override {}
  [[nodiscard]] Image CaptureFrame() override {
    LogWarningOnce("render.null.capture",
                   "[Render] headless: screen capture is not available, returning an empty image");
    return {};
  }
  [[nodiscard]] Image RenderOffscreen(const SceneDraw&, glm::ivec2) override {
    LogWarningOnce("render.null.offscreen",
                   "[Render] headless: off-screen rendering is not available, returning an empty "
                   "image");
    return {};
  }
  void Present() override {}
};

}  // namespace

std::unique_ptr<RenderDevice> MakeNullRenderDevice() {
  return std::make_unique<NullRenderDevice>();
}

}  // namespace hop

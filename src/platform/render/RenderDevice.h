#pragma once
// What the renderer asks of a graphics back end: draw a 3D scene, draw 2D quads on top, read
// the picture back, draw a scene into an off-screen picture, show the frame. Two back ends:
// GL (a Window's context) and null (headless: draws nothing and says so when asked for
// pixels). Callers normally go through Renderer, which builds these lists.
//
// Frame: BeginFrame, any DrawScene / Draw2D calls (in the order they should appear), then
// CaptureFrame as often as wanted, then Present.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace hop {

class Window;

// The scene's light and air.
struct Environment {
  glm::vec3 lightDirection{-0.35f, -1.0f, -0.45f};  // the way the light travels
  glm::vec3 lightColor{1.0f, 0.96f, 0.88f};
  float lightIntensity = 1.2f;
  glm::vec3 skyAmbient{0.42f, 0.48f, 0.6f};     // ambient from above
  glm::vec3 groundAmbient{0.3f, 0.27f, 0.24f};  // ambient from below
  bool shadows = true;
  float shadowStrength = 0.8f;   // share of direct light a shadow takes away
  float shadowDistance = 45.0f;  // metres from the camera that get shadows
  glm::vec4 fogColor{0.0f};      // alpha = how much fog at fogEnd; 0 = no fog
  float fogStart = 30.0f;
  float fogEnd = 120.0f;
};

struct ViewSetup {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 eye{0.0f};
  glm::vec3 forward{0.0f, 0.0f, -1.0f};
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float fieldOfView = 60.0f;  // degrees, vertical
  float aspect = 1.0f;
  bool clear = true;  // clear the colour first (depth is always cleared)
  glm::vec4 clearColor{0.45f, 0.7f, 0.95f, 1.0f};
};

struct MeshDraw {
  MeshRef mesh;
  glm::mat4 model{1.0f};
  Material material;
};

// A flat textured quad in the world: sprites, billboards, particles, 3D text. Corners are
// centre ± right ± up (right and up are half extents).
struct WorldQuad {
  glm::vec3 centre{0.0f};
  glm::vec3 right{0.5f, 0.0f, 0.0f};
  glm::vec3 up{0.0f, 0.5f, 0.0f};
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0 (bottom), u1, v1 (top)
  glm::vec4 color{1.0f};
  TextureRef texture;  // none: plain colour
  float grayscale = 0.0f;
  bool additive = false;
};

struct SceneDraw {
  ViewSetup view;
  Environment environment;
  std::vector<MeshDraw> meshes;
  std::vector<WorldQuad> quads;
};

// A screen quad in drawable pixels, origin at the bottom left. Corners in order bottom-left,
// bottom-right, top-right, top-left. `local` gives each corner's offset from the source
// rectangle's centre, in pixels before any rotation: the radial fill is cut from it.
struct Quad2D {
  glm::vec2 corners[4];
  glm::vec2 uvs[4];  // picture space: (0, 0) is the bottom left of the picture
  glm::vec2 local[4];
  glm::vec4 color{1.0f};
  TextureRef texture;  // none: plain colour
  float grayscale = 0.0f;
  // Radial fill: keep the part swept from `radialStart` (radians, counter-clockwise from +x)
  // over radialAmount of a turn, clockwise or not. radialAmount ≥ 1 keeps everything.
  float radialAmount = 1.0f;
  float radialStart = 0.0f;
  bool radialClockwise = true;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  [[nodiscard]] virtual std::string_view name() const = 0;
  // False for the null back end: nothing drawn, captures empty.
  [[nodiscard]] virtual bool drawsPixels() const = 0;

  virtual void BeginFrame(glm::ivec2 drawableSize) = 0;
  virtual void DrawScene(const SceneDraw& scene) = 0;
  virtual void Draw2D(std::span<const Quad2D> quads) = 0;
  // The frame drawn so far, rows top first. Empty when the back end draws no pixels.
  [[nodiscard]] virtual Image CaptureFrame() = 0;
  // Draws `scene` into a new off-screen target of `size` pixels and returns the picture; the
  // frame in progress is left as it was.
  [[nodiscard]] virtual Image RenderOffscreen(const SceneDraw& scene, glm::ivec2 size) = 0;
  virtual void Present() = 0;

  // Waits until the GPU has finished what was asked of it (frame timing in tools).
  virtual void Finish() {}

  // Draw calls issued by the last DrawScene, for the benchmark and tests.
  [[nodiscard]] virtual int lastDrawCalls() const { return 0; }
};

struct GlOptions {
  // Samples per pixel for edge smoothing; -1 chooses: 4 on a GPU, none on a software
  // rasteriser (Mesa's llvmpipe), where each sample costs a lot. HOP_MSAA=N in the
  // environment overrides the choice.
  int samples = -1;
};

// The GL back end on the window's context (current on this thread).
[[nodiscard]] std::unique_ptr<RenderDevice> MakeGlRenderDevice(Window& window,
                                                               const GlOptions& options = {});
// The headless back end.
[[nodiscard]] std::unique_ptr<RenderDevice> MakeNullRenderDevice();

}  // namespace hop

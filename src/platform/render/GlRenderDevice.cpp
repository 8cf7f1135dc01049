// The GL back end: GLES 3.0 calls only (they exist in desktop GL 3.3 and WebGL 2 as well).
//
// A frame is drawn into a multisampled target the size of the drawable, resolved into a plain
// one that captures read from, and blitted to the window on Present. A scene is drawn as: the
// shadow map from the light, solid meshes, outline hulls, see-through silhouettes over what
// hides them, then everything translucent far to near.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/GlShaders.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Window.h"

namespace hop {
namespace {

constexpr int kShadowSize = 1024;
// Used when neither the options nor HOP_MSAA gives a count and the renderer is not a software one;
// Init still limits it to what the driver offers.
constexpr int kWantedSamples = 4;

// Software rasterisers (Mesa's llvmpipe on machines without a GPU) pay for every sample: they
// draw without multisampling unless asked.
bool SoftwareRenderer() {
  // The driver may return null here; the empty string then matches no name and the renderer counts
  // as hardware.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string::npos ||
         renderer.find("softpipe") != std::string::npos ||
         renderer.find("SwiftShader") != std::string::npos;
}

// Serials start at 1 and are not reused while the program runs. A texture or mesh stamped with
// another device's serial is therefore seen as not uploaded, and its old GL names are not taken
// for this device's.
std::uint64_t NextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

// Owns one linked GL program and remembers where its uniforms are. Copying is deleted because two
// owners would delete the same name. The Set overloads write to whichever program is current, so
// Use has to come before them.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (id_ != 0) glDeleteProgram(id_);
  }

  bool Build(const char* label, const char* vertex, const char* fragment) {
    const GLuint vs = Compile(label, GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(label, GL_FRAGMENT_SHADER, fragment);
    if (vs == 0 || fs == 0) return false;
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // The linked program no longer needs the shader objects. GL only marks an attached shader for
    // deletion, so these go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetProgramInfoLog(id_, sizeof log, nullptr, log);
      LogError("[Render] shader {} does not link: {}", label, log);
      return false;
    }
    return true;
  }

  void Use() const { glUseProgram(id_); }

  // Asks the driver once per name. A name the shader lacks is cached as -1, and GL ignores writes
  // to location -1, which lets SetCommon set the same uniforms on every program.
  GLint Loc(const char* name) {
    auto found = locations_.find(name);
    if (found != locations_.end()) return found->second;
    const GLint loc = glGetUniformLocation(id_, name);
    locations_.emplace(name, loc);
    return loc;
  }
  void Set(const char* n, float v) { glUniform1f(Loc(n), v); }
  void Set(const char* n, int v) { glUniform1i(Loc(n), v); }
  void Set(const char* n, glm::vec2 v) { glUniform2fv(Loc(n), 1, glm::value_ptr(v)); }
  void Set(const char* n, glm::vec3 v) { glUniform3fv(Loc(n), 1, glm::value_ptr(v)); }
  void Set(const char* n, glm::vec4 v) { glUniform4fv(Loc(n), 1, glm::value_ptr(v)); }
  void Set(const char* n, const glm::mat3& m) {
    // GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
    glUniformMatrix3fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m));
  }
  void Set(const char* n, const glm::mat4& m) {
    glUniformMatrix4fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m));
  }

 private:
  // Returns 0 on failure, a value glCreateShader does not give to a real shader, so Build can test
  // for it.
  static GLuint Compile(const char* label, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetShaderInfoLog(shader, sizeof log, nullptr, log);
      LogError("[Render] shader {} ({}) does not compile: {}", label,
               stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
      glDeleteShader(shader);
      return 0;
    }
    return shader;
  }

  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

// A colour + depth target. Multisampled, it has a single-sample resolve beside it; with one
// sample per pixel (the software rasteriser) it is its own resolve, which saves a colour
// buffer of the target's size, and the frame may be the window's own buffers (fbo 0).
struct Target {
  // A zero size means there is no target. Free sets it, also after a failed Make, and Present and
  // CaptureFrame test for it.
  glm::ivec2 size{0};
  int samples = 0;
  bool window = false;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0;  // resolveFbo is msaaFbo when samples is 0

  // The window's back buffer and depth: nothing to make, nothing to copy when presented.
  void UseWindow(glm::ivec2 windowSize) {
    // Free leaves both framebuffer names at 0, which is the window itself. Code that binds msaaFbo
    // then draws into the window, and Resolve finds the two names equal and does nothing.
    Free();
    size = windowSize;
    window = true;
  }

  // Replaces whatever the target held. On failure everything is released again and the size is
  // back to zero, so the caller sees either a complete target or none.
  bool Make(glm::ivec2 wanted, int wantedSamples) {
    Free();
    size = wanted;
    samples = wantedSamples;
    glGenFramebuffers(1, &msaaFbo);
    glGenRenderbuffers(1, &msaaColor);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    // With 0 samples this call gives ordinary single-sample storage, so both cases share the code.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              msaaDepth);
    const bool msaaOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    bool resolveOk = true;
    if (samples == 0) {
      // Sharing the name is what tells Resolve to skip the copy and Free not to delete the
      // framebuffer twice.
      resolveFbo = msaaFbo;
    } else {
      glGenFramebuffers(1, &resolveFbo);
      glGenRenderbuffers(1, &resolveColor);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                resolveColor);
      resolveOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!msaaOk || !resolveOk) {
      // Logged before Free, which resets the size named in the message.
      LogError("[Render] cannot make a {}x{} target ({} samples)", size.x, size.y, samples);
      Free();
      return false;
    }
    return true;
  }

  // Names that are 0 are skipped, so an empty target can be freed again. There is no destructor:
  // whoever makes a target has to call this while the context is current.
  void Free() {
    if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
    if (resolveFbo && resolveFbo != msaaFbo) glDeleteFramebuffers(1, &resolveFbo);
    GLuint rbs[] = {msaaColor, msaaDepth, resolveColor};
    for (GLuint rb : rbs)
      if (rb) glDeleteRenderbuffers(1, &rb);
    msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = 0;
    size = glm::ivec2(0);
    window = false;
  }

  void Resolve() const {
    if (resolveFbo == msaaFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    // GL requires a multisample resolve to keep size and position, so the rectangles are equal;
    // scaling to the window is left to Present.
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }

  [[nodiscard]] Image Read() const {
    Image image(size.x, size.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    // glReadPixels delivers the bottom row first; the flip puts the top row first.
    image.FlipRows();
    return image;
  }
};

// Interleaved vertex of the quad streams.
struct QuadVertex3D {
  // The field order and types have to agree with the attribute setup for quad3DVao_ in Init.
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
  float gray;
};
struct QuadVertex2D {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
  glm::vec2 local;
  // Draw2D packs four values here: the radial amount, its start, 1 for clockwise or 0, and the
  // grayscale amount.
  glm::vec4 radial;
};

// One thing in the translucent list: a see-through / translucent mesh or a run of quads.
struct Translucent {
  // Distance along the camera's forward, the key of the far-to-near sort. Exactly one of the two
  // pointers below is set, and it points into the SceneDraw being drawn, so an item must not
  // outlive that call.
  float depth;
  const MeshDraw* mesh;
  const WorldQuad* quad;
};

// The six planes of a view volume (from its view-projection matrix), for culling spheres.
struct Frustum {
  glm::vec4 planes[6];

  // A point is inside when -w <= x, y, z <= w in clip space, and each of the six planes is one of
  // those inequalities. For example x >= -w becomes row 3 plus row 0. glm indexes columns, so the
  // matrix is transposed first to make t[i] a row.
  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // With unit normals the plane equation gives a true distance, which Touches can compare with a
    // radius.
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  }

  // A sphere is rejected only when it lies wholly behind one plane: with radius 2, a distance of
  // -3 is out and -1 is in. Near the corners a sphere outside the volume can still pass, which
  // costs a draw but loses nothing visible.
  [[nodiscard]] bool Touches(glm::vec3 centre, float radius) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

// A mesh's bounds in the world as a sphere.
void WorldSphere(const MeshDraw& d, glm::vec3& centre, float& radius) {
  // The sphere encloses the bounding box. Taking the longest of the three model axes as the scale
  // keeps it large enough under uneven scaling: a box of side 2 has radius 1.73, and with a
  // largest scale of 3 that becomes 5.2.
  const MeshData& data = d.mesh->data();
  centre = glm::vec3(d.model * glm::vec4((data.boundsMin + data.boundsMax) * 0.5f, 1.0f));
  const float scale =
      std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                glm::length(glm::vec3(d.model[2]))});
  radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f * scale;
}

// The coarsest version of a round primitive whose outline lies within half a pixel of
// a true circle's, for a shape `pixels` in radius on the target: a crowd of far runners costs
// a software rasteriser a fraction of the triangles and looks the same.
const Mesh& ForSize(const Mesh& mesh, float pixels) {
  constexpr float kStrayPixels = 0.5f;
  const Mesh* chosen = &mesh;
  while (const Mesh* coarser = chosen->Coarser()) {
    // The gap between a circle and the middle of a polygon's side. At 20 pixels in radius, 16
    // segments stray 0.38 pixels and are accepted, while 8 stray 1.52 and end the search.
    const float stray = pixels * (1.0f - std::cos(3.14159265f / float(coarser->segments())));
    if (stray > kStrayPixels) break;
    chosen = coarser;
  }
  return *chosen;
}

// Init has to succeed before anything else is called. A frame then runs from BeginFrame through
// any number of DrawScene and Draw2D calls to CaptureFrame or Present. They share frame_, the
// target being drawn, and dirty_, which says that its resolved copy is out of date. Textures and
// meshes carry their own GL names stamped with serial_, and are uploaded by TextureName and
// BindMesh when first drawn. Each pass sets the GL state it depends on, so a new pass should not
// rely on what the previous one left.
class GlRenderDevice final : public RenderDevice {
 public:
  GlRenderDevice(Window& window, const GlOptions& options)
      : window_(window), options_(options), serial_(NextSerial()) {}

  ~GlRenderDevice() override {
    // The GL names died with the context if the window went first.
    if (SDL_GL_GetCurrentContext() == nullptr) {
      ForgetGpuNames(serial_);
      return;
    }
    FreeReleased();
    frame_.Free();
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    GLuint buffers[] = {quadVbo_, quadIbo_};
    for (GLuint b : buffers)
      if (b) glDeleteBuffers(1, &b);
    GLuint arrays[] = {quad3DVao_, quad2DVao_};
    for (GLuint a : arrays)
      if (a) glDeleteVertexArrays(1, &a);
    ForgetGpuNames(serial_);
  }

  bool Init() {
    // The chain stops at the first program that fails to build. Whatever was made by then is
    // released by the destructors.
    bool ok =
        lit_.Build("lit", gl_shaders::kMeshVertex, gl_shaders::kLitFragment) &&
        unlit_.Build("unlit", gl_shaders::kMeshVertex, gl_shaders::kUnlitFragment) &&
        seeThrough_.Build("seeThrough", gl_shaders::kMeshVertex, gl_shaders::kSeeThroughFragment) &&
        outline_.Build("outline", gl_shaders::kMeshVertex, gl_shaders::kOutlineFragment) &&
        depth_.Build("depth", gl_shaders::kMeshVertex, gl_shaders::kDepthFragment) &&
        quad3D_.Build("quad3D", gl_shaders::kQuad3DVertex, gl_shaders::kQuad3DFragment) &&
        quad2D_.Build("quad2D", gl_shaders::kQuad2DVertex, gl_shaders::kQuad2DFragment);
    if (!ok) return false;

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A count of 0 or more in the options wins, then HOP_MSAA, then the default for the renderer.
    // The result is limited to the driver's maximum, so asking for 8 where 4 is the most gives 4.
    // Text that is not a number reads as 0, which means no multisampling.
    int wanted = options_.samples;
    if (const char* env = std::getenv("HOP_MSAA"); env != nullptr && wanted < 0)
      wanted = std::atoi(env);
    if (wanted < 0) wanted = SoftwareRenderer() ? 0 : kWantedSamples;
    samples_ = std::clamp(wanted, 0, int(maxSamples));
    Log("[Render] GL back end: {} samples per pixel, {}x{} shadow map", samples_, kShadowSize,
        kShadowSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxTargetSize_);
    // A window depth of fewer bits than the targets' would draw a different picture.
    GLint depthType = GL_NONE, depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    // Asking for the size of a missing depth buffer is a GL error, and the Check at the end of
    // Init would turn it into a failed start.
    if (depthType != GL_NONE)
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                            GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    // 24 bits match the GL_DEPTH24_STENCIL8 storage that Target::Make uses.
    windowDepth_ = depthBits >= 24;

    // One opaque white pixel, which TextureName returns for a missing or empty texture so that the
    // shaders can sample in every case.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minification filter expects mipmaps; without this the texture would count as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    // 16 bits of depth are a few millimetres over the light's range, well under the bias, at
    // half the memory of 24.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup returns the result of comparing its reference depth with the stored one, passing
    // when it is less or equal, instead of the depth itself. Together with GL_LINEAR above,
    // neighbouring results can be blended, which softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // The framebuffer has depth only. Desktop GL can report it as incomplete while a colour buffer
    // is still selected for drawing or reading.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      LogError("[Render] no shadow map target");
      return false;
    }

    // Both quad layouts share one vertex and one index buffer, refilled for each run by
    // DrawQuadStream. Each vertex array records its own attribute layout and its own index buffer
    // binding, which is why the buffers are bound again for the second.
    glGenBuffers(1, &quadVbo_);
    glGenBuffers(1, &quadIbo_);
    glGenVertexArrays(1, &quad3DVao_);
    glBindVertexArray(quad3DVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    Attribute(0, 3, sizeof(QuadVertex3D), offsetof(QuadVertex3D, position));
    Attribute(1, 2, sizeof(QuadVertex3D), offsetof(QuadVertex3D, uv));
    Attribute(2, 4, sizeof(QuadVertex3D), offsetof(QuadVertex3D, color));
    Attribute(3, 1, sizeof(QuadVertex3D), offsetof(QuadVertex3D, gray));
    glGenVertexArrays(1, &quad2DVao_);
    glBindVertexArray(quad2DVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    Attribute(0, 2, sizeof(QuadVertex2D), offsetof(QuadVertex2D, position));
    Attribute(1, 2, sizeof(QuadVertex2D), offsetof(QuadVertex2D, uv));
    Attribute(2, 4, sizeof(QuadVertex2D), offsetof(QuadVertex2D, color));
    Attribute(3, 2, sizeof(QuadVertex2D), offsetof(QuadVertex2D, local));
    Attribute(4, 4, sizeof(QuadVertex2D), offsetof(QuadVertex2D, radial));
    // Unbound so that a later index buffer binding does not change the 2D array.
    glBindVertexArray(0);
    return Check("init");
  }

  [[nodiscard]] std::string_view name() const override { return "gl"; }
  [[nodiscard]] bool drawsPixels() const override { return true; }
  // DrawSceneInto sets the count to zero, so this covers the last scene, off-screen ones included,
  // plus the 2D runs drawn after it.
  [[nodiscard]] int lastDrawCalls() const override { return drawCalls_; }
  void Finish() override { glFinish(); }

  void BeginFrame(glm::ivec2 size) override {
    // Names released since the last frame are deleted here, at a point where the context is in
    // use.
    FreeReleased();
    // A window without area would otherwise ask for a zero-sized target, and size zero already
    // means that there is none.
    size = glm::max(size, glm::ivec2(1));
    // One sample per pixel at the window's size: drawn straight into the window, which saves
    // a colour buffer of its size and a copy each frame.
    const bool intoWindow = samples_ == 0 && windowDepth_ && size == window_.drawableSize();
    // The target is rebuilt only when the size or the way of drawing changes. A failed Make leaves
    // the size at zero, which differs from any wanted size, so the next frame tries again.
    if (frame_.size != size || frame_.window != intoWindow) {
      if (intoWindow)
        frame_.UseWindow(size);
      else
        frame_.Make(size, samples_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.msaaFbo);
    glViewport(0, 0, size.x, size.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    dirty_ = true;
  }

  void DrawScene(const SceneDraw& scene) override {
    DrawSceneInto(scene, frame_);
    dirty_ = true;
  }

  void Draw2D(std::span<const Quad2D> quads) override {
    // Quads are painted in the order given, each over the ones before it, with neither depth test
    // nor culling.
    if (quads.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.msaaFbo);
    glViewport(0, 0, frame_.size.x, frame_.size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for its source, so an opaque target stays opaque: 0.5 over 1 gives 0.5 +
    // 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    quad2D_.Use();
    quad2D_.Set("uScreen", glm::vec2(frame_.size));
    quad2D_.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    std::vector<QuadVertex2D> vertices;
    std::size_t begin = 0;
    // Only neighbours with the same texture share a draw, because regrouping would change what
    // covers what. Textures A, A, B, A make three draws.
    while (begin < quads.size()) {
      const Texture* texture = quads[begin].texture.get();
      std::size_t end = begin;
      vertices.clear();
      for (; end < quads.size() && quads[end].texture.get() == texture; ++end) {
        const Quad2D& q = quads[end];
        const glm::vec4 radial(q.radialAmount, q.radialStart, q.radialClockwise ? 1.0f : 0.0f,
                               q.grayscale);
        // Four vertices per quad, in corner order; the shared index buffer joins them as triangles
        // 0 1 2 and 0 2 3.
        for (int i = 0; i < 4; ++i)
          vertices.push_back({q.corners[i], q.uvs[i], q.color, q.local[i], radial});
      }
      // TextureName comes first as an argument, and its upload may bind the texture to the active
      // unit, which is unit 0 here.
      glBindTexture(GL_TEXTURE_2D, TextureName(texture));
      DrawQuadStream(quad2DVao_, vertices.data(), vertices.size() * sizeof(QuadVertex2D),
                     end - begin);
      begin = end;
    }
    glDisable(GL_BLEND);
    dirty_ = true;
  }

  // Gives an empty image before the first frame. When the frame is drawn straight into the window
  // this reads the back buffer, whose contents are undefined after a swap, so capture before
  // Present.
  [[nodiscard]] Image CaptureFrame() override {
    if (frame_.size.x == 0) return {};
    // Captures repeated without drawing in between reuse the resolved copy.
    if (dirty_) {
      frame_.Resolve();
      dirty_ = false;
    }
    Image image = frame_.Read();
    Check("capture");
    return image;
  }

  // Draws into a target of its own and leaves frame_ and dirty_ alone, so it can be called in the
  // middle of a frame; it does reset the draw call count. A size out of range or a target that
  // cannot be made gives an empty image.
  [[nodiscard]] Image RenderOffscreen(const SceneDraw& scene, glm::ivec2 size) override {
    if (size.x <= 0 || size.y <= 0 || size.x > maxTargetSize_ || size.y > maxTargetSize_) {
      LogWarning("[Render] off-screen size {}x{} is outside 1..{}", size.x, size.y, maxTargetSize_);
      return {};
    }
    Target target;
    if (!target.Make(size, samples_)) return {};
    glBindFramebuffer(GL_FRAMEBUFFER, target.msaaFbo);
    glViewport(0, 0, size.x, size.y);
    // New storage has undefined contents, and a scene whose view does not clear would let them
    // show through.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSceneInto(scene, target);
    target.Resolve();
    Image image = target.Read();
    // Target does not release itself, and the pixels are already in the image.
    target.Free();
    Check("offscreen");
    return image;
  }

  void Present() override {
    if (frame_.size.x == 0) return;
    if (dirty_) {
      frame_.Resolve();
      dirty_ = false;
    }
    const glm::ivec2 out = window_.drawableSize();
    // The back buffer already holds the picture, so there is nothing to copy.
    if (frame_.window) {
      window_.SwapBuffers();
      Check("present");
      return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes are copied pixel for pixel; the linear filter is for a frame whose size differs
    // from the window's, as after a resize.
    glBlitFramebuffer(0, 0, frame_.size.x, frame_.size.y, 0, 0, out.x, out.y, GL_COLOR_BUFFER_BIT,
                      frame_.size == out ? GL_NEAREST : GL_LINEAR);
    window_.SwapBuffers();
    Check("present");
  }

 private:
  // Records one float attribute in the bound vertex array, read from the bound GL_ARRAY_BUFFER.
  // Both have to be bound beforehand, and the pointer argument is really a byte offset into that
  // buffer.
  static void Attribute(GLuint index, int count, std::size_t stride, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, GLsizei(stride),
                          reinterpret_cast<const void*>(offset));
  }

  // GL keeps an error until it is asked for, so the one reported arose somewhere since an earlier
  // check, not necessarily in the named step. Each pair of place and code is logged once, which
  // keeps a fault in every frame from flooding the log.
  bool Check(const char* where) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return true;
    LogWarningOnce(fmt::format("render.gl.{}.{}", where, error),
                   fmt::format("[Render] GL error 0x{:x} in {}", error, where));
    return false;
  }

  // The slots follow the uploads: a texture uses names[0], a mesh its vertex array in names[0] and
  // three buffers in names[1] to names[3].
  void FreeReleased() {
    for (const GpuNames& n : TakeReleasedGpuNames(serial_)) {
      if (n.kind == GpuKind::texture) {
        glDeleteTextures(1, &n.names[0]);
      } else if (n.kind == GpuKind::mesh) {
        glDeleteVertexArrays(1, &n.names[0]);
        glDeleteBuffers(3, &n.names[1]);
      }
    }
  }

  // Returns the GL name for a texture and uploads the pixels when this device has not seen it or
  // its version has changed. An upload binds the texture to the active unit, so callers select
  // unit 0 first; otherwise the shadow map on unit 1 could be replaced.
  GLuint TextureName(const Texture* texture) {
    if (texture == nullptr || texture->image().empty()) return whiteTexture_;
    GpuHandle& gpu = texture->gpu;
    if (gpu.device == serial_ && gpu.version == texture->version()) return gpu.names[0];
    // A new version on the same device keeps its name and only replaces the contents.
    if (gpu.device != serial_) {
      glGenTextures(1, &gpu.names[0]);
      gpu.device = serial_;
    }
    gpu.version = texture->version();
    const TextureOptions& o = texture->options();
    glBindTexture(GL_TEXTURE_2D, gpu.names[0]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->image().data());
    const GLint wrap = o.wrap == TextureWrap::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const bool linear = o.filter == TextureFilter::linear;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    if (o.mipmaps) {
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    } else {
      // Set explicitly because the default filter needs mipmaps, which this texture does not have.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    }
    texture->Uploaded();
    return gpu.names[0];
  }

  // Binds the mesh's vertex array, uploading it first if needed; returns its index count.
  GLsizei BindMesh(const Mesh& mesh) {
    GpuHandle& gpu = mesh.gpu;
    const MeshData& d = mesh.data();
    // Geometry is sent once per device. Unlike textures no version is compared, so data changed
    // after the first draw is not sent again. The slots hold the vertex array, the vertices, the
    // indices and the outline normals, in that order.
    if (gpu.device != serial_) {
      glGenVertexArrays(1, &gpu.names[0]);
      glGenBuffers(3, &gpu.names[1]);
      gpu.device = serial_;
      glBindVertexArray(gpu.names[0]);
      glBindBuffer(GL_ARRAY_BUFFER, gpu.names[1]);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(Vertex)),
                   d.vertices.data(), GL_STATIC_DRAW);
      Attribute(0, 3, sizeof(Vertex), offsetof(Vertex, position));
      Attribute(1, 3, sizeof(Vertex), offsetof(Vertex, normal));
      Attribute(2, 2, sizeof(Vertex), offsetof(Vertex, uv));
      glBindBuffer(GL_ARRAY_BUFFER, gpu.names[3]);
      std::vector<glm::vec3> outline = d.outlineNormals;
      // Attribute 3 needs one entry per vertex. When the outline normals do not match in number,
      // the shading normals take their place.
      if (outline.size() != d.vertices.size()) {
        outline.clear();
        for (const Vertex& v : d.vertices) outline.push_back(v.normal);
      }
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(outline.size() * sizeof(glm::vec3)), outline.data(),
                   GL_STATIC_DRAW);
      Attribute(3, 3, sizeof(glm::vec3), 0);
      // The bound vertex array remembers this index buffer, so binding the array alone is enough
      // on later draws.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.names[2]);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(std::uint32_t)),
                   d.indices.data(), GL_STATIC_DRAW);
      mesh.Uploaded();
    } else {
      glBindVertexArray(gpu.names[0]);
    }
    return GLsizei(mesh.indexCount());
  }

  // Sends one run of quads and draws it in a single call. The caller has already set the program,
  // texture and blending. Replacing the whole buffer each time lets the driver hand out new
  // storage instead of waiting for an earlier draw to finish.
  void DrawQuadStream(GLuint vao, const void* vertices, std::size_t bytes, std::size_t quads) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STREAM_DRAW);
    // The index pattern is the same for all quads, so it is rebuilt only when a run is longer than
    // any before, and for at least 1024 quads. Quad 1 gets 4 5 6 and 4 6 7. Both vertex arrays
    // refer to this buffer and see the longer version.
    if (quadIndexCount_ < quads) {
      std::vector<std::uint32_t> indices;
      quadIndexCount_ = std::max<std::size_t>(quads, 1024);
      for (std::uint32_t q = 0; q < quadIndexCount_; ++q) {
        const std::uint32_t v = q * 4;
        indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }

  // The light's view and projection: an orthographic box around the part of the view frustum
  // within the shadow distance, snapped to whole shadow-map texels so shadows do not shimmer
  // as the camera moves.
  static glm::mat4 LightViewProj(const ViewSetup& view, const Environment& env) {
    const float farShadow = std::min(view.farClip, env.shadowDistance);
    const glm::mat4 inverse = glm::inverse(view.view);
    // Half the view's height at a depth of 1. For 60 degrees it is 0.577, so at depth 10 the
    // corners lie 5.77 above and below the axis. View space looks along -z, hence the negative
    // depth in the corner.
    const float tanHalf = std::tan(glm::radians(view.fieldOfView) * 0.5f);
    glm::vec3 corners[8];
    int i = 0;
    for (float depth : {view.nearClip, farShadow})
      for (float sy : {-1.0f, 1.0f})
        for (float sx : {-1.0f, 1.0f}) {
          const glm::vec3 local(sx * tanHalf * view.aspect * depth, sy * tanHalf * depth, -depth);
          corners[i++] = glm::vec3(inverse * glm::vec4(local, 1.0f));
        }
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : corners) centre += c / 8.0f;
    float radius = 0.0f;
    // A sphere around the corners, not a tight box: its size does not change when the camera
    // turns, so a texel keeps covering the same area.
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounding up to quarter metres hides small float differences that would change the scale from
    // frame to frame; 20.1 becomes 20.25.
    radius = std::ceil(radius * 4.0f) / 4.0f;

    const glm::vec3 dir = glm::normalize(env.lightDirection);
    // lookAt needs an up vector that is not parallel to the view, so a nearly vertical light uses
    // z.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    constexpr float kBehind = 60.0f;  // casters up to this far behind the box still count
    // The eye stands radius + 60 in front of the centre, towards the light. The far plane at 2 *
    // radius + 60 then ends exactly one radius beyond the centre, so the depth range covers the
    // whole sphere.
    glm::mat4 lightView = glm::lookAt(centre - dir * (radius + kBehind), centre, up);
    const glm::mat4 projection =
        glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + kBehind);
    // Snap the origin to the texel grid.
    const glm::vec4 origin = projection * lightView * glm::vec4(0, 0, 0, 1);
    // Clip space from -1 to 1 spans 1024 texels, so one unit is 512 of them. An origin at 0.3 lies
    // at texel 153.6 and is moved to 154, a shift of 0.4 / 512 added to every point.
    const float texels = float(kShadowSize) * 0.5f;
    const glm::vec2 snapped = glm::round(glm::vec2(origin) * texels) / texels;
    glm::mat4 snap(1.0f);
    snap[3] = glm::vec4(snapped - glm::vec2(origin), 0.0f, 1.0f);
    return snap * projection * lightView;
  }

  void SetMeshMatrices(Program& p, const glm::mat4& model) {
    p.Set("uModel", model);
    // The inverse transpose keeps normals perpendicular to their surface when the model is scaled
    // unevenly.
    p.Set("uNormalMatrix", glm::mat3(glm::inverseTranspose(model)));
  }

  void SetMaterialTexture(Program& p, const Material& m) {
    p.Set("uUvTransform", glm::vec4(m.textureOffset, m.textureScale));
    // Unit 0 is selected before TextureName runs, since an upload binds to the active unit.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureName(m.texture.get()));
    p.Set("uTexture", 0);
  }

  // Makes the program current and sets what the passes have in common. Uniforms keep their values
  // between draws, so the extrusion and normal offset are put back to zero here; a pass that wants
  // them sets its own after this call.
  void SetCommon(Program& p, const SceneDraw& s, const glm::mat4& viewProj) {
    p.Use();
    p.Set("uViewProj", viewProj);
    p.Set("uEye", s.view.eye);
    p.Set("uEyePosition", s.view.eye);
    p.Set("uFogColor", s.environment.fogColor);
    p.Set("uFogRange", glm::vec2(s.environment.fogStart, s.environment.fogEnd));
    p.Set("uExtrude", 0.0f);
    p.Set("uNormalOffset", 0.0f);
  }

  // Draws one view of the scene into the target. The solid passes come first because they write
  // the depth that the silhouettes and translucent items are tested against. The culling results
  // sit in arrays parallel to scene.meshes, filled before the first pass and read by all of them.
  void DrawSceneInto(const SceneDraw& scene, const Target& target) {
    drawCalls_ = 0;
    const Environment& env = scene.environment;
    const glm::mat4 viewProj = scene.view.projection * scene.view.view;
    const glm::vec3 toLight = -glm::normalize(env.lightDirection);
    const glm::vec3 lightColour = env.lightColor * env.lightIntensity;

    // Only see-through, unlit and grayscale looks can be translucent. The lit looks stay in the
    // solid pass whatever their alpha, which is replaced by 1 there.
    auto isTranslucent = [](const MeshDraw& d) {
      return d.material.look == Look::seeThrough ||
             (d.material.color.a < 0.999f &&
              (d.material.look == Look::unlit || d.material.look == Look::grayscale));
    };

    // Shadow map.
    glm::mat4 lightViewProj(1.0f);
    const bool shadows = env.shadows && env.shadowStrength > 0.0f;
    if (shadows) lightViewProj = LightViewProj(scene.view, env);

    // What each view can see: meshes outside it are not drawn into it.
    const Frustum viewVolume(viewProj), lightVolume(lightViewProj);
    inView_.assign(scene.meshes.size(), false);
    inLight_.assign(scene.meshes.size(), false);
    viewMesh_.assign(scene.meshes.size(), nullptr);
    lightMesh_.assign(scene.meshes.size(), nullptr);
    // Pixels per metre: at a metre's depth on the target, and anywhere in the shadow map.
    const float viewPixels = scene.view.projection[1][1] * 0.5f * float(target.size.y);
    // The first row of an orthographic matrix has length 1 / radius of its box. With a radius of
    // 20.25 that makes 512 / 20.25, about 25 texels per metre at any depth.
    const float lightPixels =
        glm::length(glm::vec3(lightViewProj[0][0], lightViewProj[1][0], lightViewProj[2][0])) *
        0.5f * float(kShadowSize);
    for (std::size_t i = 0; i < scene.meshes.size(); ++i) {
      const MeshDraw& d = scene.meshes[i];
      if (!d.mesh) continue;
      glm::vec3 centre;
      float radius;
      WorldSphere(d, centre, radius);
      inView_[i] = viewVolume.Touches(centre, radius);
      inLight_[i] = shadows && lightVolume.Touches(centre, radius);
      const float depth = glm::dot(centre - scene.view.eye, scene.view.forward);
      // When the camera is inside the sphere, or the sphere is beside or behind it, the quotient
      // would be huge or negative, so the full mesh is kept.
      viewMesh_[i] = depth > radius ? &ForSize(*d.mesh, radius * viewPixels / depth) : d.mesh.get();
      lightMesh_[i] = &ForSize(*d.mesh, radius * lightPixels);
    }
    auto viewMesh = [&](const MeshDraw& d) -> const Mesh& {
      // The index comes from the address, so d has to be a reference into scene.meshes; a copy
      // would read outside the arrays.
      return *viewMesh_[std::size_t(&d - scene.meshes.data())];
    };
    auto seen = [&](const MeshDraw& d) { return inView_[std::size_t(&d - scene.meshes.data())]; };
    // Solid meshes near to far, so that the depth test spares shading hidden pixels.
    std::vector<std::pair<float, std::size_t>> nearFirst;
    for (std::size_t i = 0; i < scene.meshes.size(); ++i)
      if (inView_[i])
        nearFirst.emplace_back(
            glm::dot(glm::vec3(scene.meshes[i].model[3]) - scene.view.eye, scene.view.forward), i);
    std::stable_sort(nearFirst.begin(), nearFirst.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    if (shadows) {
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      glViewport(0, 0, kShadowSize, kShadowSize);
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      // Both sides of a surface cast, so open meshes and those facing away from the light leave no
      // gaps.
      glDisable(GL_CULL_FACE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pushes the stored depths away from the light, more so on steep surfaces, so that a surface
      // does not shade itself.
      glPolygonOffset(1.5f, 3.0f);
      SetCommon(depth_, scene, lightViewProj);
      for (const MeshDraw& d : scene.meshes) {
        // See-through, unlit and grayscale meshes cast no shadow, even when castShadows is set.
        if (!d.mesh || !inLight_[std::size_t(&d - scene.meshes.data())] ||
            !d.material.castShadows || isTranslucent(d) || d.material.look == Look::unlit ||
            d.material.look == Look::grayscale)
          continue;
        SetMeshMatrices(depth_, d.model);
        // BindMesh is evaluated as an argument, so the vertex array is bound before the draw
        // starts.
        glDrawElements(GL_TRIANGLES,
                       BindMesh(*lightMesh_[std::size_t(&d - scene.meshes.data())]),
                       GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, target.msaaFbo);
    glViewport(0, 0, target.size.x, target.size.y);
    const glm::vec4 c = scene.view.clearColor;
    glClearColor(c.r, c.g, c.b, 1.0f);
    // glClear obeys the depth mask, and Draw2D leaves it off; without this line the old depths
    // would stay.
    glDepthMask(GL_TRUE);
    // Depth is cleared for every scene, so a later camera draws over an earlier one; colour only
    // goes when the view asks for it.
    glClear(GL_DEPTH_BUFFER_BIT | (scene.view.clear ? GL_COLOR_BUFFER_BIT : 0));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // Solid meshes: lit looks, then unlit looks.
    const float texel = 1.0f / float(kShadowSize);
    SetCommon(lit_, scene, viewProj);
    lit_.Set("uLightViewProj", lightViewProj);
    lit_.Set("uLightDir", toLight);
    lit_.Set("uLightColor", lightColour);
    lit_.Set("uSky", env.skyAmbient);
    lit_.Set("uGround", env.groundAmbient);
    lit_.Set("uShadowStrength", shadows ? env.shadowStrength : 0.0f);
    lit_.Set("uShadowTexel", glm::vec2(texel));
    lit_.Set("uShadowMap", 1);
    // The map sits on unit 1 while materials use unit 0. It is bound only after the shadow pass
    // has finished writing to it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    // Pushing the lookup out along the normal by about a texel's footprint keeps acne off
    // surfaces that face away from the light.
    lit_.Set("uNormalOffset", shadows ? 2.0f * env.shadowDistance * texel : 0.0f);
    for (const auto& [depth, index] : nearFirst) {
      const MeshDraw& d = scene.meshes[index];
      const Look look = d.material.look;
      if (!d.mesh || !seen(d) || isTranslucent(d) ||
          (look != Look::lit && look != Look::simple && look != Look::outline))
        continue;
      // 0 for the lit look, 1 for the simple and outline looks.
      lit_.Set("uToon", look == Look::lit ? 0.0f : 1.0f);
      lit_.Set("uColor", glm::vec4(glm::vec3(d.material.color), 1.0f));
      SetMaterialTexture(lit_, d.material);
      SetMeshMatrices(lit_, d.model);
      glDrawElements(GL_TRIANGLES, BindMesh(viewMesh(d)), GL_UNSIGNED_INT, nullptr);
      ++drawCalls_;
    }
    SetCommon(unlit_, scene, viewProj);
    // Solid unlit meshes go in scene order; the depth test settles which is in front.
    for (const MeshDraw& d : scene.meshes) {
      const Look look = d.material.look;
      if (!d.mesh || !seen(d) || isTranslucent(d) ||
          (look != Look::unlit && look != Look::grayscale))
        continue;
      unlit_.Set("uGray", look == Look::grayscale ? d.material.effectAmount : 0.0f);
      unlit_.Set("uColor", d.material.color);
      SetMaterialTexture(unlit_, d.material);
      SetMeshMatrices(unlit_, d.model);
      glDrawElements(GL_TRIANGLES, BindMesh(viewMesh(d)), GL_UNSIGNED_INT, nullptr);
      ++drawCalls_;
    }

    // Outline hulls: the back faces of a slightly fattened copy.
    SetCommon(outline_, scene, viewProj);
    // With front faces culled, the hull's far side lies behind the mesh itself and is hidden by
    // it. Only the rim that sticks out past the silhouette remains visible.
    glCullFace(GL_FRONT);
    for (const MeshDraw& d : scene.meshes) {
      if (!d.mesh || !seen(d) || d.material.look != Look::outline ||
          d.material.outlineWidth <= 0.0f)
        continue;
      outline_.Set("uExtrude", d.material.outlineWidth);
      outline_.Set("uColor", d.material.outlineColor);
      SetMeshMatrices(outline_, d.model);
      glDrawElements(GL_TRIANGLES, BindMesh(viewMesh(d)), GL_UNSIGNED_INT, nullptr);
      ++drawCalls_;
    }
    glCullFace(GL_BACK);

    // See-through meshes where something solid hides them: a dithered silhouette.
    SetCommon(seeThrough_, scene, viewProj);
    seeThrough_.Set("uLightDir", toLight);
    seeThrough_.Set("uOccluded", 1.0f);
    glDepthMask(GL_FALSE);
    // Reversed depth test: a pixel passes only where something nearer has already been drawn.
    // Depth writes are off so that the silhouettes do not disturb the stored depths.
    glDepthFunc(GL_GREATER);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const MeshDraw& d : scene.meshes) {
      if (!d.mesh || !seen(d) || d.material.look != Look::seeThrough) continue;
      seeThrough_.Set("uColor", d.material.color);
      SetMaterialTexture(seeThrough_, d.material);
      SetMeshMatrices(seeThrough_, d.model);
      glDrawElements(GL_TRIANGLES, BindMesh(*d.mesh), GL_UNSIGNED_INT, nullptr);
      ++drawCalls_;
    }
    // Back to the usual test for the translucent items, which solid meshes must hide. Depth writes
    // stay off, so these items do not hide one another.
    glDepthFunc(GL_LEQUAL);

    // Everything translucent, far to near.
    std::vector<Translucent> translucent;
    auto depthOf = [&](glm::vec3 p) { return glm::dot(p - scene.view.eye, scene.view.forward); };
    for (const MeshDraw& d : scene.meshes)
      if (d.mesh && seen(d) && isTranslucent(d)) {
        const glm::vec3 centre = (d.mesh->data().boundsMin + d.mesh->data().boundsMax) * 0.5f;
        translucent.push_back({depthOf(glm::vec3(d.model * glm::vec4(centre, 1.0f))), &d, nullptr});
      }
    // Quads join without a culling test, unlike the meshes above.
    for (const WorldQuad& q : scene.quads) translucent.push_back({depthOf(q.centre), nullptr, &q});
    // Blending depends on order, so the farthest item is painted first. The stable sort keeps
    // equal depths in list order, meshes before quads, which avoids flicker between frames.
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const Translucent& a, const Translucent& b) { return a.depth > b.depth; });
    DrawTranslucent(scene, viewProj, translucent, toLight);

    // Later clears need depth writes on, and blending and culling are switched off for whatever is
    // drawn next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    // Unbound, so the next shadow pass never renders into a texture that is also bound for
    // sampling.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    Check("scene");
  }

  // Walks the sorted list from far to near, drawing each mesh alone and neighbouring quads in
  // runs. The caller has enabled blending and the depth test and turned depth writes off.
  void DrawTranslucent(const SceneDraw& scene, const glm::mat4& viewProj,
                       const std::vector<Translucent>& items, glm::vec3 toLight) {
    std::vector<QuadVertex3D> vertices;
    std::size_t i = 0;
    while (i < items.size()) {
      if (items[i].mesh != nullptr) {
        const MeshDraw& d = *items[i].mesh;
        // A run of quads before this mesh switched culling off. For the same reason the blend
        // function and the common uniforms are set again for each item.
        glEnable(GL_CULL_FACE);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (d.material.look == Look::seeThrough) {
          SetCommon(seeThrough_, scene, viewProj);
          seeThrough_.Set("uLightDir", toLight);
          seeThrough_.Set("uOccluded", 0.0f);
          seeThrough_.Set("uAlpha", d.material.seeThroughAlpha);
          seeThrough_.Set("uColor", d.material.color);
          SetMaterialTexture(seeThrough_, d.material);
          SetMeshMatrices(seeThrough_, d.model);
        } else {
          SetCommon(unlit_, scene, viewProj);
          unlit_.Set("uGray", d.material.look == Look::grayscale ? d.material.effectAmount : 0.0f);
          unlit_.Set("uColor", d.material.color);
          SetMaterialTexture(unlit_, d.material);
          SetMeshMatrices(unlit_, d.model);
        }
        glDrawElements(GL_TRIANGLES, BindMesh(*d.mesh), GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
        ++i;
        continue;
      }
      // A run of quads sharing a texture and blend mode.
      const WorldQuad& first = *items[i].quad;
      vertices.clear();
      std::size_t count = 0;
      // The run ends at a mesh, another texture or another blend mode. Items are not moved to make
      // longer runs, because that would break the depth order.
      for (; i < items.size() && items[i].quad != nullptr &&
             items[i].quad->texture == first.texture && items[i].quad->additive == first.additive;
           ++i, ++count) {
        const WorldQuad& q = *items[i].quad;
        // right and up are half extents: the corners go around from lower left, and the quad is
        // twice as wide as right is long. uv.xy belongs to the first corner and uv.zw to the
        // opposite one.
        const glm::vec3 p[4] = {q.centre - q.right - q.up, q.centre + q.right - q.up,
                                q.centre + q.right + q.up, q.centre - q.right + q.up};
        const glm::vec2 uv[4] = {
            {q.uv.x, q.uv.y}, {q.uv.z, q.uv.y}, {q.uv.z, q.uv.w}, {q.uv.x, q.uv.w}};
        for (int k = 0; k < 4; ++k) vertices.push_back({p[k], uv[k], q.color, q.grayscale});
      }
      // Quads are visible from both sides.
      glDisable(GL_CULL_FACE);
      if (first.additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      SetCommon(quad3D_, scene, viewProj);
      quad3D_.Set("uTexture", 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, TextureName(first.texture.get()));
      DrawQuadStream(quad3DVao_, vertices.data(), vertices.size() * sizeof(QuadVertex3D), count);
    }
  }

  Window& window_;
  GlOptions options_;
  std::uint64_t serial_;
  int samples_ = 0;
  GLint maxTargetSize_ = 4096;
  bool windowDepth_ = false;  // the window has a depth buffer the frame can use
  Target frame_;
  // Set by whatever draws into frame_, and cleared by the resolve in CaptureFrame or Present.
  bool dirty_ = false;
  int drawCalls_ = 0;
  Program lit_, unlit_, seeThrough_, outline_, depth_, quad3D_, quad2D_;
  GLuint whiteTexture_ = 0, shadowMap_ = 0, shadowFbo_ = 0;
  GLuint quadVbo_ = 0, quadIbo_ = 0, quad3DVao_ = 0, quad2DVao_ = 0;
  // Number of quads the index buffer covers; it only grows.
  std::size_t quadIndexCount_ = 0;
  std::vector<bool> inView_, inLight_;  // per mesh of the scene being drawn
  std::vector<const Mesh*> viewMesh_, lightMesh_;  // what to draw it with in each view
};

}  // namespace

// The window's GL context has to be current, since Init calls GL at once. On failure the caller
// gets null and the unfinished device is destroyed here.
std::unique_ptr<RenderDevice> MakeGlRenderDevice(Window& window, const GlOptions& options) {
  auto device = std::make_unique<GlRenderDevice>(window, options);
  if (!device->Init()) {
    LogError("[Render] the GL back end could not start");
    return nullptr;
  }
  return device;
}

}  // namespace hop

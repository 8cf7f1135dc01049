/*
 * Turns live components into per-camera draw lists and hands them to one Graphics object. Render
 * sorts the cameras and calls BuildScene for each; the off-screen path uses the same BuildScene,
 * so both see the same content. BuildScene works out the camera's axes once, and the sprite, text
 * and particle helpers use them to append quads to one shared list. The graphics_ pointer is set
 * from construction on, and attaching or detaching a window swaps the whole object. An open-frame
 * flag pairs BeginFrame with Present.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Window.h"

namespace hop {

HOP_SYSTEM(RenderSystem, RenderSystem::kRenderOrder)

namespace {

struct CameraAxes {
  vec3 eye, forward, right, up;
};

// Right and up of a flat quad, turned so that the picture never reads mirrored to the
// camera (the quad is seen from whichever side the camera is on).
void Unmirror(vec3 centre, const CameraAxes& cam, vec3& right, vec3 up) {
  // Right × up is the side the picture faces. With right +x and up +y it faces +z; a camera 5 m
  // away on the -z side gives -5, so right flips. Up is left alone, which keeps the picture
  // upright.
  if (glm::dot(glm::cross(right, up), cam.eye - centre) < 0.0f) right = -right;
}

// Gives directions only; callers multiply in the half extents.
void FacingAxes(SpriteFacing facing, const Transform& t, vec3 centre, const CameraAxes& cam,
                vec3& right, vec3& up) {
  switch (facing) {
    case SpriteFacing::object:
      right = t.right();
      up = t.up();
      Unmirror(centre, cam, right, up);
      return;
    case SpriteFacing::camera:
      right = cam.right;
      up = cam.up;
      return;
    case SpriteFacing::cameraUpright: {
      up = vec3(0.0f, 1.0f, 0.0f);
      const vec3 side = glm::cross(cam.forward, up);
      // Looking straight up or down makes forward parallel to up, so the cross product is near
      // zero and cannot be normalized. The camera's own right stands in.
      right = glm::length(side) > 1e-4f ? glm::normalize(side) : cam.right;
      return;
    }
  }
}

void AddSprite(SpriteRenderer& s, const CameraAxes& cam, std::vector<WorldQuad>& out) {
  const Transform& t = s.transform();
  WorldQuad q;
  q.centre = t.position();
  const vec3 scale = t.lossyScale();
  vec3 right, up;
  FacingAxes(s.facing, t, q.centre, cam, right, up);
  // Half extents, as WorldQuad expects: size 2 at scale 3 gives 3. The absolute value stops a
  // negative scale from mirroring the picture; flipX and flipY do that instead.
  q.right = right * (s.size.x * std::abs(scale.x) * 0.5f);
  q.up = up * (s.size.y * std::abs(scale.y) * 0.5f);
  // A flip swaps the two ends of its axis: flipX makes u run from 1 to 0 across the same corners.
  q.uv = {s.flipX ? 1.0f : 0.0f, s.flipY ? 1.0f : 0.0f, s.flipX ? 0.0f : 1.0f,
          s.flipY ? 0.0f : 1.0f};
  q.color = s.color;
  q.texture = s.texture();
  q.grayscale = s.grayscale;
  q.additive = s.additive;
  out.push_back(std::move(q));
}

void AddText(TextMesh& m, Graphics& graphics, const CameraAxes& cam, std::vector<WorldQuad>& out) {
  if (m.text.empty()) return;
  TextureRef picture = graphics.TextTexture(m.text, m.Style());
  // A quad without a texture is drawn as plain colour, so a failed text must be dropped here or it
  // would show as a solid block.
  if (!picture) return;
  const Transform& t = m.transform();
  const vec3 scale = t.lossyScale();
  const float metres = m.metresPerPixel();
  const float halfWidth = float(picture->width()) * metres * std::abs(scale.x) * 0.5f;
  const float halfHeight = float(picture->height()) * metres * std::abs(scale.y) * 0.5f;
  vec3 right, up;
  FacingAxes(m.facing, t, t.position(), cam, right, up);
  // Relies on anchors being numbered row by row, three to a row, from the upper left. Number 2
  // (upper right) gives column -1 and row -1, moving the centre half a width left and half a
  // height down, so the anchor point lands on that corner.
  const int a = int(m.anchor);
  const float column = float(1 - a % 3);  // left anchor: the text lies to the right
  const float row = float(a / 3 - 1);     // upper anchor: the text hangs below
  WorldQuad q;
  q.centre = t.position() + right * (halfWidth * column) + up * (halfHeight * row);
  q.right = right * halfWidth;
  q.up = up * halfHeight;
  q.color = m.color;
  q.texture = std::move(picture);
  out.push_back(std::move(q));
}

void AddParticles(ParticleSystem& system, const CameraAxes& cam, std::vector<WorldQuad>& out) {
  const ParticleSettings& s = system.settings();
  const auto& particles = system.emitter().particles();
  if (particles.empty()) return;
  const Transform& t = system.transform();
  const mat4 toWorld = t.LocalToWorld();
  const TextureRef texture = system.texturePicture();
  // Flat particles lie in the object's right/forward plane, like marks on the ground.
  const vec3 planeRight = t.right(), planeUp = t.forward();
  for (const Particle& p : particles) {
    WorldQuad q;
    // Local particles go through the emitter's current matrix and so follow it; world-space ones
    // stay where they are. The particle's size does not take the transform's scale.
    q.centre = s.worldSpace ? p.position : vec3(toWorld * vec4(p.position, 1.0f));
    const float half = ParticleEmitter::SizeOf(p, s) * 0.5f;
    const float angle = glm::radians(p.rotation);
    const float c = std::cos(angle), sn = std::sin(angle);
    const vec3 r0 = s.facing == ParticleFacing::flat ? planeRight : cam.right;
    const vec3 u0 = s.facing == ParticleFacing::flat ? planeUp : cam.up;
    // Turns both axes by the same angle within their plane: at 90 degrees right becomes u0 and up
    // becomes -r0.
    vec3 right = r0 * c + u0 * sn;
    const vec3 up = -r0 * sn + u0 * c;
    // Fakes a spin by narrowing the width to between 0.2 and 1 of its full value. The lifetime
    // term shifts the phase, so particles with different lifetimes do not flutter in step.
    if (s.tumble) right *= 0.2f + 0.8f * std::abs(std::cos(angle * 1.7f + p.lifetime * 7.0f));
    q.right = right * half;
    q.up = up * half;
    q.color = ParticleEmitter::ColorOf(p, s);
    q.texture = texture;
    q.additive = s.additive;
    out.push_back(std::move(q));
  }
}

}  // namespace

RenderSystem::RenderSystem() : graphics_(std::make_unique<Graphics>(MakeNullRenderDevice())) {}

RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Get() {
  return Engine::Exists() ? Engine::Get().System<RenderSystem>() : nullptr;
}

// The new device is made before anything is replaced, so a failure leaves the current graphics and
// window as they were.
bool RenderSystem::AttachWindow(Window& window, const GlOptions& options) {
  auto device = MakeGlRenderDevice(window, options);
  if (!device) return false;
  graphics_ = std::make_unique<Graphics>(std::move(device));
  window_ = &window;
  // A frame opened on the old Graphics means nothing to the new one; Present does nothing until
  // the next BeginFrame.
  frameOpen_ = false;
  return true;
}

// Call this while the window still exists: replacing graphics_ destroys the back end built on its
// context.
void RenderSystem::DetachWindow() {
  graphics_ = std::make_unique<Graphics>(MakeNullRenderDevice());
  window_ = nullptr;
  frameOpen_ = false;
}

glm::ivec2 RenderSystem::screenSize() const {
  return window_ ? window_->drawableSize() : headlessSize_;
}

void RenderSystem::BeginFrame() {
  if (frameOpen_) Present();
  // The size is read anew each frame, so a resized window takes effect at the next frame.
  graphics_->BeginFrame(screenSize());
  frameOpen_ = true;
}

void RenderSystem::Present() {
  if (!frameOpen_) return;
  graphics_->EndFrame();
  frameOpen_ = false;
}

void RenderSystem::Animate(float dt) {
  for (ParticleSystem* p : Engine::Get().FindObjectsOfType<ParticleSystem>())
    if (p->isActiveAndEnabled()) p->Simulate(dt);
}

void RenderSystem::Render() {
  // Skips building lists that the null back end would ignore.
  if (!graphics_->drawsPixels()) return;
  std::vector<Camera*> cameras;
  for (Camera* c : Engine::Get().FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) cameras.push_back(c);
  if (cameras.empty()) {
    LogWarningOnce("render.no-camera", "[Render] the scene has no enabled camera: nothing drawn");
    return;
  }
  // Lower depth is drawn first, so higher depth ends up on top. The stable sort keeps cameras of
  // equal depth in the order they were found.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  const glm::ivec2 size = screenSize();
  // The lower bound of 1 avoids dividing by a zero height; 540×960 gives 0.5625.
  const float aspect = float(size.x) / float(std::max(size.y, 1));
  for (Camera* c : cameras) graphics_->DrawScene(BuildScene(*c, aspect));
}

Image RenderSystem::CaptureScreen() {
  return graphics_->Capture();
}

bool RenderSystem::CaptureScreenshot(const std::filesystem::path& file) {
  const Image picture = CaptureScreen();
  if (picture.empty()) {
    LogWarning("[Render] no screenshot {}: nothing is drawn in a headless run", file.string());
    return false;
  }
  return WritePng(file, picture, false);
}

Image RenderSystem::RenderCameraToImage(Camera& camera, glm::ivec2 size) {
  if (size.x <= 0 || size.y <= 0) return {};
  return graphics_->RenderOffscreen(BuildScene(camera, float(size.x) / float(size.y)), size);
}

// The camera's own enabled state is not checked here, so a disabled camera can still be rendered
// off-screen.
SceneDraw RenderSystem::BuildScene(Camera& camera, float aspect) {
  SceneDraw scene;
  const Transform& ct = camera.transform();
  CameraAxes cam;
  cam.eye = ct.position();
  cam.forward = ct.forward();
  cam.up = ct.up();
  // Forward (0, 0, -1) and up (0, 1, 0) give right (1, 0, 0), the viewer's right.
  cam.right = glm::normalize(glm::cross(cam.forward, cam.up));

  ViewSetup& v = scene.view;
  v.view = camera.ViewMatrix();
  v.projection = camera.ProjectionMatrix(aspect);
  v.eye = cam.eye;
  v.forward = cam.forward;
  v.nearClip = camera.nearClipPlane;
  v.farClip = camera.farClipPlane;
  v.fieldOfView = camera.fieldOfView;
  v.aspect = aspect;
  v.clear = camera.clearFlags == CameraClear::solidColor;
  v.clearColor = camera.backgroundColor;

  Engine& engine = Engine::Get();
  // The first active light found sets the whole environment; with none, the Environment defaults
  // stay.
  for (Light* light : engine.FindObjectsOfType<Light>())
    if (light->isActiveAndEnabled()) {
      scene.environment = light->ToEnvironment();
      break;
    }
  auto drawn = [&](Component& c) {
    return c.isActiveAndEnabled() && camera.DrawsLayer(c.gameObject().layer);
  };
  for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
    if (!drawn(*r)) continue;
    // A renderer without a mesh is skipped. The material is copied into the draw, so the list
    // keeps the values of this moment.
    if (MeshRef mesh = r->meshData())
      scene.meshes.push_back({std::move(mesh), r->transform().LocalToWorld(), *r->material()});
  }
  for (SpriteRenderer* s : engine.FindObjectsOfType<SpriteRenderer>())
    if (drawn(*s)) AddSprite(*s, cam, scene.quads);
  for (TextMesh* m : engine.FindObjectsOfType<TextMesh>())
    if (drawn(*m)) AddText(*m, *graphics_, cam, scene.quads);
  for (ParticleSystem* p : engine.FindObjectsOfType<ParticleSystem>())
    if (drawn(*p)) AddParticles(*p, cam, scene.quads);
  return scene;
}

}  // namespace hop

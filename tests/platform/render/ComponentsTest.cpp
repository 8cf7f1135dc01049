/*
 * Loads one JSON scene into a headless engine and checks what the render components make of it.
 * Fields must arrive as written, and the draw list built for a camera must hold the visible
 * meshes, sprites and particles. Further tests cover conversion between screen and world, particle
 * playback across activation, empty results from captures without a display, and refusal of a bad
 * material.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace hop {
namespace {

// The main camera stands at z = 10 and is turned 180 degrees to look toward -z. Its mask of -3 has
// every bit set except bit 1, which hides layer 1 and nothing else.
constexpr const char* kScene = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 2, 10], "rotation": [0, 180, 0],
   "components": [{"type": "Camera", "fieldOfView": 50, "cullingMask": -3}]},
  {"name": "Other cam", "components": [{"type": "Camera", "depth": -1}]},
  {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "intensity": 2}]},
  {"name": "Crate", "components": [{"type": "MeshRenderer", "mesh": "wedge", "size": [1, 2, 3],
     "material": {"look": "outline", "color": [1, 0, 0, 1], "outlineWidth": 0.05}}]},
  {"name": "Hidden", "components": [{"type": "MeshRenderer", "enabled": false}]},
  {"name": "Other layer", "layer": 1, "components": [{"type": "MeshRenderer"}]},
  {"name": "Sign", "components": [{"type": "SpriteRenderer", "sprite": "star", "size": [2, 1]}]},
  {"name": "Title", "components": [{"type": "TextMesh", "text": "Olá"}]},
  {"name": "Puff", "components": [{"type": "ParticleSystem", "burstCount": 7, "lifetime": [1, 1],
     "duration": 0.2}]}
]})";

class Scene : public testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a half-loaded
  // scene.
  void SetUp() override { ASSERT_TRUE(engine.LoadSceneJson(kScene)) << engine.lastError(); }
  // The results are dereferenced unchecked, so the name and the component type must both exist in
  // the scene.
  template <class T>
  T& On(const char* name) {
    return *engine.Find(name)->GetComponent<T>();
  }
  Engine engine;
  // Taken from engine, so it has to be declared after it.
  RenderSystem& render = *engine.System<RenderSystem>();
};

TEST_F(Scene, FieldsLoadAndTheDrawListHoldsWhatTheMainCameraSees) {
  Camera* main = Camera::main();
  ASSERT_EQ(main, &On<Camera>("Cam"));
  EXPECT_FLOAT_EQ(main->fieldOfView, 50.0f);
  const Material& crate = *On<MeshRenderer>("Crate").material();
  EXPECT_EQ(crate.look, Look::outline);
  EXPECT_FLOAT_EQ(crate.outlineWidth, 0.05f);

  // The particles are emitted during a frame, so one must run before the draw list can contain
  // them.
  engine.Frame(1.0f / 60);
  const SceneDraw scene = render.BuildScene(*main, 0.5f);
  // The disabled renderer and the one on layer 1 (masked out) are left out.
  ASSERT_EQ(scene.meshes.size(), 1u);
  EXPECT_EQ(scene.meshes[0].material.color, glm::vec4(1, 0, 0, 1));
  // The crate is 3 deep and centred on its origin, so it reaches 1.5 along z.
  EXPECT_NEAR(scene.meshes[0].mesh->data().boundsMax.z, 1.5f, 1e-4f);
  EXPECT_NEAR(scene.view.fieldOfView, 50.0f, 0);
  EXPECT_NEAR(scene.environment.lightIntensity, 2.0f, 0);
  EXPECT_NEAR(scene.environment.lightDirection.y, -1.0f, 1e-4f);  // pitched 90° down
  // Sprite, particles (7) and no text quad: headless has no text pictures.
  EXPECT_EQ(scene.quads.size(), 1u + 7u);

  // Switching a renderer off hides it from the next draw list.
  On<MeshRenderer>("Crate").enabled = false;
  EXPECT_TRUE(render.BuildScene(*main, 0.5f).meshes.empty());
}

TEST_F(Scene, SpritesReadTheRightWayFromEitherSide) {
  engine.Frame(1.0f / 60);
  Camera& cam = On<Camera>("Cam");
  // Gives a zero vector when no star quad was drawn, which fails the comparisons below instead of
  // passing unnoticed.
  auto spriteRight = [&] {
    for (const WorldQuad& q : render.BuildScene(cam, 0.5f).quads)
      if (q.texture && q.texture->name == "star") return q.right;
    return glm::vec3(0);
  };
  // The camera at +z looks toward −z, so the screen's right is +x.
  EXPECT_GT(spriteRight().x, 0.0f);
  EXPECT_NEAR(glm::length(spriteRight()), 1.0f, 1e-4f);  // half of size.x
  // Half a turn would point the sign's own right side to -x and show the picture mirrored, yet the
  // quad must still run toward the screen's right.
  engine.Find("Sign")->transform().SetEulerAngles({0, 180, 0});
  EXPECT_GT(spriteRight().x, 0.0f);
}

TEST_F(Scene, ScreenPointsAndWorldPointsRoundTrip) {
  Camera& cam = On<Camera>("Cam");
  render.SetScreenSize({540, 960});
  // A point straight ahead lands in the middle of the 540 by 960 screen, and z carries its
  // distance from the camera, 10 here.
  const vec3 ahead = cam.WorldToScreenPoint({0, 2, 0});
  EXPECT_NEAR(ahead.x, 270.0f, 1e-2f);
  EXPECT_NEAR(ahead.y, 480.0f, 1e-2f);
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  EXPECT_GT(cam.WorldToScreenPoint({1, 2, 0}).x, 270.0f);  // +x is screen right
  EXPECT_GT(cam.WorldToScreenPoint({0, 3, 0}).y, 480.0f);  // up is up: origin bottom left
  const vec3 world(1.5f, 0.5f, -3.0f);
  // The depth kept in z is what allows the way back, since x and y alone describe a whole ray.
  const vec3 back = cam.ScreenToWorldPoint(cam.WorldToScreenPoint(world));
  EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f);
  const CameraRay ray = cam.ScreenPointToRay({270, 480});
  EXPECT_NEAR(ray.direction.z, -1.0f, 1e-4f);
}

TEST_F(Scene, ParticlesPlayOnActivationAndStopWhenTheObjectIsSwitchedOff) {
  ParticleSystem& puff = On<ParticleSystem>("Puff");
  EXPECT_TRUE(puff.IsPlaying());
  engine.Frame(1.0f / 60);
  EXPECT_EQ(puff.particleCount(), 7);
  engine.RunFrames(90);  // lifetime 1 s: all gone, playing ends, headless too
  EXPECT_FALSE(puff.IsPlaying());
  EXPECT_EQ(puff.particleCount(), 0);

  // A pooled copy: switched on again it plays again; switched off it is cleared.
  puff.gameObject().SetActive(false);
  // Reactivating must restart the burst with 7 new particles, although the first run had already
  // finished.
  puff.gameObject().SetActive(true);
  engine.Frame(1.0f / 60);
  EXPECT_TRUE(puff.IsPlaying());
  EXPECT_EQ(puff.particleCount(), 7);
  puff.gameObject().SetActive(false);
  // No frame runs in between, so switching the object off has to clear the particles at once.
  EXPECT_FALSE(puff.IsPlaying());
  EXPECT_EQ(puff.particleCount(), 0);
}

TEST_F(Scene, HeadlessCaptureIsEmptyAndSaysSoOnce) {
  // Created before the captures, so that the message they log is recorded.
  LogCapture log;
  engine.Frame(1.0f / 60);
  EXPECT_FALSE(render.drawsPixels());
  EXPECT_TRUE(render.CaptureScreen().empty());
  EXPECT_TRUE(render.RenderCameraToImage(On<Camera>("Cam"), {64, 64}).empty());
  EXPECT_FALSE(render.CaptureScreenshot(std::filesystem::temp_directory_path() / "hop-x.png"));
  EXPECT_TRUE(log.Contains("not available"));
}

TEST(SceneFile, BadMaterialsAreRefusedWithTheReason) {
  Engine engine;
  LogCapture log;
  EXPECT_FALSE(engine.LoadSceneJson(
      R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer",
          "material": {"look": "chrome"}}]}]})"));
  // The error has to name the offending field, not just report that loading failed.
  EXPECT_NE(engine.lastError().find("look"), std::string::npos) << engine.lastError();
}

}  // namespace
}  // namespace hop

/*
 * Runs the small visual components frame by frame and reads the state they leave behind:
 * transforms, texture offsets, renderer switches, label text and image grayness. No pixels are
 * compared. The fixture gives each test its own engine with a tagged main camera, Make puts one
 * component on a new object, and the frames have a fixed length, so expected values follow from
 * counting them. A test sets its inputs, runs a frame and then checks, since the effects show once
 * a frame has run.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "world/fx/AnimatedUVs.h"
#include "world/fx/BackGround.h"
#include "world/fx/CameraFacingBillboard.h"
#include "world/fx/FPSShow.h"
#include "world/fx/GrayscaleEffectApplier.h"
#include "world/fx/Lightglow.h"
#include "world/fx/MaterialMove.h"
#include "world/fx/ToggleHUD.h"

namespace hop {
namespace {

// A frame of 0.02 s, so 50 frames make one second.
constexpr float kFrame = 1.0f / 50.0f;

class Effects : public testing::Test {
 protected:
  void SetUp() override {
    // The camera is raised and set back, away from the origin on y and z, so a component that
    // copied the wrong axis would show it.
    camera = &engine.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
    camera->transform().SetPosition({0, 5, 10});
  }
  template <class T>
  T& Make(const char* name, vec3 at = vec3(0)) {
    GameObject& o = engine.CreateObject(name);
    // The position is set before the component is added, so a component that looks at its position
    // on waking finds the right one.
    o.transform().SetPosition(at);
    return o.AddComponent<T>();
  }
  Engine engine;
  GameObject* camera = nullptr;
};

TEST_F(Effects, BackgroundFollowsTheCameraAlongXOnly) {
  BackGround& bg = Make<BackGround>("Sky", {3, 7, -20});
  engine.Frame(kFrame);
  // The x goes from 3 to the camera's 0 in the first frame, while y and z keep their own values
  // instead of taking 5 and 10.
  EXPECT_EQ(bg.transform().position(), vec3(0, 7, -20));
  camera->transform().SetPosition({4, 9, 12});
  engine.Frame(kFrame);
  EXPECT_EQ(bg.transform().position(), vec3(4, 7, -20));
  EXPECT_EQ(bg.movimento, vec3(4, 0, 0));
  // The camera has not moved since the last frame, so the movement must fall back to zero and not
  // keep the old 4.
  engine.Frame(kFrame);
  EXPECT_EQ(bg.movimento, vec3(0));
}

TEST_F(Effects, MaterialOffsetKeepsGrowingWhileAnimatedUVsWrap) {
  MaterialMove& move = Make<MaterialMove>("Belt");
  move.velocidade = {0.5f, -2.0f};
  auto& beltRenderer = move.gameObject().AddComponent<MeshRenderer>();
  AnimatedUVs& uvs = Make<AnimatedUVs>("River");
  uvs.scrollSpeed = 0.3f;
  auto& riverRenderer = uvs.gameObject().AddComponent<MeshRenderer>();
  // Start values outside the expected extremes, so the first frame replaces both.
  float lowest = 1, highest = 0;
  for (int i = 0; i < 250; ++i) {  // 5 s
    engine.Frame(kFrame);
    const float v = riverRenderer.material()->textureOffset.y;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  // Five seconds at 0.5 and -2 per second give 2.5 and -10.
  EXPECT_NEAR(beltRenderer.material()->textureOffset.x, 2.5f, 1e-3f);
  EXPECT_NEAR(beltRenderer.material()->textureOffset.y, -10.0f, 1e-3f);  // no wrapping
  EXPECT_GE(lowest, 0.0f);
  EXPECT_LT(highest, 1.0f);
  EXPECT_LT(lowest, 0.1f);  // it wrapped (5 s × 0.3 = 1.5 turns)
  EXPECT_NEAR(riverRenderer.material()->textureOffset.y, std::fmod(Time::time() * 0.3, 1.0), 1e-4);
}

TEST_F(Effects, GlowBreathesBetweenItsSizesOutOfStepWithItsNeighbours) {
  // Left with its default sizeGrow, this one must stay at its base size in every frame.
  Lightglow& still = Make<Lightglow>("Still");
  still.baseSize = 0.7f;
  Lightglow& glow = Make<Lightglow>("Glow");
  glow.baseSize = 1.0f;
  glow.sizeGrow = 0.5f;
  glow.speed = 1.0f;
  Lightglow& other = Make<Lightglow>("Other");
  float smallest = 9, largest = 0;
  for (int i = 0; i < 100; ++i) {
    engine.Frame(kFrame);
    EXPECT_EQ(still.transform().localScale, vec3(0.7f));  // sizeGrow 0: base size only
    smallest = std::min(smallest, glow.transform().localScale.x);
    largest = std::max(largest, glow.transform().localScale.x);
  }
  EXPECT_NEAR(smallest, 1.0f, 1e-6f);
  // The peak is 1.0 + 0.5. The tolerance is wide because the size is sampled once a frame and may
  // step over the exact peak.
  EXPECT_NEAR(largest, 1.5f, 0.03f);
  for (const Lightglow* g : {&glow, &other}) {
    EXPECT_GE(g->scaleOffset, 0.9f);
    EXPECT_LE(g->scaleOffset, 1.1f);
  }
  EXPECT_NE(glow.scaleOffset, other.scaleOffset);
  // The value runs up to the length and back down: 1.25 is 0.25 past the top, so 0.75, and 2.5 is
  // 0.5 into the next round of 2, so 0.5.
  EXPECT_FLOAT_EQ(PingPong(1.25f, 1.0f), 0.75f);
  EXPECT_FLOAT_EQ(PingPong(2.5f, 1.0f), 0.5f);
}

TEST_F(Effects, BillboardsFaceTheWayTheCameraLooksOrLookAtIt) {
  // From (0, 5, 10) towards the origin the view slopes down, which is what tells the upright
  // billboard from the full one.
  camera->transform().LookAt({0, 0, 0});
  CameraFacingBillboard& upright = Make<CameraFacingBillboard>("Upright", {2, 0, 0});
  CameraFacingBillboard& full = Make<CameraFacingBillboard>("Full", {2, 0, 0});
  full.UseY = true;
  LookCamera& looker = Make<LookCamera>("Looker", {-3, 1, 2});
  engine.Frame(kFrame);
  const vec3 view = camera->transform().forward();
  EXPECT_NEAR(glm::distance(full.transform().forward(), view), 0.0f, 1e-4f);
  // The upright billboard takes only the heading: the view with its height removed, brought back
  // to length 1.
  const vec3 flat = glm::normalize(vec3(view.x, 0, view.z));
  EXPECT_NEAR(glm::distance(upright.transform().forward(), flat), 0.0f, 1e-4f);
  EXPECT_NEAR(upright.transform().up().y, 1.0f, 1e-4f);
  // The looker faces the camera's position, not the direction the camera looks in, so its expected
  // direction depends on where it stands.
  const vec3 toCamera = glm::normalize(camera->transform().position() - vec3(-3, 1, 2));
  EXPECT_NEAR(glm::distance(looker.transform().forward(), toCamera), 0.0f, 1e-4f);

  // Looking straight down leaves an upright billboard as it was.
  camera->transform().SetEulerAngles({90, 0, 0});
  // Looking straight down, the view has no horizontal part to give a heading. The rotation is kept
  // to compare with: the dot product of two equal unit quaternions is 1.
  const quat before = upright.transform().rotation();
  engine.Frame(kFrame);
  EXPECT_NEAR(glm::dot(upright.transform().rotation(), before), 1.0f, 1e-5f);
}

TEST_F(Effects, HKeyHidesAndShowsTheListedRenderersInDevelopmentMode) {
  ToggleHUD& toggle = Make<ToggleHUD>("Toggle");
  GameObject& deco = engine.CreateObject("Deco");
  MeshRenderer& a = deco.AddComponent<MeshRenderer>();
  GameObject& plain = engine.CreateObject("No renderer");
  // The second object has no renderer and is listed to check that the toggle copes with such an
  // entry.
  toggle.hudElements = {&deco, &plain};
  // One full press takes two frames, down in the first and up in the second. BeginFrame comes
  // before the injected key each time, so that the key belongs to the frame that follows.
  auto press = [&] {
    Input::BeginFrame(kFrame);
    Input::InjectKeyDown("h");
    engine.Frame(kFrame);
    Input::BeginFrame(kFrame);
    Input::InjectKeyUp("h");
    engine.Frame(kFrame);
  };
  press();
  EXPECT_TRUE(a.enabled) << "a player's H does nothing";
  Application::SetDevelopmentMode(true);
  press();
  EXPECT_FALSE(a.enabled);
  EXPECT_FALSE(toggle.hudShow);
  press();
  EXPECT_TRUE(a.enabled);
  EXPECT_TRUE(toggle.hudShow);
  // The mode is set through a static call and not on this engine, so it is switched off again for
  // the tests that follow. The checks above are not fatal, so this line is reached even when one
  // fails.
  Application::SetDevelopmentMode(false);
}

TEST_F(Effects, FrameRateReadsZeroForTheFirstSecondThenTheRate) {
  FPSShow& show = Make<FPSShow>("FPS");
  auto& text = engine.CreateObject("Label").AddComponent<ui::Text>();
  show.fpsText = &text;
  // 49 frames are 0.98 s, just short of the first second. Two more frames pass it with room for
  // rounding in the summed times.
  for (int i = 0; i < 49; ++i) engine.Frame(kFrame);
  EXPECT_EQ(text.text, "FPS: 0.0");
  engine.Frame(kFrame);
  engine.Frame(kFrame);
  EXPECT_EQ(text.text, "FPS: 50.0");
}

TEST_F(Effects, GrayscaleApplierGraysItsImageByTheEffect) {
  GameObject& icon = engine.CreateObject("Icon");
  auto& image = icon.AddComponent<ui::Image>();
  auto& applier = icon.AddComponent<GrayscaleEffectApplier>();
  applier.effect = 0.4f;
  engine.Frame(kFrame);
  // Fatal, because the lines below read through mat.
  ASSERT_TRUE(applier.mat);
  EXPECT_EQ(applier.mat->name, "GrayscaleEffect");
  EXPECT_FLOAT_EQ(applier.mat->effectAmount, 0.4f);
  EXPECT_FLOAT_EQ(image.grayscale, 0.4f);
  // Changed once the material already exists, to check that the effect is read again and not just
  // at the start.
  applier.effect = 1.0f;
  engine.Frame(kFrame);
  EXPECT_FLOAT_EQ(image.grayscale, 1.0f);
}

}  // namespace
}  // namespace hop

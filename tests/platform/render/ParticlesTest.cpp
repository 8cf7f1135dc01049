/*
 * Steps ParticleEmitter by hand and reads its particles back, with no window or renderer. Play
 * starts a cycle, and Update then emits, ages and moves the particles. The settings and the
 * emitter's transform are passed in again on each Update, so a test can change them between steps.
 * Lifetimes are fixed and steps are known, which lets the tests predict counts from elapsed time.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Particles.h"

namespace hop {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Equal lower and upper lifetimes take the chance out of when a particle dies. The cycle lasts
// half a second unless the test overrides it.
ParticleSettings Burst(int count, float lifetime) {
  ParticleSettings s;
  s.burstCount = count;
  s.lifetime = {lifetime, lifetime};
  s.duration = 0.5f;
  return s;
}

TEST(Particles, BurstPlaysUntilTheLastParticleDiesThenStops) {
  const ParticleSettings s = Burst(25, 1.0f);
  ParticleEmitter e;
  const glm::mat4 at(1.0f);
  EXPECT_FALSE(e.IsPlaying());
  e.Play();
  e.Update(kFrame, s, at);
  EXPECT_EQ(e.particles().size(), 25u);
  EXPECT_TRUE(e.IsPlaying());
  // Stops at about 0.9 s, after the 0.5 s cycle but before the 1 s lifetime runs out.
  for (float t = kFrame; t < 0.9f; t += kFrame) e.Update(kFrame, s, at);
  EXPECT_FALSE(e.isEmitting());  // the half-second cycle is over
  EXPECT_TRUE(e.IsPlaying());    // but its particles still live
  // Twenty more frames add a third of a second and reach about 1.23 s, past every particle's
  // death.
  for (int i = 0; i < 20; ++i) e.Update(kFrame, s, at);
  EXPECT_TRUE(e.particles().empty());
  EXPECT_FALSE(e.IsPlaying());
}

TEST(Particles, StopEndsPlayingKeepsOrClearsParticlesAndLoopingRepeats) {
  ParticleSettings s = Burst(10, 5.0f);
  s.looping = true;
  ParticleEmitter e;
  e.Play();
  // 40 frames are about 0.67 s, so bursts at 0 and 0.5 s give 2 × 10 particles, and the 5 s
  // lifetime keeps both bursts alive.
  for (int i = 0; i < 40; ++i) e.Update(kFrame, s, glm::mat4(1.0f));  // two cycles
  EXPECT_EQ(e.particles().size(), 20u);
  EXPECT_TRUE(e.IsPlaying());
  // After Stop, IsPlaying is false even with 20 particles alive, unlike a cycle that ends by
  // itself.
  e.Stop();
  EXPECT_FALSE(e.IsPlaying());
  e.Update(kFrame, s, glm::mat4(1.0f));
  EXPECT_EQ(e.particles().size(), 20u);  // alive ones finish their lives
  e.Stop(true);
  EXPECT_TRUE(e.particles().empty());
}

TEST(Particles, RateEmitsOverTheCycleAndTheCapHolds) {
  ParticleSettings s = Burst(0, 10.0f);
  s.rateOverTime = 30.0f;
  s.duration = 1.0f;
  ParticleEmitter e;
  e.Play();
  // 90 frames are 1.5 s, yet only the first second emits: 30 per second × 1 s = 30. No particle
  // dies within its 10 s lifetime.
  for (int i = 0; i < 90; ++i) e.Update(kFrame, s, glm::mat4(1.0f));
  const std::size_t emitted = e.particles().size();
  EXPECT_NEAR(double(emitted), 30.0, 1.0);  // only during the 1 s cycle
  // Lowering the cap below the live count removes nothing; it only blocks new particles.
  s.maxParticles = 5;
  e.Emit(100, s, glm::mat4(1.0f));
  EXPECT_EQ(e.particles().size(), emitted);  // already past the cap: none added
}

TEST(Particles, WorldSpaceParticlesStayWhenTheEmitterMovesAndGravityPulls) {
  ParticleSettings s = Burst(1, 10.0f);
  s.speed = {0, 0};
  s.radius = 0;
  s.gravity = 1.0f;
  ParticleEmitter world, local;
  s.worldSpace = true;
  world.Play();
  // A zero-length step emits the burst at x = 5 without moving it. The next step lasts 1 s with
  // the emitter at x = 9, and gravity 1.0 brings the vertical velocity to -9.81.
  world.Update(0.0f, s, glm::translate(glm::mat4(1.0f), {5, 0, 0}));
  world.Update(1.0f, s, glm::translate(glm::mat4(1.0f), {9, 0, 0}));
  ASSERT_EQ(world.particles().size(), 1u);
  EXPECT_NEAR(world.particles()[0].position.x, 5.0f, 1e-4f);
  EXPECT_NEAR(world.particles()[0].velocity.y, -9.81f, 1e-3f);
  s.worldSpace = false;
  local.Play();
  local.Update(0.0f, s, glm::translate(glm::mat4(1.0f), {5, 0, 0}));
  EXPECT_NEAR(local.particles()[0].position.x, 0.0f, 1e-4f);  // kept in the emitter's frame
}

TEST(Particles, ShapesSprayWhereTheySay) {
  struct Case {
    ParticleShape shape;
    bool (*ok)(glm::vec3 v);
  };
  // The cone's limit is looser than its angle: cos 30° is about 0.866, and 0.8 leaves room for
  // rounding.
  const Case cases[] = {
      {ParticleShape::hemisphere, [](glm::vec3 v) { return v.y >= 0.0f; }},
      {ParticleShape::cone, [](glm::vec3 v) { return v.y >= glm::length(v) * 0.8f; }},  // 30°
      {ParticleShape::ring, [](glm::vec3 v) { return std::abs(v.y) < 1e-5f; }},
  };
  for (const Case& c : cases) {
    ParticleSettings s = Burst(200, 5.0f);
    s.shape = c.shape;
    s.coneAngle = 30.0f;
    s.gravity = 0;
    ParticleEmitter e;
    e.Play();
    // With no time passing, the velocities are read just as they were emitted.
    e.Update(0.0f, s, glm::mat4(1.0f));
    ASSERT_EQ(e.particles().size(), 200u);
    for (const Particle& p : e.particles()) EXPECT_TRUE(c.ok(p.velocity)) << int(c.shape);
  }
}

TEST(Particles, ColourAndSizeChangeOverLife) {
  ParticleSettings s;
  s.colorOverLifeStart = {1, 1, 1, 1};
  s.colorOverLifeEnd = {0, 1, 1, 0};
  s.sizeOverLifeStart = 1.0f;
  s.sizeOverLifeEnd = 3.0f;
  Particle p;
  p.color = {1, 0.5f, 1, 1};
  p.size = 0.2f;
  p.lifetime = 2.0f;
  p.age = 1.0f;
  // Age 1 of 2 is halfway, where the life colour is (0.5, 1, 1, 0.5); multiplied by the particle's
  // own colour it gives this value. The size factor is 2 there, so 0.2 becomes 0.4.
  EXPECT_EQ(ParticleEmitter::ColorOf(p, s), glm::vec4(0.5f, 0.5f, 1.0f, 0.5f));
  EXPECT_FLOAT_EQ(ParticleEmitter::SizeOf(p, s), 0.4f);
}

}  // namespace
}  // namespace hop

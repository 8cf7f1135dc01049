/*
 * Spawns, moves and ages the particles of one effect. Play only sets flags and resets counters,
 * because the settings and the transform arrive with each Update. Update first advances and
 * removes the old particles, then spawns the pending burst and the share due from the rate, and
 * last checks whether the effect is over.
 */
#include "platform/render/Particles.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

namespace hop {

float ParticleEmitter::Range(glm::vec2 r) {
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  return r.x + (r.y - r.x) * d(random_);
}

void ParticleEmitter::Play() {
  playing_ = true;
  emitting_ = true;
  burstPending_ = true;
  cycleTime_ = 0.0f;
  rateCarry_ = 0.0f;
}

// Without `clear`, living particles stay and later updates still move them until they expire.
void ParticleEmitter::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  burstPending_ = false;
  if (clear) particles_.clear();
}

void ParticleEmitter::Emit(int n, const ParticleSettings& settings,
                           const glm::mat4& emitterToWorld) {
  for (int i = 0; i < n; ++i) Spawn(settings, emitterToWorld);
}

void ParticleEmitter::Spawn(const ParticleSettings& settings, const glm::mat4& emitterToWorld) {
  // At the limit a spawn is dropped, not put off until there is room.
  if (int(particles_.size()) >= settings.maxParticles) return;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float turn = glm::two_pi<float>();
  glm::vec3 direction(0.0f, 1.0f, 0.0f), start(0.0f);
  switch (settings.shape) {
    case ParticleShape::sphere:
    case ParticleShape::hemisphere: {
      // A uniform height with a uniform angle spreads directions evenly over the sphere; a uniform
      // polar angle would crowd the poles.
      const float z = 2.0f * unit(random_) - 1.0f;
      const float a = turn * unit(random_);
      const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
      direction = {r * std::cos(a), z, r * std::sin(a)};
      if (settings.shape == ParticleShape::hemisphere) direction.y = std::abs(direction.y);
      // The cube root fills the volume evenly instead of bunching starts near the centre.
      start = direction * settings.radius * std::cbrt(unit(random_));
      break;
    }
    case ParticleShape::cone: {
      // The angle is measured from the +y axis to the cone's side. At 60 degrees maxCos is 0.5, so
      // cosT falls evenly in 0.5..1.
      const float maxCos = std::cos(glm::radians(std::clamp(settings.coneAngle, 0.0f, 180.0f)));
      const float cosT = 1.0f - unit(random_) * (1.0f - maxCos);
      const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
      const float a = turn * unit(random_);
      direction = {sinT * std::cos(a), cosT, sinT * std::sin(a)};
      const float r = settings.radius * std::sqrt(unit(random_));
      const float b = turn * unit(random_);
      start = {r * std::cos(b), 0.0f, r * std::sin(b)};
      break;
    }
    case ParticleShape::ring: {
      const float a = turn * unit(random_);
      direction = {std::cos(a), 0.0f, std::sin(a)};
      start = direction * settings.radius;
      break;
    }
  }
  Particle p;
  const glm::vec3 velocity = direction * Range(settings.speed);
  if (settings.worldSpace) {
    p.position = glm::vec3(emitterToWorld * glm::vec4(start, 1.0f));
    // w = 0 leaves out the translation, so the emitter's position does not add to the speed.
    p.velocity = glm::vec3(emitterToWorld * glm::vec4(velocity, 0.0f));
  } else {
    p.position = start;
    p.velocity = velocity;
  }
  p.lifetime = std::max(Range(settings.lifetime), 1e-3f);
  p.size = Range(settings.size);
  p.rotation = Range(settings.rotation);
  p.spin = Range(settings.spin);
  if (!settings.startColors.empty()) {
    std::uniform_int_distribution<std::size_t> pick(0, settings.startColors.size() - 1);
    p.color = settings.startColors[pick(random_)];
  }
  particles_.push_back(p);
}

void ParticleEmitter::Update(float dt, const ParticleSettings& settings,
                             const glm::mat4& emitterToWorld) {
  dt = std::max(dt, 0.0f);
  const glm::vec3 gravity(0.0f, -9.81f * settings.gravity, 0.0f);
  // Dividing keeps the factor above 0 for any drag of 0 or more: drag 1 with dt 0.5 keeps two
  // thirds of the velocity.
  const float keep = 1.0f / (1.0f + settings.drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  // Removing before spawning frees room under maxParticles, and new particles first move on the
  // next update.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    if (burstPending_) {
      Emit(settings.burstCount, settings, emitterToWorld);
      burstPending_ = false;
    }
    const float before = cycleTime_;
    cycleTime_ += dt;
    // Counts only the part of the step inside the duration. With duration 1, a step from 0.9 to
    // 1.2 counts 0.1 s; at 25 per second that is 2.5, so 2 spawn and 0.5 carries over.
    const float emitTime =
        std::min(cycleTime_, settings.duration) - std::min(before, settings.duration);
    rateCarry_ += settings.rateOverTime * std::max(emitTime, 0.0f);
    const int n = int(rateCarry_);
    rateCarry_ -= float(n);
    Emit(n, settings, emitterToWorld);
    if (cycleTime_ >= settings.duration) {
      if (settings.looping) {
        // Keeps the overshoot, so 1.2 s of a 1 s cycle continues at 0.2. The floor avoids a
        // remainder by zero.
        cycleTime_ = std::fmod(cycleTime_, std::max(settings.duration, 1e-3f));
        burstPending_ = true;
      } else {
        emitting_ = false;
      }
    }
  }
  // A finished effect counts as playing until its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

glm::vec4 ParticleEmitter::ColorOf(const Particle& p, const ParticleSettings& settings) {
  const float t = std::clamp(p.life01(), 0.0f, 1.0f);
  return p.color * (settings.colorOverLifeStart +
                    (settings.colorOverLifeEnd - settings.colorOverLifeStart) * t);
}

float ParticleEmitter::SizeOf(const Particle& p, const ParticleSettings& settings) {
  const float t = std::clamp(p.life01(), 0.0f, 1.0f);
  return p.size *
         (settings.sizeOverLifeStart + (settings.sizeOverLifeEnd - settings.sizeOverLifeStart) * t);
}

}  // namespace hop

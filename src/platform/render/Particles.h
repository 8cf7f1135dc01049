#pragma once
// A particle emitter's simulation, apart from any scene object: the ParticleSystem component
// drives one each frame with its object's transform, and the renderer draws its particles as
// camera-facing (or flat) quads. Good for confetti, splashes, puffs, bursts and ground marks.
//
// Directions in the emitter's own frame: sphere and hemisphere (the upper half, +y) spray
// outward; cone sprays within coneAngle of +y; ring sprays outward in the xz plane from a
// circle of `radius` (a flat shock ring). Gravity pulls along world −y.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <random>
#include <string>
#include <vector>

namespace hop {

enum class ParticleShape { sphere, hemisphere, cone, ring };
// billboard: faces the camera; flat: lies in the emitter's xz plane (ground marks, ripples).
enum class ParticleFacing { billboard, flat };

struct ParticleSettings {
  float duration = 1.0f;  // s of one emission cycle
  bool looping = false;
  int burstCount = 20;        // particles emitted at the start of each cycle
  float rateOverTime = 0.0f;  // particles per second during the cycle
  int maxParticles = 1000;
  glm::vec2 lifetime{0.8f, 1.2f};    // s, random in [x, y]
  glm::vec2 speed{2.0f, 4.0f};       // m/s
  glm::vec2 size{0.1f, 0.2f};        // m
  glm::vec2 rotation{0.0f, 360.0f};  // degrees at birth
  glm::vec2 spin{0.0f, 0.0f};        // degrees per second
  float gravity = 1.0f;              // multiples of 9.81 m/s²
  float drag = 0.0f;                 // velocity × 1/(1 + drag·dt) each step
  ParticleShape shape = ParticleShape::sphere;
  float radius = 0.1f;      // m: particles start inside this (on it, for ring)
  float coneAngle = 25.0f;  // degrees
  bool worldSpace = true;   // particles stay where they were born when the emitter moves
  // Start colour: one of these at random; colour over life multiplies it, start to end.
  std::vector<glm::vec4> startColors{glm::vec4(1.0f)};
  glm::vec4 colorOverLifeStart{1.0f};
  glm::vec4 colorOverLifeEnd{1.0f, 1.0f, 1.0f, 0.0f};
  float sizeOverLifeStart = 1.0f;  // size multipliers at birth and death
  float sizeOverLifeEnd = 1.0f;
  ParticleFacing facing = ParticleFacing::billboard;
  bool tumble = false;  // squashes the quad as it spins, like a tumbling paper (confetti)
  bool additive = false;
  std::string texture = "softDot";  // a named picture; "white" gives squares
};

struct Particle {
  glm::vec3 position{0.0f};  // world, or the emitter's frame when not worldSpace
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 0.1f;      // at birth
  float rotation = 0.0f;  // degrees
  float spin = 0.0f;
  glm::vec4 color{1.0f};  // at birth

  [[nodiscard]] float life01() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

// The settings are passed to each call rather than kept, so a component can hold them as its
// own reflected fields.
class ParticleEmitter {
 public:
  explicit ParticleEmitter(std::uint32_t seed = 1) : random_(seed) {}

  // Starts a cycle (a burst, then the rate) from the beginning; particles alive stay.
  void Play();
  // Stops emitting; `clear` also removes the particles alive.
  void Stop(bool clear = false);
  // Emits n particles now, whether playing or not.
  void Emit(int n, const ParticleSettings& s, const glm::mat4& emitterToWorld);
  // Playing from Play until Stop, or, not looping, until the cycle is over and the last
  // particle has died.
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  [[nodiscard]] bool isEmitting() const { return emitting_; }

  // Ages, moves and emits; call once per frame with the emitter's current transform.
  void Update(float dt, const ParticleSettings& s, const glm::mat4& emitterToWorld);

  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  // Colour and size of a particle now.
  [[nodiscard]] static glm::vec4 ColorOf(const Particle& p, const ParticleSettings& s);
  [[nodiscard]] static float SizeOf(const Particle& p, const ParticleSettings& s);

 private:
  float Range(glm::vec2 r);
  void Spawn(const ParticleSettings& s, const glm::mat4& emitterToWorld);

  std::mt19937 random_;
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool burstPending_ = false;
  float cycleTime_ = 0.0f;
  float rateCarry_ = 0.0f;
};

}  // namespace hop

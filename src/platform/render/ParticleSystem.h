#pragma once
// A particle effect on a scene object. Its settings (see ParticleSettings) are its reflected
// fields. With playOnAwake it plays each time its object becomes active, which is how pooled
// effects restart; deactivating the object stops it and clears its particles. It simulates in
// headless runs too, so IsPlaying() tells the truth there.
#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/render/Particles.h"
#include "platform/render/Texture.h"

namespace hop {

class ParticleSystem : public Component, public ParticleSettings {
 public:
  bool playOnAwake = true;

  static void Reflect(TypeBuilder<ParticleSystem>& t);

  void Play() { emitter_.Play(); }
  void Stop() { emitter_.Stop(false); }
  void Clear() { emitter_.Stop(true); }
  void Emit(int count);
  [[nodiscard]] bool IsPlaying() const { return emitter_.IsPlaying(); }
  [[nodiscard]] bool isEmitting() const { return emitter_.isEmitting(); }
  [[nodiscard]] int particleCount() const { return int(emitter_.particles().size()); }

  void OnEnable() override;
  void OnDisable() override;

  // Advances by `dt` seconds of game time (the render system calls it once per frame).
  void Simulate(float dt);

  [[nodiscard]] const ParticleEmitter& emitter() const { return emitter_; }
  [[nodiscard]] const ParticleSettings& settings() const { return *this; }
  [[nodiscard]] TextureRef texturePicture();

 private:
  ParticleEmitter emitter_{NextSeed()};
  TextureRef texture_;
  std::string textureFor_;
  static std::uint32_t NextSeed();
};

}  // namespace hop

/*
 * Ties a particle emitter to a scene object: the component supplies its own fields as settings and
 * its transform as the emitter's place, and the emitter does the spawning and moving. Both are
 * passed anew on each call, so a changed field counts from the next Simulate or Emit.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"
#include "platform/render/Picture.h"
#include "platform/render/RenderFields.h"

namespace hop {

HOP_COMPONENT(ParticleSystem)

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("burstCount", &ParticleSystem::burstCount);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("lifetime", &ParticleSystem::lifetime);
  t.Field("speed", &ParticleSystem::speed);
  t.Field("size", &ParticleSystem::size);
  t.Field("rotation", &ParticleSystem::rotation);
  t.Field("spin", &ParticleSystem::spin);
  t.Field("gravity", &ParticleSystem::gravity);
  t.Field("drag", &ParticleSystem::drag);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("radius", &ParticleSystem::radius);
  t.Field("coneAngle", &ParticleSystem::coneAngle);
  t.Field("worldSpace", &ParticleSystem::worldSpace);
  t.Field("startColors", &ParticleSystem::startColors);
  t.Field("colorOverLifeStart", &ParticleSystem::colorOverLifeStart);
  t.Field("colorOverLifeEnd", &ParticleSystem::colorOverLifeEnd);
  t.Field("sizeOverLifeStart", &ParticleSystem::sizeOverLifeStart);
  t.Field("sizeOverLifeEnd", &ParticleSystem::sizeOverLifeEnd);
  t.Field("facing", &ParticleSystem::facing);
  t.Field("tumble", &ParticleSystem::tumble);
  t.Field("additive", &ParticleSystem::additive);
  t.Field("texture", &ParticleSystem::texture);
  t.Method("Play", &ParticleSystem::Play);
  t.Method("Stop", &ParticleSystem::Stop);
  t.Method("Clear", &ParticleSystem::Clear);
  t.Method("Emit", &ParticleSystem::Emit);
}

// Steps a counter shared by all instances, so emitters built one after another get different
// random streams. The unsigned arithmetic wraps by definition.
std::uint32_t ParticleSystem::NextSeed() {
  static std::uint32_t seed = 0x2545F491u;
  seed = seed * 1664525u + 1013904223u;
  return seed;
}

// Spawns at once, whether or not the effect is playing, up to maxParticles.
void ParticleSystem::Emit(int count) {
  emitter_.Emit(count, settings(), transform().LocalToWorld());
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) emitter_.Play();
}

void ParticleSystem::OnDisable() {
  emitter_.Stop(true);
}

void ParticleSystem::Simulate(float dt) {
  emitter_.Update(dt, settings(), transform().LocalToWorld());
}

TextureRef ParticleSystem::texturePicture() {
  // The name is looked up only when it changes, whatever the lookup returned. Both names start
  // empty, which matches the null picture.
  if (texture != textureFor_) {
    texture_ = texture.empty() ? nullptr : NamedPicture(texture);
    textureFor_ = texture;
  }
  return texture_;
}

}  // namespace hop

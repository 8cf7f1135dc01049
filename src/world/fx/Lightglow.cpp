/*
 * Turns a running clock into a triangle wave each frame and writes it, added to baseSize, as the
 * object's uniform scale.
 */
#include "world/fx/Lightglow.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"

namespace hop {

HOP_COMPONENT(Lightglow)

void Lightglow::Reflect(TypeBuilder<Lightglow>& t) {
  t.Field("baseSize", &Lightglow::baseSize);
  t.Field("sizeGrow", &Lightglow::sizeGrow);
  t.Field("speed", &Lightglow::speed);
  t.Field("timer", &Lightglow::timer);
  t.Field("size", &Lightglow::size);
  t.Field("scaleOffset", &Lightglow::scaleOffset);
}

float PingPong(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  float r = std::fmod(t, 2.0f * length);
  // fmod keeps the sign of t, so a negative remainder is lifted by one period: t = -1 with length
  // 2 gives r = 3 and the result 1.
  if (r < 0.0f) r += 2.0f * length;
  return length - std::abs(r - length);
}

void Lightglow::Start() {
  scaleOffset = Random::Range(0.9f, 1.1f);
}

void Lightglow::Update() {
  // A full breath takes 2 * sizeGrow / (speed * scaleOffset) seconds.
  size = PingPong(timer * speed * scaleOffset, sizeGrow);
  timer += Time::deltaTime();
  transform().SetLocalScale(vec3(size + baseSize));
}

}  // namespace hop

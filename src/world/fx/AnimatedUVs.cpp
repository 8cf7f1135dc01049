/*
 * Derives the main texture's vertical offset from the game clock instead of adding up steps, so it
 * depends only on time and speed.
 */
#include "world/fx/AnimatedUVs.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"

namespace hop {

HOP_COMPONENT(AnimatedUVs)

void AnimatedUVs::Reflect(TypeBuilder<AnimatedUVs>& t) {
  t.Field("scrollSpeed", &AnimatedUVs::scrollSpeed);
}

void AnimatedUVs::Update() {
  Renderer* rend = gameObject().GetComponent<Renderer>();
  Material* material = rend ? rend->material() : nullptr;
  if (material == nullptr) return;
  float v = float(std::fmod(Time::time() * double(scrollSpeed), 1.0));
  if (v < 0.0f) v += 1.0f;  // a negative speed scrolls down, still inside [0, 1)
  // A tiny negative remainder such as -1e-9 rounds to exactly 1.0f after the addition above, which
  // would leave the range.
  if (v >= 1.0f) v = 0.0f;
  material->SetTextureOffset("_MainTex", {0.0f, v});
}

}  // namespace hop

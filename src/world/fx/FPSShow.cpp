/*
 * Counts frames and their time, and turns them into an average about once a second for the text.
 */
#include "world/fx/FPSShow.h"

#include <fmt/format.h>

#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"

namespace hop {

HOP_COMPONENT(FPSShow)

void FPSShow::Reflect(TypeBuilder<FPSShow>& t) {
  t.Field("fpsText", &FPSShow::fpsText);
  t.Field("tick", &FPSShow::tick);
  t.Field("elapsed", &FPSShow::elapsed);
  t.Field("fps", &FPSShow::fps);
}

void FPSShow::Update() {
  ++tick;
  elapsed += Time::deltaTime();
  if (elapsed >= 1.0f) {
    // Dividing by the measured time accounts for overshoot: 60 frames in 1.01 s give 59.4.
    fps = float(tick) / elapsed;
    tick = 0;
    elapsed = 0.0f;
  }
  if (fpsText) fpsText->SetText(fmt::format("FPS: {:.1f}", fps));
}

}  // namespace hop

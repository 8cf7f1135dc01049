// Animation clips and animator controllers: read, and when read, played. Every state of a
// controller plays the input itself as its clip when that reads as one, else a still clip.
#include <cmath>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorCore.h"
#include "platform/anim/Clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hop;
  static fuzz::ScratchAssets assets;
  std::string why;
  const auto doc = ParseJson(fuzz::Text(data, size), why);
  if (!doc) return 0;
  std::shared_ptr<const Clip> clip;
  if (auto c = Clip::FromJson(*doc, "anim/clips/fuzz.json")) {
    clip = std::make_shared<const Clip>(std::move(*c));
    fuzz::Check(clip->length > 0 && std::isfinite(clip->length));
    Pose pose;
    for (float t : {-1.0f, 0.0f, 0.3f * clip->length, clip->length, 7.5f * clip->length}) {
      clip->Sample(t, clip->loop, pose);
      (void)clip->Delta(0.0f, t, clip->loop);
      clip->EventsIn(0.0f, t, clip->loop, [](const ClipEvent&) {});
    }
    (void)clip->ToJson().dump();
  }
  const auto still = std::make_shared<const Clip>();
  auto controller = AnimatorController::FromJson(
      *doc, "anim/controllers/fuzz.json",
      [&](const std::string& path) { return path == "none" ? nullptr : (clip ? clip : still); });
  if (controller) {
    AnimatorCore core(controller);
    // Each by its own type: a mismatch is warned about once per name, and names are endless.
    for (const ParameterDef& p : controller->parameters) {
      switch (p.type) {
        case ParameterType::floatValue: core.SetFloat(p.name, 0.7f); break;
        case ParameterType::intValue: core.SetInt(p.name, 1); break;
        case ParameterType::boolValue: core.SetBool(p.name, true); break;
        case ParameterType::trigger: core.SetTrigger(p.name); break;
      }
    }
    for (int i = 0; i < 40; ++i) {
      core.Update(i % 7 == 0 ? 0.5f : 1.0f / 60);
      if (i == 10 && !controller->states.empty()) core.CrossFade(controller->states.back().name, 0.2f);
    }
  }
  return 0;
}

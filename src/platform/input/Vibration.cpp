/*
 * Keeps a short history of vibration requests in the running engine's context and passes each
 * positive one on to the open game controller, if there is one.
 */
#include "platform/input/Vibration.h"

#include <SDL.h>

#include <deque>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace hop {
namespace {

struct VibrationLog {
  std::deque<VibrationRecord> records;
};

std::deque<VibrationRecord>& Records() {
  return Engine::Get().Context<VibrationLog>().records;
}

}  // namespace

void Vibration::Vibrate(int milliseconds) {
  auto& records = Records();
  // Making room before the push caps the history: with 32 records stored, the oldest leaves and
  // the new one takes the last place.
  if (records.size() == kKept) records.pop_front();
  const InputState& input = Input::State();
  records.push_back({input.time(), input.frameCount(), milliseconds});

  // The request is already recorded here, so zero, negative and controller-less calls still show
  // in LastVibrations().
  if (milliseconds <= 0 || input.controllerId() < 0) return;
  SDL_GameController* controller = SDL_GameControllerFromInstanceID(input.controllerId());
  if (!controller) return;
  constexpr Uint16 kStrength = 0xC000;  // both motors, three quarters
  if (SDL_GameControllerRumble(controller, kStrength, kStrength,
                               static_cast<Uint32>(milliseconds)) != 0) {
    LogWarningOnce("input.rumble",
                   std::string("[Input] the game controller cannot rumble: ") + SDL_GetError());
  }
}

std::vector<VibrationRecord> Vibration::LastVibrations() {
  return {Records().begin(), Records().end()};
}

void Vibration::Clear() {
  Records().clear();
}

}  // namespace hop

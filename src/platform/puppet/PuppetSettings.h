#pragma once
// The settings of the puppet's balance and fall behaviours. The components own them as their
// reflected fields (BehaviourPuppet, BehaviourFall) and the puppet hands them to its core
// whole, so each default is written here once.
#include "platform/core/Reflect.h"

namespace hop {

struct BalanceSettings {
  // A running start or a hard landing leaves the torso 10 to 15 cm behind its pose; a blow
  // that lets the pins go sends it well past these.
  float knockDistanceFirm = 0.25f;   // m (at size 1) a torso part may stray at pin weight 0.9
  float knockDistanceLoose = 0.40f;  // ... and at pin weight 0.3
  int knockSteps = 2;                // physics steps in a row beyond it
  float restSpeed = 0.15f;           // pelvis speed under which the lying body rests, m/s
  float restTime = 0.5f;             // s at rest before getting up
  float lyingMuscleWeight = 0.3f;    // muscle strength while lying, share of the muscle weight
  float pinRampTime = 0.3f;          // s to bring the pins back while getting up
  // s to blend from the lying body into the get-up animation; a quick blend swings the limbs
  // from where they lie to where the animation has them at 8 m/s and more.
  float blendTime = 1.2f;
  // A blow to the body (not its legs, nor what it stands or lies on) lets the pins give way in
  // proportion to its impulse (N*s, at size 1; a 50 kg box at 8 m/s is about 230), so that a
  // hard hit can knock it from its pose; they come back over impactRegainTime seconds.
  float impactResistance = 200.0f;
  float impactRegainTime = 0.6f;
  float crouchTime = 1.2f;    // built-in get-up: s from the lying body to the crouch
  float standTime = 0.8f;     // ... and from the crouch to standing
  float maxGetUpTime = 6.0f;  // an animated get-up ends by itself after this, s

  static void Reflect(FieldsOf<BalanceSettings>& f);
};

struct FallSettings {
  float muscleWeight = 0.3f;  // muscle strength while falling, share of the muscle weight
  float minTime = 0.5f;       // s a fall lasts at least
  float restSpeed = 0.15f;    // m/s
  float restTime = 0.5f;      // s

  static void Reflect(FieldsOf<FallSettings>& f);
};

}  // namespace hop

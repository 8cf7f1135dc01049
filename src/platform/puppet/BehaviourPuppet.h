#pragma once
// The puppet's balance behaviour. Knocked far from its pose (a torso part farther from its
// bone than a distance that grows as the pin weight drops, for a few steps in a row) the
// puppet loses its balance: the pins let go and the body lies where it falls, its muscles
// soft. Once it rests it gets up: with the animator's get-up state for lying on its front or
// on its back when the controller has one (the character is placed at the body, facing the
// way it will rise, and the pose blends from the lying body into the animation), else by a
// built-in crouch; when up it regains its balance. On its back it sits up toward its feet; on
// its front it pushes up toward its head.
//
// Events, each once per fall and in this order: onLoseBalance, onGetUp, onRegainBalance.
// Disabled (Behaviour::enabled, SetEnabled), it neither lets go nor gets up, and a fall in
// progress ends with the animation leading again.
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Reflect.h"

namespace hop {

class Puppet;

class BehaviourPuppet : public Behaviour {
 public:
  Ref<Puppet> puppet;  // when unset, the first Puppet under this object's root
  // A running start or a hard landing leaves the torso 10 to 15 cm behind its pose; a blow
  // that lets the pins go sends it well past these.
  float knockDistanceFirm = 0.25f;   // m (at size 1) a torso part may stray at pin weight 0.9
  float knockDistanceLoose = 0.40f;  // ... and at pin weight 0.3
  int knockSteps = 2;                // physics steps in a row beyond it
  float restSpeed = 0.15f;           // pelvis speed under which the lying body rests, m/s
  float restTime = 0.5f;             // s at rest before getting up
  float lyingMuscleWeight = 0.3f;    // muscle strength while lying, share of the muscle weight
  float pinRampTime = 0.3f;          // s to bring the pins back while getting up
  // s to blend from the lying body into the animation; a quick blend swings the limbs from
  // where they lie to where the animation has them at 8 m/s and more.
  float blendTime = 1.2f;
  // A blow to the body (not its legs, nor what it stands or lies on) lets the pins give way in
  // proportion to its impulse (N*s, at size 1; a 50 kg box at 8 m/s is about 230), so that a
  // hard hit can knock it from its pose; they come back over impactRegainTime seconds.
  float impactResistance = 200.0f;
  float impactRegainTime = 0.6f;
  std::string getUpFront = "GetUpFront";  // animator states; "" or unknown: the built-in get-up
  std::string getUpBack = "GetUpBack";
  Event onLoseBalance;
  Event onGetUp;
  Event onRegainBalance;

  static void Reflect(TypeBuilder<BehaviourPuppet>& t);
  // Switched off, it ends a fall in progress at once (not at the puppet's next step), so that
  // switching it off and on again in one call (a respawn) leaves the body balanced.
  void OnDisable() override;

  // Lying or getting up.
  [[nodiscard]] bool lostBalance() const;
  [[nodiscard]] Puppet* FindPuppet();
};

}  // namespace hop

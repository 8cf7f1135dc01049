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
#include "platform/puppet/PuppetSettings.h"

namespace hop {

class Puppet;

class BehaviourPuppet : public Behaviour {
 public:
  Ref<Puppet> puppet;  // when unset, the first Puppet under this object's root
  BalanceSettings settings;  // reflected as the component's own fields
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

/*
 * Links the balance settings, get-up state names and events to the puppet, whose core runs the
 * balance rules. Puppet::RunBehaviours copies the settings into the core at each step while this
 * component is enabled, so a change made in play counts from the next step. The events are fired
 * by Puppet::Fire.
 */
#include "platform/puppet/BehaviourPuppet.h"

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"

namespace hop {

HOP_COMPONENT(BehaviourPuppet)

void BalanceSettings::Reflect(FieldsOf<BalanceSettings>& f) {
  f.Field("knockDistanceFirm", &BalanceSettings::knockDistanceFirm)
      .Field("knockDistanceLoose", &BalanceSettings::knockDistanceLoose)
      .Field("knockSteps", &BalanceSettings::knockSteps)
      .Field("restSpeed", &BalanceSettings::restSpeed)
      .Field("restTime", &BalanceSettings::restTime)
      .Field("lyingMuscleWeight", &BalanceSettings::lyingMuscleWeight)
      .Field("pinRampTime", &BalanceSettings::pinRampTime)
      .Field("blendTime", &BalanceSettings::blendTime)
      .Field("impactResistance", &BalanceSettings::impactResistance)
      .Field("impactRegainTime", &BalanceSettings::impactRegainTime)
      .Field("crouchTime", &BalanceSettings::crouchTime)
      .Field("standTime", &BalanceSettings::standTime)
      .Field("maxGetUpTime", &BalanceSettings::maxGetUpTime);
}

void BehaviourPuppet::Reflect(TypeBuilder<BehaviourPuppet>& t) {
  t.Field("puppet", &BehaviourPuppet::puppet)
      .Fields(&BehaviourPuppet::settings)
      .Field("getUpFront", &BehaviourPuppet::getUpFront)
      .Field("getUpBack", &BehaviourPuppet::getUpBack)
      .Event("onLoseBalance", &BehaviourPuppet::onLoseBalance)
      .Event("onGetUp", &BehaviourPuppet::onGetUp)
      .Event("onRegainBalance", &BehaviourPuppet::onRegainBalance);
}

void BehaviourPuppet::OnDisable() {
  Puppet* p = FindPuppet();
  // Enabling needs no counterpart here: RunBehaviours sets the same switch from isActiveAndEnabled
  // at each step.
  if (p && p->core()) p->core()->SetBalanceEnabled(false);
}

Puppet* BehaviourPuppet::FindPuppet() {
  if (!puppet) puppet = transform().root().gameObject().GetComponentInChildren<Puppet>(true);
  return puppet.Get();
}

bool BehaviourPuppet::lostBalance() const {
  Puppet* p = const_cast<BehaviourPuppet*>(this)->FindPuppet();
  // Without a built core there is no balance to lose, so the answer is false. The switch is tested
  // before the phase, so a disabled balance gives false whatever phase the core holds.
  return p && p->core() && p->core()->balanceEnabled() &&
         p->core()->balancePhase() != BalancePhase::balanced;
}

}  // namespace hop

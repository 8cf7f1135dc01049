#include "platform/puppet/BehaviourPuppet.h"

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"

namespace hop {

HOP_COMPONENT(BehaviourPuppet)

void BehaviourPuppet::Reflect(TypeBuilder<BehaviourPuppet>& t) {
  t.Field("puppet", &BehaviourPuppet::puppet)
      .Field("knockDistanceFirm", &BehaviourPuppet::knockDistanceFirm)
      .Field("knockDistanceLoose", &BehaviourPuppet::knockDistanceLoose)
      .Field("knockSteps", &BehaviourPuppet::knockSteps)
      .Field("restSpeed", &BehaviourPuppet::restSpeed)
      .Field("restTime", &BehaviourPuppet::restTime)
      .Field("lyingMuscleWeight", &BehaviourPuppet::lyingMuscleWeight)
      .Field("pinRampTime", &BehaviourPuppet::pinRampTime)
      .Field("blendTime", &BehaviourPuppet::blendTime)
      .Field("impactResistance", &BehaviourPuppet::impactResistance)
      .Field("impactRegainTime", &BehaviourPuppet::impactRegainTime)
      .Field("getUpFront", &BehaviourPuppet::getUpFront)
      .Field("getUpBack", &BehaviourPuppet::getUpBack)
      .Event("onLoseBalance", &BehaviourPuppet::onLoseBalance)
      .Event("onGetUp", &BehaviourPuppet::onGetUp)
      .Event("onRegainBalance", &BehaviourPuppet::onRegainBalance);
}

void BehaviourPuppet::OnDisable() {
  Puppet* p = FindPuppet();
  if (p && p->core()) p->core()->SetBalanceEnabled(false);
}

Puppet* BehaviourPuppet::FindPuppet() {
  if (!puppet) puppet = transform().root().gameObject().GetComponentInChildren<Puppet>(true);
  return puppet.Get();
}

bool BehaviourPuppet::lostBalance() const {
  Puppet* p = const_cast<BehaviourPuppet*>(this)->FindPuppet();
  return p && p->core() && p->core()->balanceEnabled() &&
         p->core()->balancePhase() != BalancePhase::balanced;
}

}  // namespace hop

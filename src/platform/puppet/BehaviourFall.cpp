/*
 * Carries a fall request from game code to the puppet's core and answers whether a fall is under
 * way. Activate only sets pending_; Puppet::RunBehaviours hands it to the core and clears it at
 * the puppet's next step.
 */
#include "platform/puppet/BehaviourFall.h"

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"

namespace hop {

HOP_COMPONENT(BehaviourFall)

void FallSettings::Reflect(FieldsOf<FallSettings>& f) {
  f.Field("muscleWeight", &FallSettings::muscleWeight)
      .Field("minTime", &FallSettings::minTime)
      .Field("restSpeed", &FallSettings::restSpeed)
      .Field("restTime", &FallSettings::restTime);
}

void BehaviourFall::Reflect(TypeBuilder<BehaviourFall>& t) {
  t.Field("puppet", &BehaviourFall::puppet)
      .Fields(&BehaviourFall::settings)
      .Method("Activate", &BehaviourFall::Activate)
      .Event("onEndFall", &BehaviourFall::onEndFall);
}

void BehaviourFall::OnDisable() {
  // Drops a request that no step has taken up yet, so enabling the component again does not start
  // an old fall.
  pending_ = false;
  Puppet* p = FindPuppet();
  if (p && p->core()) p->core()->SetFallEnabled(false);
}

Puppet* BehaviourFall::FindPuppet() {
  if (!puppet) puppet = transform().root().gameObject().GetComponentInChildren<Puppet>(true);
  return puppet.Get();
}

void BehaviourFall::Activate() {
  // Taken up at the puppet's next step, once its behaviours' switches are read.
  if (isActiveAndEnabled()) pending_ = true;
}

bool BehaviourFall::falling() const {
  // A waiting request already counts as falling, so a caller that asks right after Activate gets
  // true.
  if (pending_) return true;
  Puppet* p = const_cast<BehaviourFall*>(this)->FindPuppet();
  return p && p->core() && p->core()->falling();
}

}  // namespace hop

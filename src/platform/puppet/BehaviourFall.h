#pragma once
// The puppet's fall behaviour. Activate() starts a limp fall: the pins let go and the muscles
// go soft until the body comes to rest on something (its pelvis slower than restSpeed for
// restTime, after at least minTime). Then onEndFall fires; when the balance behaviour is
// enabled it takes the body over from there and gets it up.
//
// Disabled (Behaviour::enabled, SetEnabled), Activate does nothing and a fall in progress ends
// with the animation leading again.
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "platform/puppet/PuppetSettings.h"

namespace hop {

class Puppet;

class BehaviourFall : public Behaviour {
 public:
  Ref<Puppet> puppet;         // when unset, the first Puppet under this object's root
  FallSettings settings;  // reflected as the component's own fields
  Event onEndFall;

  static void Reflect(TypeBuilder<BehaviourFall>& t);

  // Switched off, it ends a fall in progress at once (see BehaviourPuppet::OnDisable).
  void OnDisable() override;
  void Activate();
  [[nodiscard]] bool falling() const;
  [[nodiscard]] Puppet* FindPuppet();

 private:
  friend class Puppet;
  bool pending_ = false;  // activated before the puppet was built
};

}  // namespace hop

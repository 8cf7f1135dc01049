#pragma once
// Footsteps: a random clip of somPassos on the source of this object each time SomPasso is
// called. The running animations call it from their clip events ("SomPasso"), so it sits on
// the object of the character's animator.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace hop {

class AudioSource;

class SomPassos : public Behaviour {
 public:
  Ref<AudioSource> som;                // the source on this object (taken at start)
  std::vector<std::string> somPassos;  // footstep clips

  static void Reflect(TypeBuilder<SomPassos>& t);
  void Start() override;

  void SomPasso();
};

}  // namespace hop

#pragma once
// An effect that sounds each time it is shown: a random clip of somPossivel when it starts and
// each later time its object is enabled (pooled effects are switched off and on again). The
// first enabling, before it has started, plays nothing of its own.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace hop {

class AudioSource;

class SomRandomEfeito : public Behaviour {
 public:
  Ref<AudioSource> som;                  // the source on this object (taken at start)
  std::vector<std::string> somPossivel;  // the clips

  static void Reflect(TypeBuilder<SomRandomEfeito>& t);
  void Start() override;
  void OnEnable() override;

  void TocarSom();

 private:
  bool comecou_ = false;
};

}  // namespace hop

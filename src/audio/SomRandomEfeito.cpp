/*
 * Plays a random clip at start and at each later enabling, with comecou_ keeping the first
 * enabling silent.
 */
#include "audio/SomRandomEfeito.h"

#include "audio/SorteioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(SomRandomEfeito)

void SomRandomEfeito::Reflect(TypeBuilder<SomRandomEfeito>& t) {
  t.Field("somPossivel", &SomRandomEfeito::somPossivel)
      .Method("TocarSom", &SomRandomEfeito::TocarSom);
}

void SomRandomEfeito::Start() {
  som = gameObject().GetComponent<AudioSource>();
  // Set once the source has been looked up, so OnEnable does not play before then.
  comecou_ = true;
  TocarSom();
}

void SomRandomEfeito::OnEnable() {
  if (comecou_) TocarSom();
}

void SomRandomEfeito::TocarSom() {
  TocaSorteado(som.Get(), somPossivel, "SomRandomEfeito.somPossivel");
}

}  // namespace hop

#include "audio/SomPassos.h"

#include "audio/SorteioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(SomPassos)

void SomPassos::Reflect(TypeBuilder<SomPassos>& t) {
  t.Field("somPassos", &SomPassos::somPassos).Method("SomPasso", &SomPassos::SomPasso);
}

void SomPassos::Start() {
  som = gameObject().GetComponent<AudioSource>();
}

void SomPassos::SomPasso() {
  // A step can come before Start in the frame the character is made.
  if (!som) som = gameObject().GetComponent<AudioSource>();
  TocaSorteado(som.Get(), somPassos, "SomPassos.somPassos");
}

}  // namespace hop

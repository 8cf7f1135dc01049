/*
 * Registers the size component and exposes its one number to reflection as "masterScale".
 */
#include "platform/puppet/PuppetScale.h"

#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(PuppetScale)

void PuppetScale::Reflect(TypeBuilder<PuppetScale>& t) {
  t.Field("masterScale", &PuppetScale::masterScale);
}

}  // namespace hop

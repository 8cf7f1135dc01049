#include "platform/puppet/PuppetScale.h"

namespace hop {

HOP_COMPONENT(PuppetScale)

void PuppetScale::Reflect(TypeBuilder<PuppetScale>& t) {
  t.Field("masterScale", &PuppetScale::masterScale);
}

}  // namespace hop

/*
 * Exposes the scene's effect pools to scene data under their field names. It adds no behaviour:
 * callers read the field they need and ask that pool for a copy.
 */
#include "world/pools/PoolingCentral.h"

#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(PoolingCentral)

void PoolingCentral::Reflect(TypeBuilder<PoolingCentral>& t) {
  t.Field("EfeitoFinalGrow", &PoolingCentral::EfeitoFinalGrow)
      .Field("EfeitoFinalJoin", &PoolingCentral::EfeitoFinalJoin)
      .Field("EfeitoSplashWater", &PoolingCentral::EfeitoSplashWater)
      .Field("EfeitoMorre", &PoolingCentral::EfeitoMorre)
      .Field("EfeitoJump", &PoolingCentral::EfeitoJump)
      .Field("EfeitoGroundEnd", &PoolingCentral::EfeitoGroundEnd);
}

}  // namespace hop

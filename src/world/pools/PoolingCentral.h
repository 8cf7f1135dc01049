#pragma once
// The scene's registry of named effect pools. The run controllers find it when they start and
// take effects from the pool of the use they need.
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "world/pools/PoolObjs.h"

namespace hop {

class PoolingCentral : public Behaviour {
 public:
  Ref<PoolObjs> EfeitoFinalGrow;    // burst around the crowd leader at the end point
  Ref<PoolObjs> EfeitoFinalJoin;    // puff where a runner joins the leader
  Ref<PoolObjs> EfeitoSplashWater;  // splash where a runner or a body part enters water
  Ref<PoolObjs> EfeitoMorre;        // puff where a crowd runner is lost
  Ref<PoolObjs> EfeitoJump;         // puff where a crowd runner takes off
  Ref<PoolObjs> EfeitoGroundEnd;    // mark where the leader lands in a final zone

  static void Reflect(TypeBuilder<PoolingCentral>& t);
};

}  // namespace hop

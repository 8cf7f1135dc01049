/*
 * Passes a scene's substep and solver counts to PhysicsWorld on Awake; the world goes back to the
 * asset's values by itself when the scene unloads.
 */
#include "platform/physics/ScenePhysics.h"

#include "platform/core/ReflectCodecs.h"
#include "platform/physics/PhysicsWorld.h"

namespace hop {

HOP_COMPONENT(ScenePhysics)

void ScenePhysics::Reflect(TypeBuilder<ScenePhysics>& t) {
  t.Field("substeps", &ScenePhysics::substeps)
      .Field("solverIterations", &ScenePhysics::solverIterations);
}

bool ScenePhysics::Validate(std::string& why) const {
  if (substeps < 0 || substeps > 16) return why = "substeps must be 0 to 16", false;
  if (solverIterations < 0 || solverIterations > 100)
    return why = "solverIterations must be 0 to 100", false;
  return true;
}

void ScenePhysics::Awake() {
  // Creates the Space if there is none yet, since SetStepEffort goes through space().
  if (PhysicsWorld* world = PhysicsWorld::Get()) world->SetStepEffort(substeps, solverIterations);
}

}  // namespace hop

// A scene's own physics effort lasts while the scene does.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Space.h"

namespace hop {
namespace {

TEST(ScenePhysics, ASceneSetsItsOwnEffortAndTheNextSceneGetsTheAssetsBack) {
  Engine engine;
  // A copy taken before the scene loads, to compare with once the scene's values are gone.
  const PhysicsSettings asset = PhysicsWorld::AssetSettings();
  ASSERT_TRUE(engine.LoadSceneJson(
      R"({"objects": [{"name": "Fisica", "components": [
            {"type": "ScenePhysics", "substeps": 2, "solverIterations": 6}]},
          {"name": "Caixa", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})"))
      << engine.lastError();
  // One frame runs before the world's settings are read.
  engine.Frame(0.02f);
  PhysicsWorld& world = *PhysicsWorld::Get();
  EXPECT_EQ(world.space().settings().substeps, 2);
  EXPECT_EQ(world.space().settings().solverIterations, 6);

  // Only the iterations: the substeps stay the asset's.
  world.OnSceneUnload();
  EXPECT_EQ(world.space().settings().substeps, asset.substeps);
  // 0 means "leave as it is", so this call changes the iterations alone.
  world.SetStepEffort(0, 3);
  EXPECT_EQ(world.space().settings().substeps, asset.substeps);
  EXPECT_EQ(world.space().settings().solverIterations, 3);

  // 40 is above the limit of 16, so the whole load fails with the range in its error, instead of
  // the value being cut down to fit.
  EXPECT_FALSE(engine.LoadSceneJson(
      R"({"objects": [{"name": "F", "components": [{"type": "ScenePhysics", "substeps": 40}]}]})"));
  EXPECT_NE(engine.lastError().find("substeps must be 0 to 16"), std::string::npos)
      << engine.lastError();
}

}  // namespace
}  // namespace hop

/*
 * Runs a small Bullet world, optionally with a static ground box whose top lies at y = 0, and
 * advances it in equal substeps. Hooks added by callers run before each substep, in the order they
 * were added. Parts owns the Bullet objects, and pointers from AddBox stay valid until the
 * BareWorld is destroyed.
 */
#include "platform/puppet/BareWorld.h"

#include <btBulletDynamicsCommon.h>

namespace hop {

// Order matters: world is built from the four members above it, and bodies are destroyed before
// the shapes they point to.
struct BareWorld::Parts {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

BareWorld::BareWorld(const BareWorldSettings& settings)
    : settings_(settings), parts_(std::make_unique<Parts>()) {
  world_ = &parts_->world;
  world_->setGravity(btVector3(0, -9.81f, 0));
  btContactSolverInfo& info = world_->getSolverInfo();
  info.m_numIterations = settings_.iterations;
  info.m_erp = 0.2f;
  info.m_globalCfm = 0.0f;
  // The final true asks for the call before each substep; this is stored as the world's user info,
  // where PreTick finds it.
  world_->setInternalTickCallback(&BareWorld::PreTick, this, true);
  if (settings_.ground) {
    auto shape = std::make_unique<btBoxShape>(btVector3(200, 1, 200));
    // Mass 0 makes the body static.
    btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, shape.get());
    ci.m_startWorldTransform.setOrigin(btVector3(0, -1, 0));
    ci.m_friction = 0.8f;
    auto body = std::make_unique<btRigidBody>(ci);
    world_->addRigidBody(body.get());
    parts_->shapes.push_back(std::move(shape));
    parts_->bodies.push_back(std::move(body));
  }
}

BareWorld::~BareWorld() {
  // The bodies are destroyed before the world, so they are taken out first and it keeps no
  // dangling pointers.
  for (auto& body : parts_->bodies) world_->removeRigidBody(body.get());
}

void BareWorld::AddPreSubstep(std::function<void(float)> hook) {
  hooks_.push_back(std::move(hook));
}

void BareWorld::PreTick(btDynamicsWorld* world, float timeStep) {
  auto* self = static_cast<BareWorld*>(world->getWorldUserInfo());
  for (auto& hook : self->hooks_) hook(timeStep);
}

void BareWorld::Step(float dt) {
  const int n = settings_.substeps;
  // With dt = 0.02 and n = 4 Bullet takes steps of 0.005. n must be above 0.
  world_->stepSimulation(dt, n, dt / static_cast<float>(n));
}

btRigidBody* BareWorld::AddBox(const glm::vec3& halfExtents, float mass, const glm::vec3& position,
                               const glm::vec3& velocity) {
  auto shape = std::make_unique<btBoxShape>(btVector3(halfExtents.x, halfExtents.y, halfExtents.z));
  btVector3 inertia;
  shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape.get(), inertia);
  ci.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
  ci.m_friction = 0.8f;
  auto body = std::make_unique<btRigidBody>(ci);
  body->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
  // Keeps Bullet from putting the box to sleep once it rests.
  body->setActivationState(DISABLE_DEACTIVATION);
  world_->addRigidBody(body.get());
  btRigidBody* raw = body.get();
  parts_->shapes.push_back(std::move(shape));
  parts_->bodies.push_back(std::move(body));
  return raw;
}

}  // namespace hop

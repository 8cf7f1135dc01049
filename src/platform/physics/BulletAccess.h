#pragma once
// For platform modules that drive Bullet themselves (the puppet), not for game code: the
// physics world's Bullet objects and its substep hooks.
//
// - The world is a btDiscreteDynamicsWorld with the sequential impulse solver. Each fixed
//   step runs `substeps` Bullet steps of h = dt/substeps, each a separate
//   stepSimulation(h, 0, h) call, so Bullet clears forces after every substep: a force
//   applied in a pre-substep hook acts for that substep only and never piles up.
// - Pre-substep hooks run inside each Bullet substep, after gravity and this step's share
//   of the Rigidbody forces were applied and before collision and the solver.
// - A Rigidbody's btRigidBody lives as long as the component is enabled; its world
//   transform is the centre of mass frame (see Rigidbody::centerOfMass), which changes only
//   when its colliders change. Constraints you add to it stay valid while it is removed and
//   re-added (layer, kinematic or shape changes); remove them before the Rigidbody is
//   disabled. Leave its user pointer, its mass properties (use SetInertiaTensor) and its
//   collision flags to us.
// - Objects you add to the world yourself collide by Bullet's group/mask rules (take
//   LayerGroup/LayerCollisionMask to follow the layer table) but raise no events and are
//   not seen by queries.
#include <functional>

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btRigidBody;

namespace hop {

class Collider;
class Rigidbody;

namespace physics {

// The running engine's Bullet world (made on first use); null without an engine.
[[nodiscard]] btDiscreteDynamicsWorld* BulletWorld();
// The body behind a Rigidbody; null while it is not simulated.
[[nodiscard]] btRigidBody* BulletBody(const Rigidbody& rb);
// Back from Bullet; null for objects that are not ours. `childIndex` is a contact's or a
// ray's shape index into a body of several colliders.
[[nodiscard]] Rigidbody* RigidbodyOf(const btCollisionObject* object);
[[nodiscard]] Collider* ColliderOf(const btCollisionObject* object, int childIndex = 0);
// Called before every substep with its length h, in the order added; 0 without an engine.
int AddPreSubstep(std::function<void(btDynamicsWorld& world, float h)> hook);
void RemovePreSubstep(int handle);
// Bullet filter group and mask of a layer under the layer collision table.
[[nodiscard]] int LayerGroup(int layer);
[[nodiscard]] int LayerCollisionMask(int layer);

}  // namespace physics
}  // namespace hop

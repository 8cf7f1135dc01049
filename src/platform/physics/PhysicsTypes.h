#pragma once
// Small value types shared by the physics components, the queries and the Bullet world.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace hop {

// How AddForce / AddTorque treat their vector. Force and Acceleration act for exactly one
// fixed step (the next one); Impulse and VelocityChange are added at the start of it.
enum class ForceMode {
  Force,           // N (N·m for torque): Δv = F/m · dt
  Acceleration,    // m/s² (rad/s²): Δv = a · dt, whatever the mass
  Impulse,         // N·s: Δv = J/m
  VelocityChange,  // m/s (rad/s): Δv as given, whatever the mass
};

// Whether a query sees trigger colliders. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Axes a body may not move along or turn about, in world axes. Combine with |.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 7) - 2,
};
[[nodiscard]] constexpr RigidbodyConstraints operator|(RigidbodyConstraints a,
                                                       RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
// True when every axis of `flag` is frozen in `c`.
[[nodiscard]] constexpr bool Has(RigidbodyConstraints c, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(c) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

// A set of the 32 layers, one bit each (bit n is layer n). Converts from the int masks that
// game fields hold (-1 or ~0 is every layer).
struct LayerMask {
  uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}
  constexpr LayerMask(int bits) : value(static_cast<uint32_t>(bits)) {}

  [[nodiscard]] constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && (value >> layer & 1u) != 0;
  }
  friend constexpr bool operator==(LayerMask, LayerMask) = default;

  // Layer names from the physics settings asset; -1 and "" when unknown.
  [[nodiscard]] static int NameToLayer(std::string_view name);
  [[nodiscard]] static std::string LayerToName(int layer);
  // The mask of the named layers (unknown names add nothing).
  [[nodiscard]] static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace hop

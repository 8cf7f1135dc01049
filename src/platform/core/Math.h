#pragma once
// Math at the engine's boundaries: glm types, and the engine's Euler convention.
// Right-handed, y up, forward +z. Euler angles are degrees applied in the order z, x, y,
// so yaw 90 turns +z toward +x.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <limits>
#include <type_traits>

namespace hop {

using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

[[nodiscard]] quat EulerDegrees(vec3 degrees);
[[nodiscard]] inline quat EulerDegrees(float x, float y, float z) {
  return EulerDegrees({x, y, z});
}
// Inverse of EulerDegrees; each angle in [0, 360).
[[nodiscard]] vec3 ToEulerDegrees(quat q);
// Rotation facing `forward` with `up` as the up hint; `fallback` when forward is (near) zero
// or parallel to up, so looking at one's own position never yields NaN.
[[nodiscard]] quat LookRotation(vec3 forward, vec3 up, quat fallback = quat(1, 0, 0, 0));

[[nodiscard]] inline float MoveTowards(float current, float target, float maxDelta) {
  if (glm::abs(target - current) <= maxDelta) return target;
  return current + glm::sign(target - current) * maxDelta;
}

// Counters a player or a stored value can push (the star balance, counts, records) stop at the
// ends of their type instead of wrapping.
template <class T>
requires std::is_integral_v<T> [[nodiscard]] constexpr T SaturatingAdd(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
}
template <class T>
requires std::is_integral_v<T> [[nodiscard]] constexpr T SaturatingSub(T a, T b) {
  T diff{};
  if (!__builtin_sub_overflow(a, b, &diff)) return diff;
  return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
}

}  // namespace hop

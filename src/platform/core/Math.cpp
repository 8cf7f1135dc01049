#include "platform/core/Math.h"

#include <cmath>

namespace hop {

quat EulerDegrees(vec3 degrees) {
  const vec3 r = glm::radians(degrees);
  const quat qx = glm::angleAxis(r.x, vec3(1, 0, 0));
  const quat qy = glm::angleAxis(r.y, vec3(0, 1, 0));
  const quat qz = glm::angleAxis(r.z, vec3(0, 0, 1));
  return qy * qx * qz;
}

vec3 ToEulerDegrees(quat q) {
  // R = Ry * Rx * Rz; read x from the matrix's (1,2) term, then y and z.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9995f) d = 0;
    return d;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

quat LookRotation(vec3 forward, vec3 up, quat fallback) {
  const float len = glm::length(forward);
  if (!(len > 1e-6f)) return fallback;
  const vec3 f = forward / len;
  vec3 r = glm::cross(up, f);
  if (!(glm::length(r) > 1e-6f)) return fallback;
  r = glm::normalize(r);
  const vec3 u = glm::cross(f, r);
  // Columns: local +x -> r, +y -> u, +z -> f.
  return glm::quat_cast(glm::mat3(r, u, f));
}

}  // namespace hop

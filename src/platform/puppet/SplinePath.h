#pragma once
// A path through the positions of its object's children, in child order (see SplineCurve).
// A walker moves an object along it at a speed in metres per second.
#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/puppet/SplineCurve.h"

namespace hop {

class SplinePath : public Component {
 public:
  bool loop = false;  // the last point joins the first

  static void Reflect(TypeBuilder<SplinePath>& t);

  // World space; the curve follows the children when they move.
  [[nodiscard]] glm::vec3 GetPoint(float normalized) const { return Curve().PointAt(normalized); }
  [[nodiscard]] glm::vec3 GetDirection(float normalized) const {
    return Curve().DirectionAt(normalized);
  }
  [[nodiscard]] float Length() const { return Curve().Length(); }
  // Normalized position of the path's point nearest to `point`, searched with `accuracy`
  // samples along the path.
  [[nodiscard]] float NearestNormalized(const glm::vec3& point, int accuracy) const {
    return Curve().NearestNormalized(point, accuracy);
  }
  [[nodiscard]] const SplineCurve& Curve() const;

 private:
  mutable SplineCurve curve_;
  mutable std::vector<std::uint64_t> seen_;  // children's world versions when last built
  mutable bool builtLoop_ = false;
};

class SplineWalker : public Behaviour {
 public:
  Ref<SplinePath> spline;           // the path; the first one up the hierarchy when unset
  float speed = 1.0f;               // m/s along the path
  float normalizedPosition = 0.0f;  // 0 at the first point, 1 at the last
  bool loop = false;                // wrap past the end instead of stopping there
  bool lookForward = true;          // face along the path

  static void Reflect(TypeBuilder<SplineWalker>& t);

  void Update() override;
  // Puts the object at the current position now.
  void Place();

 private:
  [[nodiscard]] SplinePath* Path();
};

}  // namespace hop

#pragma once
// A smooth curve through points (centripetal Catmull-Rom, ends extended straight), measured by
// arc length: the normalized position t in [0, 1] is the travelled share of its length.
#include <glm/vec3.hpp>
#include <vector>

namespace hop {

class SplineCurve {
 public:
  void SetPoints(std::vector<glm::vec3> points, bool loop);

  [[nodiscard]] float Length() const { return length_; }
  [[nodiscard]] bool empty() const { return points_.empty(); }
  // The point at normalized position t (clamped, or wrapped on a loop).
  [[nodiscard]] glm::vec3 PointAt(float t) const;
  // Unit direction of travel at t; +z when the curve has no length.
  [[nodiscard]] glm::vec3 DirectionAt(float t) const;
  // Normalized position of the curve's point nearest to `point`: `accuracy` even samples
  // (at least 2), then a local refinement around the best one.
  [[nodiscard]] float NearestNormalized(const glm::vec3& point, int accuracy) const;

 private:
  [[nodiscard]] int SegmentCount() const;
  [[nodiscard]] glm::vec3 Control(int i) const;
  [[nodiscard]] glm::vec3 Evaluate(float u) const;  // u in [0, segments]
  [[nodiscard]] float ParamAt(float t) const;       // arc-length share to u
  [[nodiscard]] float Wrap(float t) const;

  std::vector<glm::vec3> points_;
  bool loop_ = false;
  std::vector<float> tableU_, tableS_;  // arc length at sampled parameters
  float length_ = 0.0f;
};

}  // namespace hop

/*
 * Builds a curve through the given points and lets callers address it by share of length.
 * SetPoints samples the curve into two parallel tables, parameter u and length so far; ParamAt
 * looks a share up in them, and Evaluate turns the resulting u into a point. PointAt, DirectionAt
 * and NearestNormalized all go through that path, so SetPoints must run again whenever the points
 * change.
 */
#include "platform/puppet/SplineCurve.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace hop {
namespace {
constexpr int kSamplesPerSegment = 32;
}

void SplineCurve::SetPoints(std::vector<glm::vec3> points, bool loop) {
  points_ = std::move(points);
  // With two points a loop would only run back over the same line, so it is treated as open.
  loop_ = loop && points_.size() > 2;
  tableU_.clear();
  tableS_.clear();
  length_ = 0.0f;
  const int segments = SegmentCount();
  if (segments <= 0) return;
  glm::vec3 last = Evaluate(0.0f);
  tableU_.push_back(0.0f);
  tableS_.push_back(0.0f);
  for (int i = 1; i <= segments * kSamplesPerSegment; ++i) {
    const float u = static_cast<float>(i) / kSamplesPerSegment;
    const glm::vec3 p = Evaluate(u);
    length_ += glm::length(p - last);
    last = p;
    tableU_.push_back(u);
    tableS_.push_back(length_);
  }
}

int SplineCurve::SegmentCount() const {
  const int n = static_cast<int>(points_.size());
  if (n < 2) return 0;
  return loop_ ? n : n - 1;
}

glm::vec3 SplineCurve::Control(int i) const {
  const int n = static_cast<int>(points_.size());
  // The second modulo brings negative indices into range: with 4 points, -1 becomes 3.
  if (loop_) return points_[static_cast<std::size_t>(((i % n) + n) % n)];
  // Mirrors the neighbour through the end point, which gives the end segments the fourth control
  // they need.
  if (i < 0) return 2.0f * points_[0] - points_[1];
  if (i >= n) return 2.0f * points_[n - 1] - points_[n - 2];
  return points_[static_cast<std::size_t>(i)];
}

glm::vec3 SplineCurve::Evaluate(float u) const {
  // Centripetal knots: uneven spacing neither overshoots nor loops back.
  const int segments = SegmentCount();
  // Needs at least one segment. The last u belongs to the last segment: with 3 segments, u = 3
  // gives i = 2 and f = 1.
  const int i = std::clamp(static_cast<int>(std::floor(u)), 0, segments - 1);
  const float f = std::clamp(u - static_cast<float>(i), 0.0f, 1.0f);
  const glm::vec3 p0 = Control(i - 1), p1 = Control(i), p2 = Control(i + 1), p3 = Control(i + 2);
  auto knot = [](const glm::vec3& a, const glm::vec3& b) {
    // The lower bound keeps coincident points from producing equal knots and a division by zero in
    // mix.
    return std::max(std::sqrt(glm::length(b - a)), 1e-4f);
  };
  const float t0 = 0.0f, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  const float t = t1 + f * (t2 - t1);
  auto mix = [t](const glm::vec3& a, const glm::vec3& b, float ta, float tb) {
    return ((tb - t) * a + (t - ta) * b) / (tb - ta);
  };
  const glm::vec3 a1 = mix(p0, p1, t0, t1), a2 = mix(p1, p2, t1, t2), a3 = mix(p2, p3, t2, t3);
  const glm::vec3 b1 = mix(a1, a2, t0, t2), b2 = mix(a2, a3, t1, t3);
  return mix(b1, b2, t1, t2);
}

float SplineCurve::Wrap(float t) const {
  if (loop_) return t - std::floor(t);
  return std::clamp(t, 0.0f, 1.0f);
}

float SplineCurve::ParamAt(float t) const {
  const float s = Wrap(t) * length_;
  // The first entry at or beyond s closes the interval; u is then interpolated linearly inside it.
  const auto it = std::lower_bound(tableS_.begin(), tableS_.end(), s);
  if (it == tableS_.begin()) return 0.0f;
  if (it == tableS_.end()) return tableU_.back();
  const std::size_t i = static_cast<std::size_t>(it - tableS_.begin());
  const float span = tableS_[i] - tableS_[i - 1];
  const float f = span > 0.0f ? (s - tableS_[i - 1]) / span : 0.0f;
  return tableU_[i - 1] + f * (tableU_[i] - tableU_[i - 1]);
}

glm::vec3 SplineCurve::PointAt(float t) const {
  if (points_.empty()) return glm::vec3(0.0f);
  if (points_.size() == 1) return points_[0];
  return Evaluate(ParamAt(t));
}

glm::vec3 SplineCurve::DirectionAt(float t) const {
  if (length_ <= 0.0f) return glm::vec3(0, 0, 1);
  const float u = ParamAt(t);
  const float du = 1e-3f;
  const float segments = static_cast<float>(SegmentCount());
  // At either end the clamp makes this a one-sided difference.
  const glm::vec3 d = Evaluate(std::min(u + du, segments)) - Evaluate(std::max(u - du, 0.0f));
  const float len = glm::length(d);
  return len > 0.0f ? d / len : glm::vec3(0, 0, 1);
}

float SplineCurve::NearestNormalized(const glm::vec3& point, int accuracy) const {
  if (length_ <= 0.0f) return 0.0f;
  const int n = std::max(accuracy, 2);
  auto distance = [&](float t) {
    const glm::vec3 d = PointAt(t) - point;
    return glm::dot(d, d);
  };
  float best = 0.0f, bestD = distance(0.0f);
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float d = distance(t);
    if (d < bestD) best = t, bestD = d;
  }
  // Golden-section search within one sample on either side.
  const float step = 1.0f / static_cast<float>(n);
  // On a loop the bracket may leave [0, 1]; PointAt wraps it.
  float lo = loop_ ? best - step : std::max(0.0f, best - step);
  float hi = loop_ ? best + step : std::min(1.0f, best + step);
  constexpr float kGolden = 0.618034f;
  float a = hi - kGolden * (hi - lo), b = lo + kGolden * (hi - lo);
  float da = distance(a), db = distance(b);
  // Each round keeps 0.618 of the bracket and reuses one distance, so 24 rounds shrink it to about
  // a hundred-thousandth.
  for (int i = 0; i < 24; ++i) {
    if (da < db) {
      hi = b, b = a, db = da;
      a = hi - kGolden * (hi - lo), da = distance(a);
    } else {
      lo = a, a = b, da = db;
      b = lo + kGolden * (hi - lo), db = distance(b);
    }
  }
  const float refined = 0.5f * (lo + hi);
  return distance(refined) < bestD ? Wrap(refined) : Wrap(best);
}

}  // namespace hop

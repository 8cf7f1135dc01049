/*
 * Keeps a curve in step with an object's children and moves walkers along it. Each query on
 * SplinePath goes through Curve(), which rebuilds the cached curve only when something has
 * changed. SplineWalker advances its normalized position every Update and then places its object
 * from it.
 */
#include "platform/puppet/SplinePath.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"

namespace hop {

HOP_COMPONENT(SplinePath)
HOP_COMPONENT(SplineWalker)

void SplinePath::Reflect(TypeBuilder<SplinePath>& t) {
  t.Field("loop", &SplinePath::loop);
}

const SplineCurve& SplinePath::Curve() const {
  const auto& children = transform().children();
  // A changed loop flag, child count or child world version makes the curve stale; the scan stops
  // at the first difference.
  bool stale = builtLoop_ != loop || seen_.size() != children.size();
  for (std::size_t i = 0; !stale && i < children.size(); ++i) {
    stale = seen_[i] != children[i]->worldVersion();
  }
  if (stale) {
    std::vector<glm::vec3> points;
    seen_.clear();
    for (const Transform* child : children) {
      points.push_back(child->position());
      seen_.push_back(child->worldVersion());
    }
    curve_.SetPoints(std::move(points), loop);
    builtLoop_ = loop;
  }
  return curve_;
}

void SplineWalker::Reflect(TypeBuilder<SplineWalker>& t) {
  t.Field("enabled", &SplineWalker::enabled);
  t.Field("spline", &SplineWalker::spline);
  t.Field("speed", &SplineWalker::speed);
  t.Field("normalizedPosition", &SplineWalker::normalizedPosition);
  t.Field("loop", &SplineWalker::loop);
  t.Field("lookForward", &SplineWalker::lookForward);
}

SplinePath* SplineWalker::Path() {
  // The path found is stored in the field, so the search runs only while it is unset.
  if (!spline) spline = gameObject().GetComponentInParent<SplinePath>();
  return spline.Get();
}

void SplineWalker::Update() {
  SplinePath* path = Path();
  if (!path) return;
  const float length = path->Length();
  // Dividing by length turns metres into a share: 2 m/s for 0.5 s on 10 m adds 0.1.
  if (length > 0.0f) normalizedPosition += speed * Time::deltaTime() / length;
  normalizedPosition = loop ? normalizedPosition - std::floor(normalizedPosition)
                            : std::clamp(normalizedPosition, 0.0f, 1.0f);
  Place();
}

void SplineWalker::Place() {
  SplinePath* path = Path();
  if (!path || path->Curve().empty()) return;
  const glm::vec3 at = path->GetPoint(normalizedPosition);
  transform().SetPosition(at);
  if (lookForward) transform().LookAt(at + path->GetDirection(normalizedPosition));
}

}  // namespace hop

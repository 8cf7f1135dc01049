#pragma once
// The anchored rectangle of a UI object, laid out inside its parent's rect in canvas units.
//
// anchorMin / anchorMax are fractions of the parent's rect (equal anchors pin a point, apart
// they stretch); sizeDelta is added to the anchors' span; the pivot (fractions of the own rect)
// sits at anchoredPosition from the pivot's point between the anchors. The transform's scale
// scales the rect about its pivot, and everything under it; the transform's position and
// rotation play no part. An object under a canvas without a UIRect fills its parent.
#include <optional>

#include "platform/core/Component.h"
#include "platform/ui/Layout.h"

namespace hop {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace hop

namespace hop::ui {

class UIRect : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};  // canvas units
  glm::vec2 sizeDelta{100.0f};       // canvas units

  // The rect in screen pixels now; zero-sized at the origin when no canvas is above it.
  [[nodiscard]] Rect screenRect() const;
  // Its size in its parent's canvas units (before scales).
  [[nodiscard]] glm::vec2 size() const;

  static void Reflect(TypeBuilder<UIRect>& t);
};

// The space of `object` (its rect and mapping to the screen) laid out in its parent's space.
[[nodiscard]] UISpace ChildSpace(const UISpace& parent, const GameObject& object);
// The space of `object`, found by walking up to its canvas; nullopt when there is none.
[[nodiscard]] std::optional<UISpace> SpaceOf(const GameObject& object);

}  // namespace hop::ui

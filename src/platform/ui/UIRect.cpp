/*
 * Finds where a UI object lies on the screen by recursing up the transforms to the root canvas,
 * then laying out each level inside the one above on the way back. No result is kept here, so each
 * query repeats the walk and uses the current anchors and scales.
 */
#include "platform/ui/UIRect.h"

#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Canvas.h"

namespace hop::ui {

HOP_COMPONENT(UIRect)

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
  t.Field("anchorMin", &UIRect::anchorMin);
  t.Field("anchorMax", &UIRect::anchorMax);
  t.Field("pivot", &UIRect::pivot);
  t.Field("anchoredPosition", &UIRect::anchoredPosition);
  t.Field("sizeDelta", &UIRect::sizeDelta);
}

Rect UIRect::screenRect() const {
  const std::optional<UISpace> s = SpaceOf(gameObject());
  return s ? s->screenRect() : Rect{};
}

glm::vec2 UIRect::size() const {
  const std::optional<UISpace> s = SpaceOf(gameObject());
  return s ? s->rect.size : glm::vec2(0.0f);
}

UISpace ChildSpace(const UISpace& parent, const GameObject& object) {
  const glm::vec2 scale(object.transform().localScale);
  if (const UIRect* r = object.GetComponent<UIRect>()) {
    // With anchors 0 and 1 across a parent 800 wide, a sizeDelta of -20 gives a width of 780.
    const Rect local = AnchoredRect(parent.rect, r->anchorMin, r->anchorMax, r->pivot,
                                    r->anchoredPosition, r->sizeDelta);
    return parent.Child(local, r->pivot, scale);
  }
  return parent.Child(parent.rect, glm::vec2(0.5f), scale);
}

std::optional<UISpace> SpaceOf(const GameObject& object) {
  // A canvas that is not the root does not end the walk: it is laid out in its parent like other
  // objects.
  if (const Canvas* c = object.GetComponent<Canvas>(); c && c->isRootCanvas()) return c->space();
  const Transform* parent = object.transform().parent();
  if (parent == nullptr) return std::nullopt;
  const std::optional<UISpace> above = SpaceOf(parent->gameObject());
  if (!above) return std::nullopt;
  return ChildSpace(*above, object);
}

}  // namespace hop::ui

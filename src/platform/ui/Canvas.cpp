/*
 * Works out the size and scale of the UI. ScreenSize chooses the pixel size, scaleFactor turns it
 * into pixels per unit, and space combines both into the root rect for the layout below. Nothing
 * is cached, so a changed screen size shows in the next call.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"

namespace hop::ui {

HOP_COMPONENT(Canvas)

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.Field("sortOrder", &Canvas::sortOrder);
}

bool Canvas::Validate(std::string& why) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) {
    why = "referenceResolution must be positive";
    return false;
  }
  if (matchWidthOrHeight < 0 || matchWidthOrHeight > 1) {
    why = "matchWidthOrHeight must be within 0..1";
    return false;
  }
  return true;
}

glm::vec2 Canvas::ScreenSize() {
  const RenderSystem* render = RenderSystem::Get();
  if (render != nullptr && render->drawsPixels()) return render->screenSize();
  const glm::ivec2 input = Input::screenSize();
  if (input.x > 0 && input.y > 0) return input;
  // Without a render system the fallback is half the default reference, giving a scale of 0.5.
  return render != nullptr ? glm::vec2(render->screenSize()) : glm::vec2(540.0f, 960.0f);
}

float Canvas::scaleFactor() const {
  return CanvasScaleFactor(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

UISpace Canvas::space() const {
  return UISpace::Root(ScreenSize(), scaleFactor());
}

bool Canvas::isRootCanvas() const {
  const Transform* parent = transform().parent();
  // The search starts at the parent, so it cannot find this canvas itself.
  return parent == nullptr || parent->gameObject().GetComponentInParent<Canvas>() == nullptr;
}

}  // namespace hop::ui

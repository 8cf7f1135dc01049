#pragma once
// A screen-space canvas: the root of a tree of UI objects drawn over the 3D scene.
//
// Its units are reference pixels: the canvas is scaled so that its reference resolution fits the
// screen by width, by height or by a blend of the two (matchWidthOrHeight), and the objects under
// it lay themselves out in those units with UIRect. Canvases draw by sortOrder (higher on top;
// equal orders in scene order); a canvas inside another one is just a part of its tree.
#include <glm/vec2.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Layout.h"

namespace hop {
template <class T>
class TypeBuilder;
}

namespace hop::ui {

class Canvas : public Behaviour {
 public:
  glm::vec2 referenceResolution{1080.0f, 1920.0f};  // reference pixels
  float matchWidthOrHeight = 0.0f;                  // 0 width .. 1 height
  int sortOrder = 0;

  // Screen pixels per canvas unit, for the screen as it is now.
  [[nodiscard]] float scaleFactor() const;
  // The canvas's own rect (the whole screen) and its mapping to screen pixels.
  [[nodiscard]] UISpace space() const;
  // Not inside another canvas.
  [[nodiscard]] bool isRootCanvas() const;

  // The screen in pixels that the UI lays out for: the window's drawable size while one is
  // drawn into; headless, the input's screen size (the pointer's space), once the app sets it,
  // else the render system's.
  [[nodiscard]] static glm::vec2 ScreenSize();

  bool Validate(std::string& why) const override;
  static void Reflect(TypeBuilder<Canvas>& t);
};

}  // namespace hop::ui

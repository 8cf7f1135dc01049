#pragma once
// The UI's engine system. At the start of each frame, before any behaviour runs, it gives the
// pointer's press to the button or toggle under it (claiming it from the game: see Input.h)
// and clicks the one that was pressed when the press comes up over it again. In the engine's
// render step, after the render system's (it orders itself after it), it queues every active
// canvas into the render system's 2D list, which is drawn over the 3D scene: canvases by sort
// order, each in hierarchy order. Without a render system presses still work and nothing is
// drawn.
#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Graphics.h"

namespace hop::ui {

class Graphic;
class Selectable;

class UISystem : public EngineSystem {
 public:
  // The running engine's UI system, or null.
  [[nodiscard]] static UISystem* Find();

  void BeginFrame() override;
  void Render() override;
  void OnSceneUnload() override;

  // A graphic to draw, where, in draw order.
  struct Element {
    Graphic* graphic = nullptr;
    Rect rect;              // screen pixels
    glm::vec2 scale{1.0f};  // screen pixels per canvas unit
  };
  // Every graphic that would be drawn now, bottom first.
  [[nodiscard]] std::vector<Element> Collect() const;
  // The top-most raycast target whose rect holds `point` (screen pixels), or null.
  [[nodiscard]] Graphic* Raycast(glm::vec2 point) const;
  // The interactable button or toggle a press at `point` would go to, or null (a game tap).
  [[nodiscard]] Selectable* SelectableAt(glm::vec2 point) const;
  // The selectable held down by the pointer, or null.
  [[nodiscard]] Selectable* pressed() const;

 private:
  void Gather(std::vector<Element>& out, std::vector<Selectable*>* selectables) const;
  void Press(glm::vec2 point);
  void Release(glm::vec2 point);
  void ClearPress();
  void MakePicturesOfNewScene();

  Ref<Selectable> pressed_;
  int picturesMadeFor_ = -1;  // the engine's scene count when the pictures were last made
};

}  // namespace hop::ui

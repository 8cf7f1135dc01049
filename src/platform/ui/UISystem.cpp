#include "platform/ui/UISystem.h"

#include <algorithm>
#include <optional>

#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIRect.h"

namespace hop::ui {

// Drawn after the render system has begun the frame and drawn the scene.
HOP_SYSTEM(UISystem, RenderSystem::kRenderOrder + 10)

namespace {

// Depth first from a canvas: graphics in draw order, and the selectables met on the way. Each
// component is looked at once and no list of them is made: this runs every frame.
void Walk(const GameObject& object, const UISpace& space, std::vector<UISystem::Element>& out,
          std::vector<Selectable*>* selectables) {
  std::optional<Rect> rect;
  for (const auto& c : object.components()) {
    if (c->destroyed()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get())) {
      if (!g->isActiveAndEnabled()) continue;
      if (!rect) rect = space.screenRect();
      out.push_back({g, *rect, space.scale});
    } else if (auto* s = selectables != nullptr ? dynamic_cast<Selectable*>(c.get()) : nullptr) {
      selectables->push_back(s);
    }
  }
  for (const Transform* child : object.transform().children()) {
    const GameObject& c = child->gameObject();
    if (c.activeInHierarchy() && !c.destroyed()) Walk(c, ChildSpace(space, c), out, selectables);
  }
}

}  // namespace

UISystem* UISystem::Find() {
  return Engine::Exists() ? Engine::Get().System<UISystem>() : nullptr;
}

std::vector<UISystem::Element> UISystem::Collect() const {
  std::vector<Element> out;
  Gather(out, nullptr);
  return out;
}

void UISystem::Gather(std::vector<Element>& out, std::vector<Selectable*>* selectables) const {
  std::vector<Canvas*> canvases;
  for (Canvas* c : Engine::Get().FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && !c->gameObject().destroyed() && c->isRootCanvas())
      canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (const Canvas* c : canvases) Walk(c->gameObject(), c->space(), out, selectables);
}

Graphic* UISystem::Raycast(glm::vec2 point) const {
  const std::vector<Element> elements = Collect();
  for (auto e = elements.rbegin(); e != elements.rend(); ++e)
    if (e->graphic->raycastTarget && Contains(e->rect, point)) return e->graphic;
  return nullptr;
}

Selectable* UISystem::SelectableAt(glm::vec2 point) const {
  const Graphic* hit = Raycast(point);
  if (hit == nullptr) return nullptr;
  for (const Transform* t = &hit->transform(); t != nullptr; t = t->parent())
    for (Selectable* s : t->gameObject().GetComponents<Selectable>())
      if (s->isActiveAndEnabled()) return s->interactable ? s : nullptr;
  return nullptr;
}

Selectable* UISystem::pressed() const {
  return pressed_.Get();
}

// Every picture a new scene's images show, hidden panels too, is made in its first frame, so
// that a panel opening later does not paint its pictures mid-frame.
void UISystem::MakePicturesOfNewScene() {
  Engine& engine = Engine::Get();
  if (engine.scenesLoaded() == picturesMadeFor_) return;
  picturesMadeFor_ = engine.scenesLoaded();
  for (Image* image : engine.FindObjectsOfType<Image>(true)) (void)image->texture();
}

void UISystem::BeginFrame() {
  MakePicturesOfNewScene();
  const PointerState& pointer = Input::RawPointer();
  if (pointer.up) Release(pointer.position);
  if (pointer.down && pointer.held) Press(pointer.position);
  if (!pointer.held && !pointer.up) ClearPress();  // a press lost with the window's focus
  if (Selectable* s = pressed_.Get()) s->pointerOver_ = SelectableAt(pointer.position) == s;
}

void UISystem::Press(glm::vec2 point) {
  ClearPress();
  Selectable* s = SelectableAt(point);
  if (s == nullptr) return;
  Input::ClaimPointerForUI();
  pressed_ = s;
  s->pressed_ = s->pointerOver_ = true;
}

void UISystem::Release(glm::vec2 point) {
  Selectable* s = pressed_.Get();
  ClearPress();
  // Still interactable and still the one under the pointer: the same test a new press takes.
  if (s != nullptr && SelectableAt(point) == s) s->OnPointerClick();
}

void UISystem::ClearPress() {
  if (Selectable* s = pressed_.Get()) s->pressed_ = s->pointerOver_ = false;
  pressed_ = nullptr;
}

void UISystem::OnSceneUnload() {
  ClearPress();
}

void UISystem::Render() {
  std::vector<Element> elements;
  std::vector<Selectable*> selectables;
  Gather(elements, &selectables);
  for (Selectable* s : selectables)
    if (s->isActiveAndEnabled()) s->Refresh();
  RenderSystem* render = RenderSystem::Get();
  if (render == nullptr) return;
  Graphics& graphics = render->graphics();
  for (const Element& e : elements) e.graphic->Draw(graphics, e.rect, e.scale);
}

}  // namespace hop::ui

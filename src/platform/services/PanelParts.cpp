/*
 * Builds UI objects from code: each helper creates an object or adds one component, fills in its
 * fields and returns a reference for the caller to adjust further. A screen comes first, parts are
 * hung under it or under one another, and a part is then given an image or a text, plus a button
 * where it should take presses.
 */
#include "platform/services/PanelParts.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace hop::services {

GameObject& NewScreen(const std::string& name, int sortOrder) {
  Engine& engine = Engine::Get();
  GameObject& o = engine.CreateObject(name);
  auto& canvas = o.AddComponent<ui::Canvas>();
  canvas.referenceResolution = {1080, 1920};
  // Follows the height alone: a screen 960 pixels tall gives 0.5 pixels per unit at any width.
  canvas.matchWidthOrHeight = 1;
  canvas.sortOrder = sortOrder;
  engine.DontDestroyOnLoad(o);
  return o;
}

GameObject& Part(GameObject& parent, const std::string& name, vec2 anchorMin, vec2 anchorMax,
                 vec2 position, vec2 size, vec2 pivot) {
  GameObject& o = Engine::Get().CreateObject(name, &parent.transform());
  auto& rect = o.AddComponent<ui::UIRect>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  rect.pivot = pivot;
  return o;
}

ui::Image& Paint(GameObject& o, vec4 colour, const std::string& sprite) {
  auto& image = o.AddComponent<ui::Image>();
  image.color = colour;
  image.sprite = sprite;
  if (sprite == "bar") {
    image.slice = vec4(16);
    // The 16-pixel borders come out 32 canvas units wide.
    image.sliceScale = 2;
  }
  return image;
}

ui::Text& Write(GameObject& o, const std::string& text, float size, vec4 colour, bool bold,
                TextAnchor alignment) {
  auto& t = o.AddComponent<ui::Text>();
  t.text = text;
  t.fontSize = size;
  t.maxSize = size;
  t.color = colour;
  t.bold = bold;
  t.alignment = alignment;
  // A label lets the pointer through to whatever graphic lies beneath it.
  t.raycastTarget = false;
  return t;
}

ui::Button& Press(GameObject& o, std::function<void()> onClick) {
  auto& b = o.AddComponent<ui::Button>();
  // An empty callback adds no listener; the button still takes the press.
  if (onClick) b.onClick.AddListener(std::move(onClick));
  return b;
}

GameObject& Backdrop(GameObject& screen, vec4 colour) {
  GameObject& o = Part(screen, "Fundo", vec2(0), vec2(1));
  Paint(o, colour);
  auto& b = Press(o, nullptr);
  b.pressedColor = b.normalColor;  // it only takes the presses
  return o;
}

}  // namespace hop::services

#pragma once
// Small builders for the services' own screens (adverts, the share panel), made of UI toolkit
// objects. Internal to src/platform/services.
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Text.h"

namespace hop {
class GameObject;
namespace ui {
class Button;
class Image;
class Text;
class UIRect;
}  // namespace ui
}  // namespace hop

namespace hop::services {

// A root object with a canvas of its own (1080×1920 reference pixels, matched by height) drawn
// above the game's canvases; it survives scene loads.
GameObject& NewScreen(const std::string& name, int sortOrder);
// A child laid out between anchors (fractions of the parent), grown by `size` and moved by
// `position` (canvas units).
GameObject& Part(GameObject& parent, const std::string& name, vec2 anchorMin, vec2 anchorMax,
                 vec2 position = vec2(0), vec2 size = vec2(0), vec2 pivot = vec2(0.5f));
// A plain colour, or a sprite when one is named; "bar" is nine-sliced.
ui::Image& Paint(GameObject& o, vec4 colour, const std::string& sprite = "");
ui::Text& Write(GameObject& o, const std::string& text, float size, vec4 colour, bool bold = false,
                TextAnchor alignment = TextAnchor::middleCenter);
// A button on the object's graphic that calls `onClick`.
ui::Button& Press(GameObject& o, std::function<void()> onClick);
// A full-screen backdrop that takes every press, so that nothing behind it is touched.
GameObject& Backdrop(GameObject& screen, vec4 colour);

}  // namespace hop::services

#pragma once
// Pictures for UI images, by the name an Image's `sprite` holds:
//   ""                  none (the image is a plain colour)
//   "<path>.png"        a PNG file under assets/
//   the UI's own        "stars3", "stars3Empty" (three stars in a row: a rating is the full row
//                       filled horizontally by thirds over the empty one), "check", "checkbox",
//                       "bar" (a pill to nine-slice with 16-pixel borders), "bubble", and the
//                       button icons "icon/sound", "icon/vibrate", "icon/pause", "icon/play",
//                       "icon/restart", "icon/home", "icon/next", "icon/close", "icon/share",
//                       "icon/settings", "icon/web"
//   anything else       the renderer's named pictures (NamedPicture: "star", "lock",
//                       "arrowLeft", "button", "panel", "emoji/<name>", "status/<name>", ...)
// Icons and marks are white with a dark outline, so an image's colour tints them (white for on,
// gray for off). A picture is made or read once and shared while images hold it.
#include <string_view>

#include "platform/render/Image.h"
#include "platform/render/Texture.h"

namespace hop::ui {

// Null, with one warning per name, for an unknown name or an unreadable file.
[[nodiscard]] TextureRef Sprite(std::string_view name);

// One of the UI's own pictures, drawn now; empty for a name that is not one of them.
[[nodiscard]] hop::Image DrawUIPicture(std::string_view name);

}  // namespace hop::ui

#pragma once
// The picture of a house advert, drawn in 3D from the game's own files: a template (a character,
// as it stands in its file) from a little to its right, framed to fill the picture, over a plain
// background; or a map, as its camera sees it at the start. Nothing is placed in the scene.
// Empty when nothing is drawn (headless) or the file cannot be read.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/render/Image.h"

namespace hop {
class Graphics;
}

namespace hop::ads {

// A map's scene file drawn from its main camera as the map starts (the character included).
[[nodiscard]] Image DrawScenePicture(Graphics& graphics, const std::string& scenePath,
                                     glm::ivec2 size);

[[nodiscard]] Image DrawTemplatePicture(Graphics& graphics, const std::string& templatePath,
                                        glm::ivec2 size, glm::vec4 background);

}  // namespace hop::ads

#pragma once
// The picture of a house advert: a template (a character, as it stands in its file) drawn in 3D
// from a little to its right, framed to fill the picture, over a plain background. Nothing is
// placed in the scene. Empty when nothing is drawn (headless) or the template cannot be read.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/render/Image.h"

namespace hop {
class Graphics;
}

namespace hop::ads {

[[nodiscard]] Image DrawTemplatePicture(Graphics& graphics, const std::string& templatePath,
                                        glm::ivec2 size, glm::vec4 background);

}  // namespace hop::ads

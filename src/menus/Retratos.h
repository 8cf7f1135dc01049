#pragma once
// Pictures of the characters for the menus, rendered off-screen from the character templates
// themselves: a head-and-shoulders icon for the main menu and a full-body portrait for the
// shop. A template is built out of sight under an inactive holder (nothing in it wakes, so it
// has no body in the physics world and no behaviour runs), its meshes are drawn from in front
// into a picture with a clear background, and the copy is removed.
//
// Pictures are made once per template and kind and kept until the program ends; call them
// while a scene loads (the menus do when they start), never mid-run. Headless runs draw no
// pixels, so they get null and the menus show no picture.
#include <string>

#include "platform/render/Texture.h"

namespace hop {

enum class TipoRetrato { icone, corpo };

class Retratos {
 public:
  [[nodiscard]] static TextureRef De(const std::string& modelo, TipoRetrato tipo);
  // Forgets every picture (tests that change the render system).
  static void Esquece();
};

}  // namespace hop

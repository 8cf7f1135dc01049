#pragma once
// The base of everything that draws itself in the world (mesh renderers, sprites, 3D text).
// A renderer draws when it is enabled and its object is active; switching it off hides the
// object without touching its behaviours.
#include <span>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace hop {

class Renderer : public Component {
 public:
  bool enabled = true;

  [[nodiscard]] bool enabledSelf() const override { return enabled; }

  // This renderer's own material instances (changing one changes only this renderer). Empty
  // for renderers without materials.
  [[nodiscard]] virtual std::span<Material> materials() { return {}; }
  [[nodiscard]] Material* material() {
    auto all = materials();
    return all.empty() ? nullptr : &all[0];
  }
};

}  // namespace hop

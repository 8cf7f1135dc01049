/*
 * Loads a grayscale material at start, then each frame writes the effect strength into it and
 * passes the result to the object's image.
 */
#include "world/fx/GrayscaleEffectApplier.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Image.h"

namespace hop {

HOP_COMPONENT(GrayscaleEffectApplier)

void GrayscaleEffectApplier::Reflect(TypeBuilder<GrayscaleEffectApplier>& t) {
  t.Field("effect", &GrayscaleEffectApplier::effect);
}

void GrayscaleEffectApplier::Start() {
  // A material already assigned under this name is kept and nothing is loaded.
  if (mat && mat->name == "GrayscaleEffect") return;
  std::string why;
  mat = Material::Load(kMaterialPath, why);
  if (!mat) LogWarning("GrayscaleEffectApplier on {}: no material: {}", gameObject().name, why);
}

void GrayscaleEffectApplier::Update() {
  auto* image = gameObject().GetComponent<ui::Image>();
  if (!mat || image == nullptr) return;
  mat->SetFloat("_EffectAmount", effect);
  // The strength is read back from the material, so SetFloat has to come first; a material with
  // another look gives 0.
  image->grayscale = mat->look == Look::grayscale ? mat->effectAmount : 0.0f;
}

}  // namespace hop

// The settings assets: physics (layers, collision pairs, masks, solver) and the app's links.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "menus/ConfiguracaoApp.h"
#include "platform/physics/PhysicsSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hop;
  static fuzz::ScratchAssets assets;
  // Written before the parse below, so bytes that are not JSON reach Carregar too. Write also
  // clears the asset cache, without which an earlier input could be answered again.
  assets.Write("settings/app.json", fuzz::Text(data, size));
  (void)ConfiguracaoApp::Carregar().EnderecoLoja();
  std::string why;
  const auto doc = ParseJson(fuzz::Text(data, size), why);
  if (!doc) return 0;
  PhysicsSettings s;
  if (PhysicsSettings::FromJson(*doc, s, why)) {
    fuzz::Check(s.substeps >= 1 && s.solverIterations >= 1);
    for (int a = 0; a < PhysicsSettings::kLayerCount; ++a)
      for (int b = 0; b < PhysicsSettings::kLayerCount; ++b) fuzz::Check(s.Collide(a, b) == s.Collide(b, a));
  }
  LayerMask mask;
  // Runs even when FromJson refused the document. Each member's value is tried as a mask, whatever
  // its key.
  if (doc->is_object())
    for (const auto& [key, value] : doc->items()) (void)s.ReadMask(value, mask, why);
  return 0;
}

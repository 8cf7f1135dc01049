// Scene and template documents through the scene loader: as a scene, as a template file
// instantiated into a scene, and written back by the state dump, with the loader tests'
// stand-in component (a field of every kind, an event, methods of every argument kind), whose
// events are raised once the scene runs.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneLoader.h"
#include "support/Plataforma.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hop;
  static fuzz::ScratchAssets assets;
  const std::string text(fuzz::Text(data, size));
  // The same bytes are also the template file, so a document may instantiate itself.
  assets.Write("templates/fuzz.json", text);
  {
    Engine engine;
    if (engine.LoadSceneJson(text, "scenes/fuzz.json")) {
      fuzz::Check(engine.lastError().empty());
      engine.Frame(1.0f / 60);
      for (auto* p : engine.FindObjectsOfType<test::Plataforma>(true)) p->onChega.Invoke();
      (void)SceneLoader::Dump(engine).dump();
    } else {
      // The one error form: the file first.
      fuzz::Check(engine.lastError().rfind("scenes/fuzz.json: ", 0) == 0);
      fuzz::Check(engine.Objects().empty());
    }
  }
  {
    Engine engine;
    if (engine.Instantiate(TemplateRef{"templates/fuzz.json"})) {
      engine.Frame(1.0f / 60);
      for (auto* p : engine.FindObjectsOfType<test::Plataforma>(true)) p->onChega.Invoke();
      (void)SceneLoader::Dump(engine).dump();
    } else {
      fuzz::Check(engine.Objects().empty());
    }
  }
  return 0;
}

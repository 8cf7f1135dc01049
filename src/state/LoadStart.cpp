/*
 * Turns the stored map number into a scene load: the raw value stays in lastMap, while a local
 * copy is range-checked against the engine's scene count.
 */
#include "state/LoadStart.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/prefs/PrefStore.h"

namespace hop {

HOP_COMPONENT(LoadStart)

void LoadStart::Reflect(TypeBuilder<LoadStart>& t) {
  t.Field("lastMap", &LoadStart::lastMap);
}

void LoadStart::Start() {
  lastMap = PlayerPrefs::GetInt("UltimoMapa", 1);
  Log("<START> Load last map: {}", lastMap);
  Engine& engine = Engine::Get();
  int cena = lastMap;
  // With 22 scenes the accepted indexes are 1 to 21, so 0 and 22 both fall back to 1.
  if (cena < 1 || cena >= engine.sceneCount()) {
    LogWarning("<START> Map {} is not in the build ({} scenes): loading map 1", lastMap,
               engine.sceneCount());
    cena = 1;
  }
  engine.LoadScene(cena);
}

}  // namespace hop

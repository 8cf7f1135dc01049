// The automation-script parser, and a script that parses run for a few frames on a small
// scene. Scripts that write files (dump, screenshot) are only parsed: a fuzzer must not write
// where its input says.
#include <nlohmann/json.hpp>
#include <sstream>

#include "FuzzSupport.h"
#include "platform/app/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/prefs/PrefStore.h"

namespace hop::fuzz {

class Alvo : public Behaviour {
 public:
  int n = 0;
  float f = 0;
  std::string s;
  bool b = false;
  void Toca() { ++n; }
  void Soma(int k) { n = SaturatingAdd(n, k); }
  void Escala(float k) { f = k; }
  void Nomeia(std::string t) { s = std::move(t); }
  static void Reflect(TypeBuilder<Alvo>& t) {
    t.Field("n", &Alvo::n).Field("f", &Alvo::f).Field("s", &Alvo::s).Field("b", &Alvo::b);
    t.Method("Toca", &Alvo::Toca)
        .Method("Soma", &Alvo::Soma)
        .Method("Escala", &Alvo::Escala)
        .Method("Nomeia", &Alvo::Nomeia);
  }
};
HOP_COMPONENT(Alvo)

}  // namespace hop::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hop;
  static fuzz::ScratchAssets assets;
  static const bool prefs = (PlayerPrefs::OpenInMemory(), true);
  (void)prefs;
  const std::string text(fuzz::Text(data, size));
  std::string error;
  auto script = ScriptRunner::Parse(text, "fuzz.script", error);
  if (!script) {
    fuzz::Check(error.rfind("fuzz.script:", 0) == 0);
    return 0;
  }
  if (text.find("dump") != std::string::npos || text.find("screenshot") != std::string::npos)
    return 0;
  std::ostringstream out;
  script->out = &out;
  Engine engine;
  engine.LoadSceneJson(R"({"objects": [{"name": "A", "components": [{"type": "Alvo"}]}]})");
  for (int frame = 0; frame < 30; ++frame) {
    if (script->BeforeFrame(engine) != ScriptRunner::Status::running) break;
    engine.Frame(script->frameSeconds);
    if (script->AfterFrame(engine) != ScriptRunner::Status::running) break;
  }
  return 0;
}

// Scene and template documents through the scene loader: as a scene, as a template file
// instantiated into a scene, and written back by the state dump. The stand-in component has a
// field of every kind the reflection table reads, an event and methods of every argument kind.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/SceneLoader.h"

namespace hop::fuzz {

enum class Kind { one, two, three };

class FuzzThing : public Behaviour {
 public:
  float speed = 1.0f;
  int count = 0;
  unsigned mask = 0;
  long long big = 0;
  bool on = false;
  std::string label;
  vec2 size{0};
  vec3 target{0};
  vec4 colour{1};
  quat turn{1, 0, 0, 0};
  Kind kind = Kind::one;
  Ref<GameObject> other;
  Ref<FuzzThing> pair;
  std::vector<Ref<GameObject>> points;
  std::vector<float> weights;
  std::vector<std::string> names;
  TemplateRef spawn;
  Event onHit;

  void Hit() { ++count; }
  void Add(int n) { count = SaturatingAdd(count, n); }
  void Scale(float f) { speed *= f; }
  void Name(std::string s) { label = std::move(s); }
  void Toggle(bool b) { on = b; }
  bool Validate(std::string& why) const override {
    if (speed < 0) return why = "speed must not be negative", false;
    return true;
  }
  void Start() override { onHit.Invoke(); }
  static void Reflect(TypeBuilder<FuzzThing>& t);
};

}  // namespace hop::fuzz

HOP_ENUM(hop::fuzz::Kind, one, two, three)

namespace hop::fuzz {

void FuzzThing::Reflect(TypeBuilder<FuzzThing>& t) {
  t.Field("speed", &FuzzThing::speed)
      .Field("count", &FuzzThing::count)
      .Field("mask", &FuzzThing::mask)
      .Field("big", &FuzzThing::big)
      .Field("on", &FuzzThing::on)
      .Field("label", &FuzzThing::label)
      .Field("size", &FuzzThing::size)
      .Field("target", &FuzzThing::target)
      .Field("colour", &FuzzThing::colour)
      .Field("turn", &FuzzThing::turn)
      .Field("kind", &FuzzThing::kind)
      .Field("other", &FuzzThing::other)
      .Field("pair", &FuzzThing::pair)
      .Field("points", &FuzzThing::points)
      .Field("weights", &FuzzThing::weights)
      .Field("names", &FuzzThing::names)
      .Field("spawn", &FuzzThing::spawn)
      .Method("Hit", &FuzzThing::Hit)
      .Method("Add", &FuzzThing::Add)
      .Method("Scale", &FuzzThing::Scale)
      .Method("Name", &FuzzThing::Name)
      .Method("Toggle", &FuzzThing::Toggle)
      .Event("onHit", &FuzzThing::onHit);
}
HOP_COMPONENT(FuzzThing)

}  // namespace hop::fuzz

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
      (void)SceneLoader::Dump(engine).dump();
    } else {
      fuzz::Check(engine.Objects().empty());
    }
  }
  return 0;
}

/*
 * Loads scenes and templates from JSON and checks the objects that result, the errors reported for
 * bad input, and the moment a scene change takes effect. Scene text is passed in directly, while
 * templates and build lists are written to a temporary assets folder before the engine reads them.
 * Component fields are filled by name through reflection, and references are given as object paths
 * such as "B/C". Failures show up as a false or null result plus a logged message, which
 * LogCapture collects from the point where it is declared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/SceneLoader.h"
#include "support/Plataforma.h"
#include "support/TempAssets.h"

namespace hop::test {

namespace {

// A throwaway assets/ folder for one test.
using AssetsDir = TempAssets;

// A refers to B and B/C, which come later in the text, so references can be resolved only after
// the whole tree exists. The second onChega entry names no target, which makes it call the
// component on A itself.
constexpr const char* kScene = R"({"objects": [
  {"name": "A", "tag": "Movel", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"type": "Plataforma", "velocidade": 4, "voltas": 3, "ligada": true, "nome": "ação",
                   "alvo": [0, 1, 0], "modo": "voando", "outro": "B/C", "par": "B",
                   "pontos": ["B", "B/C"], "modelo": "templates/t.json",
                   "onChega": [{"target": "B", "call": "Plataforma.Conta", "arg": 7},
                               {"call": "Plataforma.Liga"}]}]},
  {"name": "B", "components": [{"type": "Plataforma"}],
   "children": [{"name": "C", "active": false}]}
]})";

TEST(SceneLoad, FieldsReferencesAndEventsThroughReflection) {
  Engine engine;
  ASSERT_TRUE(engine.LoadSceneJson(kScene, "scenes/test.json")) << engine.lastError();
  GameObject* a = engine.Find("A");
  ASSERT_NE(a, nullptr);
  auto* p = a->GetComponent<Plataforma>();
  EXPECT_EQ(a->tag, "Movel");
  EXPECT_EQ(a->layer, 9);
  // Compared with a tolerance because the angle is read back from a rotation through
  // floating-point maths.
  EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(p->velocidade, 4);
  EXPECT_EQ(p->voltas, 3);
  EXPECT_EQ(p->nome, "ação");
  EXPECT_EQ(p->modo, Modo::voando);
  EXPECT_EQ(p->outro.Get(), engine.Find("B/C"));
  // C is inactive, yet Find still reaches it by path; a lookup that skipped inactive objects would
  // break the reference above as well.
  EXPECT_FALSE(engine.Find("B/C")->activeInHierarchy());
  // The field par was written as the object path "B" but holds that object's Plataforma component,
  // unlike outro, which holds the object.
  EXPECT_EQ(p->par.Get(), engine.Find("B")->GetComponent<Plataforma>());
  ASSERT_EQ(p->pontos.size(), 2u);
  EXPECT_EQ(p->pontos[1].Get(), engine.Find("B/C"));
  EXPECT_EQ(p->modelo.path, "templates/t.json");

  // Fires both entries: Conta on B receives 7, and Liga acts on A, which is why the checks below
  // look at two different components.
  p->onChega.Invoke();
  auto* b = engine.Find("B")->GetComponent<Plataforma>();
  EXPECT_EQ(b->ultimoArg, 7);
  EXPECT_TRUE(p->ligada);
  EXPECT_EQ(p->chamadas, 1);

  // The dump writes the same table back.
  const json dump = SceneLoader::DumpObject(*a);
  // Enums go back to their names and references to their paths, so the dump has the same form as
  // the scene text.
  EXPECT_EQ(dump["components"][0]["modo"], "voando");
  EXPECT_EQ(dump["components"][0]["outro"], "B/C");
  EXPECT_EQ(dump["components"][0]["velocidade"], 4.0);
}

// The fuzz target's seed holds a field of every kind the table reads: it loads, and the dump
// writes each value back.
TEST(SceneLoad, TheFuzzSeedWithEveryKindOfFieldLoadsAndDumpsBack) {
  AssetsDir assets;
  assets.Write("templates/fuzz.json", R"({"name": "T", "components": [{"type": "Plataforma"}]})");
  // The path starts at the source directory, so the test does not depend on the folder it is run
  // from.
  std::ifstream in(std::string(HOP_SOURCE_DIR) + "/tests/fuzz/seeds/scene/every-field.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Engine engine;
  ASSERT_TRUE(engine.LoadSceneJson(text, "scenes/every-field.json")) << engine.lastError();
  const json c = SceneLoader::DumpObject(*engine.Find("A"))["components"][0];
  EXPECT_EQ(c["mascara"], 7);
  // Nine billion does not fit in 32 bits, so this fails if the value passes through an int on the
  // way in or out.
  EXPECT_EQ(c["grande"], 9000000000LL);
  EXPECT_EQ(c["tamanho"], json({1.0, 2.0}));
  EXPECT_EQ(c["cor"], json({1.0, 0.0, 0.0, 1.0}));
  // 0.5 and 1.0 are exact in binary, so the round trip can be compared for equality without a
  // tolerance.
  EXPECT_EQ(c["pesos"], json({0.5, 1.0}));
  EXPECT_EQ(c["nomes"], json({"a", "b"}));
  EXPECT_EQ(c["modo"], "andando");
  EXPECT_EQ(engine.Find("D")->GetComponent<Plataforma>()->voltas, 1);
}

struct BadCase {
  // Also becomes the suffix of the generated test's name, so it must be unique in the list and use
  // only letters and digits.
  const char* name;
  const char* scene;
  const char* expected;  // fragments of the message
};

// GoogleTest finds this overload by argument type and prints the case name; without it, a failure
// would show the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class SceneRefused : public ::testing::TestWithParam<BadCase> {};

// Runs once per BadCase. The error must hold both the scene's file name and the expected fragment,
// and the log must name the file too.
TEST_P(SceneRefused, NamesFileObjectAndFieldAndLoadsNothing) {
  AssetsDir assets;
  Engine engine;
  // Declared before the load so that it is already listening when the error is logged.
  LogCapture cap;
  EXPECT_FALSE(engine.LoadSceneJson(GetParam().scene, "scenes/bad.json"));
  EXPECT_NE(engine.lastError().find("scenes/bad.json"), std::string::npos) << engine.lastError();
  EXPECT_NE(engine.lastError().find(GetParam().expected), std::string::npos) << engine.lastError();
  // A refused scene leaves no objects behind, even when the fault lies deep in the tree: in
  // ChildError, A itself is valid and only its child K is wrong.
  EXPECT_TRUE(engine.Objects().empty());
  EXPECT_TRUE(cap.Contains("scenes/bad.json"));
}

// The number cases fail at different stages. 1e999 does not fit a double, so it is refused as bad
// JSON. 1e39 parses but exceeds the float limit of about 3.4e38, and 3e9 exceeds the int limit of
// 2147483647. 1e30 is beyond even a 64-bit integer, so it must be caught before any conversion to
// one. Nested objects are named by their full path, as in 'A/K', and an object without a usable
// name is reported as 'GameObject'. The lambda at the end turns each case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Errors, SceneRefused,
    ::testing::Values(
        BadCase{"BadJson", R"({"objects": [ {"name": "A",, } ]})", "bad JSON"},
        BadCase{"UnknownComponent",
                R"({"objects": [{"name": "A", "components": [{"type": "Nada"}]}]})",
                "object 'A': components: unknown component 'Nada'"},
        BadCase{
            "UnknownField",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "rapido": 1}]}]})",
            "object 'A': Plataforma.rapido: unknown field"},
        BadCase{
            "WrongType",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "voltas": "tres"}]}]})",
            "Plataforma.voltas: expected a number"},
        BadCase{
            "FractionForInt",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "voltas": 1.5}]}]})",
            "Plataforma.voltas: expected a whole number"},
        BadCase{
            "UnknownEnumName",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "modo": "nadando"}]}]})",
            "Plataforma.modo: unknown value 'nadando'"},
        BadCase{
            "InfiniteNumber",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "velocidade": 1e999}]}]})",
            "bad JSON"},
        BadCase{"BeyondFloatRange",
                R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "velocidade": 1e39}]}]})",
                "object 'A': Plataforma.velocidade: the number is out of range"},
        BadCase{"BeyondIntRange",
                R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "voltas": 3e9}]}]})",
                "object 'A': Plataforma.voltas: the number is out of range"},
        BadCase{
            "DanglingReference",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "outro": "Z/Y"}]}]})",
            "object 'A': Plataforma.outro: dangling reference 'Z/Y'"},
        BadCase{
            "ReferenceToWrongComponent",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "par": "B"}]}, {"name": "B"}]})",
            "object 'A': Plataforma.par: 'B' has no such component"},
        BadCase{
            "PathLeavesAssets",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "modelo": "../../etc/passwd"}]}]})",
            "Plataforma.modelo: path '../../etc/passwd' leaves assets/"},
        BadCase{
            "UnknownEventMethod",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "onChega": [{"call": "Plataforma.Voa"}]}]}]})",
            "Plataforma.onChega: unknown method 'Plataforma.Voa'"},
        BadCase{"ChildError",
                R"({"objects": [{"name": "A", "children": [{"name": "K", "layer": 40}]}]})",
                "object 'A/K': layer: expected 0 to 31"},
        BadCase{
            "ValidateRefuses",
            R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "velocidade": -1}]}]})",
            "object 'A': Plataforma: velocidade must not be negative"},
        BadCase{"MissingTemplate", R"({"objects": [{"template": "templates/none.json"}]})",
                "cannot read 'templates/none.json'"},
        // Wrong JSON types where the loader itself reads a value: refused, never thrown.
        BadCase{"NameNotAString", R"({"objects": [{"name": [1]}]})",
                "object 'GameObject': name: expected a string"},
        BadCase{"ComponentNotAnObject", R"({"objects": [{"name": "A", "components": [5]}]})",
                "object 'A': components: each component needs a \"type\""},
        BadCase{"EventArgOfWrongType",
                R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "onChega": [{"call": "Plataforma.Conta", "arg": "sete"}]}]}]})",
                "object 'A': Plataforma.onChega: arg: expected a number"},
        BadCase{"IntBeyondLongLong",
                R"({"objects": [{"name": "A", "components": [{"type": "Plataforma", "voltas": 1e30}]}]})",
                "object 'A': Plataforma.voltas: the number is out of range"},
        BadCase{"VectorBeyondFloat",
                R"({"objects": [{"name": "A", "position": [0, 1e300, 0]}]})",
                "object 'A': position: the number is out of range"},
        BadCase{"NestedTooDeep", R"({"objects": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
                "nests deeper than 64 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Templates, InstantiateCopiesTheTreeAwakeNowStartBeforeFirstFrame) {
  AssetsDir assets;
  // The component sits on the root and points to a descendant, "Hips/Head", so the path is
  // resolved relative to the template's own root.
  assets.Write("templates/t.json",
               R"({"name": "Runner", "components": [{"type": "Plataforma", "outro": "Hips/Head"}],
    "children": [{"name": "Hips", "children": [{"name": "Head"}]}]})");
  Engine engine;
  GameObject* a =
      engine.Instantiate(TemplateRef{"templates/t.json"}, {1, 0, 0}, EulerDegrees(0, 90, 0));
  // A second copy of the same template shows whether references are resolved per copy or shared
  // between copies.
  GameObject* b = engine.Instantiate(TemplateRef{"templates/t.json"}, {2, 0, 0}, quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  auto* pa = a->GetComponent<Plataforma>();
  // Internal references point into their own copy.
  EXPECT_EQ(pa->outro.Get(), &a->transform().Find("Hips/Head")->gameObject());
  // If b's reference led into a's tree, destroying or moving one runner would affect the other.
  EXPECT_EQ(b->GetComponent<Plataforma>()->outro.Get(),
            &b->transform().Find("Hips/Head")->gameObject());
  EXPECT_NEAR(a->transform().position().x, 1, 1e-6);
  // No frame has run yet, so new components can be found at once, and they come back in creation
  // order.
  EXPECT_EQ(engine.FindObjectsOfType<Plataforma>(),
            (std::vector<Plataforma*>{pa, b->GetComponent<Plataforma>()}));

  // A scene node may place a template and patch its root's fields.
  ASSERT_TRUE(engine.LoadSceneJson(
      R"({"objects": [{"template": "templates/t.json", "name": "P2", "position": [0, 5, 0],
      "components": [{"type": "Plataforma", "voltas": 9}]}]})"))
      << engine.lastError();
  // The node's component entry has the same type as the one in the template and changes its field
  // voltas.
  EXPECT_EQ(engine.Find("P2")->GetComponent<Plataforma>()->voltas, 9);
  // The children come from the template although the node lists none, and they hang under the new
  // name P2.
  EXPECT_NE(engine.Find("P2/Hips/Head"), nullptr);

  // Started only here, so that messages from the earlier steps cannot satisfy the check below.
  LogCapture cap;
  // A missing template gives a null pointer and a log entry with its path, so callers have to test
  // the result.
  EXPECT_EQ(engine.Instantiate(TemplateRef{"templates/missing.json"}), nullptr);
  EXPECT_TRUE(cap.Contains("templates/missing.json"));
}

// Parsed files are kept by the running engine only: a new engine reads them again.
TEST(Templates, ParsedOncePerEngineAndReadAgainByTheNext) {
  AssetsDir assets;
  assets.Write("templates/t.json", R"({"name": "Um"})");
  {
    // The inner block destroys this engine before the next one is created, and its parsed
    // templates go with it.
    Engine engine;
    EXPECT_EQ(engine.Instantiate(TemplateRef{"templates/t.json"})->name, "Um");
    // The file changes while the engine is alive, so the second Instantiate still gives "Um" from
    // the kept copy; reading the disk again would give "Dois".
    assets.Write("templates/t.json", R"({"name": "Dois"})");
    EXPECT_EQ(engine.Instantiate(TemplateRef{"templates/t.json"})->name, "Um") << "parsed once";
  }
  Engine next;
  EXPECT_EQ(next.Instantiate(TemplateRef{"templates/t.json"})->name, "Dois");
}

// Requests a scene change from inside Update, while the engine is still going through its objects.
// That is the case in which an immediate swap would destroy the component that is running.
class Loader : public Behaviour {
 public:
  // Index into the scene list of build.json, set from the scene file through Reflect.
  int alvo = 1;
  void Update() override { Engine::Get().LoadScene(alvo); }
  static void Reflect(TypeBuilder<Loader>& t) { t.Field("alvo", &Loader::alvo); }
};
// Registers the type under its name, so that "type": "Loader" in the scene text below can be
// resolved.
HOP_COMPONENT(Loader)

TEST(Scenes, LoadHappensAtTheEndOfTheFrameAndSurvivorsStay) {
  AssetsDir assets;
  assets.Write("scenes/build.json", R"({"scenes": ["scenes/s0.json", "scenes/s1.json"]})");
  assets.Write("scenes/s0.json",
               R"({"objects": [{"name": "Go", "components": [{"type": "Loader", "alvo": 1}]},
                                                 {"name": "Keep"}, {"name": "Old"}]})");
  assets.Write("scenes/s1.json", R"({"objects": [{"name": "New"}]})");
  Engine engine;
  // Reads scenes/build.json, whose order gives the indexes: s0.json is 0 and s1.json is 1.
  ASSERT_TRUE(engine.LoadBuild());
  EXPECT_EQ(engine.sceneCount(), 2);
  // Loads at once, unlike LoadScene, so the objects can be looked up on the next line without
  // running a frame.
  ASSERT_TRUE(engine.LoadSceneNow(0));
  // Must come before the frame that swaps scenes, since Keep belongs to scene 0 and would go with
  // it.
  engine.DontDestroyOnLoad(*engine.Find("Keep"));
  bool oldSeenAfterUpdate = false;
  // The hook runs as part of Frame. If the swap were left to the following frame, Old would still
  // be found here and the flag would turn true.
  engine.afterFrame = [&] { oldSeenAfterUpdate = oldSeenAfterUpdate || engine.Find("Old"); };
  // One frame is enough: Loader's Update asks for scene 1, and the swap follows before the frame
  // is over.
  engine.Frame(0.016f);
  EXPECT_FALSE(oldSeenAfterUpdate);  // already swapped when the frame ended
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_NE(engine.Find("New"), nullptr);
  EXPECT_NE(engine.Find("Keep"), nullptr);
  EXPECT_EQ(engine.Find("Old"), nullptr);

  LogCapture cap;
  // The build has two scenes, so 0 and 1 are the valid indexes; 5 is reported in the log.
  engine.LoadScene(5);
  EXPECT_TRUE(cap.Contains("scene 5 is not in the build"));
}

}  // namespace
}  // namespace hop::test

// The engine's guards against programmer errors: no scene is unloaded while the frame still
// walks it, the assertion tier stops tests, and what has no recovery fails loudly.
#include <gtest/gtest.h>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "support/Assertions.h"
#include "support/TempAssets.h"

namespace hop::test {

// Asks for build index 1 at once, from the hook named by `quando`.
class Carregador : public Behaviour {
 public:
  std::string quando = "Update";
  bool resposta = true;
  void Awake() override {
    if (quando == "Awake") resposta = Engine::Get().LoadSceneNow(1);
  }
  void Update() override {
    if (quando == "Update") resposta = Engine::Get().LoadSceneNow(1);
  }
  static void Reflect(TypeBuilder<Carregador>& t) { t.Field("quando", &Carregador::quando); }
};
HOP_COMPONENT(Carregador)

// Walked after the loader: its memory is what a load mid-walk would free under it.
class Vizinho : public Behaviour {
 public:
  static inline int atualizacoes = 0;
  std::vector<int> dados = std::vector<int>(64, 7);
  void Update() override { atualizacoes += dados[63] == 7; }
  static void Reflect(TypeBuilder<Vizinho>&) {}
};
HOP_COMPONENT(Vizinho)

namespace {

struct SceneGuard : ::testing::TestWithParam<const char*> {
  TempAssets assets;
  SceneGuard() {
    assets.Write("scenes/build.json", R"({"scenes": ["scenes/s0.json", "scenes/s1.json"]})");
    assets.Write("scenes/s0.json", std::string(R"({"objects": [
        {"name": "Loader", "components": [{"type": "Carregador", "quando": ")") +
                                       GetParam() + R"("}]},
        {"name": "Vizinho", "components": [{"type": "Vizinho"}]}]})");
    assets.Write("scenes/s1.json", R"({"objects": [{"name": "Novo"}]})");
    Vizinho::atualizacoes = 0;
  }
};

// Run under the sanitizers too: an unguarded load frees "Vizinho" while the walk still holds it.
TEST_P(SceneGuard, ALoadAskedForInsideAWalkIsDeferredToTheEndOfTheFrame) {
  NonFatalAssertions logged;
  Engine engine;
  ASSERT_TRUE(engine.LoadBuild());
  LogCapture cap;
  engine.LoadSceneNow(0);  // "Awake" asks while this load wakes the scene
  engine.Frame(0.02f);     // "Update" asks during the frame; either load happens at its end
  EXPECT_TRUE(cap.Contains("use LoadScene(1), which loads at the end of the frame")) << GetParam();
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_NE(engine.Find("Novo"), nullptr);
  EXPECT_EQ(engine.Find("Vizinho"), nullptr);
  if (std::string(GetParam()) == "Update") {
    EXPECT_EQ(Vizinho::atualizacoes, 1) << "walked, whole";
  }
}

INSTANTIATE_TEST_SUITE_P(Hooks, SceneGuard, ::testing::Values("Update", "Awake"));

TEST(SceneGuardDeathTest, ALoadInsideAFrameStopsATest) {
  TempAssets assets;
  assets.Write("scenes/build.json", R"({"scenes": ["scenes/s0.json", "scenes/s1.json"]})");
  assets.Write("scenes/s0.json",
               R"({"objects": [{"name": "L", "components": [{"type": "Carregador"}]}]})");
  assets.Write("scenes/s1.json", R"({"objects": []})");
  EXPECT_DEATH(
      {
        Engine engine;
        engine.LoadBuild();
        engine.LoadSceneNow(0);
        engine.Frame(0.02f);
      },
      "LoadSceneNow\\(1\\) inside a frame.*use LoadScene\\(1\\)");
}

TEST(AssertDeathTest, AFailedAssertionStopsATestAndOtherwiseIsLoggedAndFalse) {
  EXPECT_TRUE(AssertionsFatal()) << "tests run with fatal assertions";
  EXPECT_DEATH(HOP_ASSERT(1 + 1 == 3, "arithmetic is off by {}", 1), "arithmetic is off by 1");
  NonFatalAssertions logged;
  LogCapture cap;
  EXPECT_FALSE(HOP_ASSERT(1 + 1 == 3, "arithmetic is off by {}", 1));
  EXPECT_TRUE(HOP_ASSERT(1 + 1 == 2, "never said"));
  EXPECT_EQ(cap.Lines(), std::vector<std::string>{"arithmetic is off by 1"});
}

TEST(AssertDeathTest, NoEngineAndANullRefFailLoudly) {
  ASSERT_FALSE(Engine::Exists());
  EXPECT_DEATH((void)Engine::Get(), "Engine::Get\\(\\) with no engine");
  Engine engine;
  Ref<GameObject> gone = &engine.CreateObject("gone");
  engine.Destroy(*gone);
  engine.Frame(0.02f);
  EXPECT_DEATH((void)gone->name, "null Ref<.*GameObject> was dereferenced");
  EXPECT_DEATH((void)*Ref<GameObject>{}, "null Ref");
}

}  // namespace
}  // namespace hop::test

/*
 * Drives pooled effects through a real engine: a PoolObjs makes switched-off copies of a template,
 * Criar places and switches one on, and the PoolDesliga on the copy switches it off again. Each
 * test first writes the template with Modelo, then builds a pool, usually through Pool, and moves
 * game time on with Avanca. Time advances only through engine frames, so every lifetime check
 * counts simulated seconds, not real ones. The fixture's engine and temporary folder are made anew
 * for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "world/pools/PoolDesliga.h"
#include "world/pools/PoolObjs.h"
#include "world/pools/PoolingCentral.h"
#include "support/TempAssets.h"

namespace hop {
namespace {

// A headless engine over a throwaway assets folder holding one effect template.
class PoolsTest : public testing::Test {
 protected:
  // The folder must exist before the engine, and TearDown takes them down in reverse so the engine
  // goes while its assets are still there.
  void SetUp() override {
    assets_ = std::make_unique<test::TempAssets>();
    engine_ = std::make_unique<Engine>();
  }
  void TearDown() override {
    engine_.reset();
    assets_.reset();
  }

  // An effect template: a PoolDesliga with the given fields, plus extra components.
  void Modelo(const std::string& desliga, const std::string& extra = "",
              const std::string& escala = "[1, 1, 1]") {
    // Both inserts go in as raw JSON text: desliga lands inside the PoolDesliga object and extra
    // after its closing brace, so a non-empty value has to begin with a comma.
    assets_->Write("templates/efeito.json", R"({"name": "Efeito", "scale": )" + escala +
                                                R"(, "components": [{"type": "PoolDesliga")" +
                                                desliga + "}" + extra + "]}");
  }

  // Call Modelo first, since the template path is fixed. The fields are set before the frame runs
  // because the pool's start reads them to make its copies.
  PoolObjs& Pool(int quantos, GameObject* parent = nullptr) {
    GameObject& o = engine_->CreateObject("Pool");
    auto& pool = o.AddComponent<PoolObjs>();
    pool.quem = TemplateRef{"templates/efeito.json"};
    pool.quantos = quantos;
    pool.parent = parent;
    engine_->Frame(kFrame);  // starts: the copies are made
    return pool;
  }

  // Runs frames until `segundos` of game time have passed.
  void Avanca(float segundos) {
    // Whole frames are run, so time may end up to one frame late. The 1e-6 keeps rounding in the
    // summed frame times from adding a frame: 0.5 s is meant to take 30.
    const double fim = Time::time() + segundos;
    while (Time::time() < fim - 1e-6) engine_->Frame(kFrame);
  }

  static constexpr float kFrame = 1.0f / 60;
  std::unique_ptr<test::TempAssets> assets_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(PoolsTest, FillsIdleCopiesAndHandsThemOutInOrderUntilExhausted) {
  Modelo("");
  PoolObjs& pool = Pool(3);
  ASSERT_EQ(pool.instancias.size(), 3u);
  for (auto& c : pool.instancias) {
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->activeInHierarchy());
  }

  GameObject* a = pool.Criar({1, 2, 3}, {90, 0, 0});
  GameObject* b = pool.Criar({4, 5, 6}, {0, 270, 0});
  GameObject* c = pool.Criar({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(a, pool.instancias[0].Get());
  EXPECT_EQ(b, pool.instancias[1].Get());
  EXPECT_EQ(c, pool.instancias[2].Get());
  EXPECT_EQ(pool.Criar({0, 0, 0}, {0, 0, 0}), nullptr) << "a pool never grows";
  // One pool object plus three copies; the refused fourth request must not have created anything.
  EXPECT_EQ(engine_->Objects().size(), 4u);

  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->activeInHierarchy());
  const vec3 pa = a->transform().position();
  EXPECT_NEAR(pa.x, 1, 1e-5);
  EXPECT_NEAR(pa.y, 2, 1e-5);
  EXPECT_NEAR(pa.z, 3, 1e-5);
  // Yaw 270 faces -x.
  const vec3 fb = b->transform().forward();
  EXPECT_NEAR(fb.x, -1, 1e-5);
  EXPECT_NEAR(fb.z, 0, 1e-5);
}

// The first copy is switched on 0.5 s before the other two, so at 2.05 s it has ended while they
// are only 1.55 s old. The next request must then go back to the first slot.
TEST_F(PoolsTest, CopyGoesIdleAfterItsLifetimeAndIsReused) {
  Modelo("");  // timer_desligar 2 s by default
  PoolObjs& pool = Pool(3);
  GameObject* primeiro = pool.Criar({0, 0, 0}, {0, 0, 0});
  Avanca(0.5f);
  pool.Criar({0, 0, 0}, {0, 0, 0});
  pool.Criar({0, 0, 0}, {0, 0, 0});
  ASSERT_EQ(pool.Criar({0, 0, 0}, {0, 0, 0}), nullptr);

  Avanca(1.45f);  // 1.95 s into the first copy's life
  EXPECT_TRUE(primeiro->activeInHierarchy());
  Avanca(0.1f);
  EXPECT_FALSE(primeiro->activeInHierarchy());
  EXPECT_TRUE(pool.instancias[1]->activeInHierarchy());

  GameObject* de_novo = pool.Criar({7, 0, 0}, {0, 0, 0});
  EXPECT_EQ(de_novo, primeiro);
  EXPECT_NEAR(de_novo->transform().position().x, 7, 1e-5);
}

TEST_F(PoolsTest, CopySwitchedOffEarlyGetsAFullLifetimeWhenReused) {
  Modelo(R"(, "timer_desligar": 1)");
  PoolObjs& pool = Pool(1);
  GameObject* copia = pool.Criar({0, 0, 0}, {0, 0, 0});
  Avanca(0.6f);
  copia->GetComponent<PoolDesliga>()->Desligar();
  EXPECT_FALSE(copia->activeInHierarchy());

  ASSERT_EQ(pool.Criar({0, 0, 0}, {0, 0, 0}), copia);
  // Game time is now 1.5 s after the first activation but 0.9 s after the second. A switch-off
  // left pending from the first would already have fired at 1 s.
  Avanca(0.9f);  // past the first activation's 1 s, inside the second's
  EXPECT_TRUE(copia->activeInHierarchy()) << "the earlier switch-off was not cancelled";
  Avanca(0.15f);
  EXPECT_FALSE(copia->activeInHierarchy());
}

// The 0.1 s lifetime is shorter than the 0.15 s wait, so the single copy is idle again before each
// new request and every pass draws a fresh size.
TEST_F(PoolsTest, RandomSizePerActivationOrTheTemplateSize) {
  Modelo(R"(, "variar_escala": true, "escala_min": 0.5, "escala_max": 3, "timer_desligar": 0.1)");
  PoolObjs& pool = Pool(1);
  std::vector<float> tamanhos;
  for (int i = 0; i < 4; ++i) {
    GameObject* copia = pool.Criar({0, 0, 0}, {0, 0, 0});
    ASSERT_NE(copia, nullptr);
    const vec3 s = copia->transform().localScale;
    EXPECT_GE(s.x, 0.5f);
    EXPECT_LE(s.x, 3.0f);
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.x, s.z);
    tamanhos.push_back(s.x);
    Avanca(0.15f);
  }
  // Equal neighbours are allowed; only four identical sizes in a row fail, which a working random
  // draw makes vanishingly unlikely.
  EXPECT_FALSE(tamanhos[0] == tamanhos[1] && tamanhos[1] == tamanhos[2] &&
               tamanhos[2] == tamanhos[3]);

  Modelo("", "", "[2, 2, 2]");
  // The template was rewritten under the same path, so the cache has to be dropped for the next
  // pool to read the new file.
  Assets::ClearCache();
  PoolObjs& fixo = Pool(1);
  GameObject* copia = fixo.Criar({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(copia->transform().localScale, vec3(2));
}

TEST_F(PoolsTest, ParticleEffectGoesIdleWhenItsParticlesEnd) {
  const std::string particulas =
      R"(, {"type": "ParticleSystem", "duration": 0.2, "burstCount": 3,
            "lifetime": [0.3, 0.3], "speed": [1, 1]})";
  Modelo(R"(, "espera_particulas": true)", particulas);
  PoolObjs& pool = Pool(1);
  GameObject* copia = pool.Criar({0, 0, 0}, {0, 0, 0});
  engine_->Frame(kFrame);
  EXPECT_TRUE(copia->activeInHierarchy());
  EXPECT_TRUE(copia->GetComponent<ParticleSystem>()->IsPlaying());
  // Particles live 0.3 s and emission lasts 0.2 s, so the effect is over well before 0.7 s, and
  // 0.7 s is well short of the default 2 s lifetime.
  Avanca(0.7f);
  EXPECT_FALSE(copia->activeInHierarchy()) << "went idle with its particles, not at 2 s";

  // Without the setting the same effect waits for its lifetime.
  Modelo("", particulas);
  Assets::ClearCache();
  PoolObjs& outro = Pool(1);
  GameObject* b = outro.Criar({0, 0, 0}, {0, 0, 0});
  Avanca(1.0f);
  EXPECT_TRUE(b->activeInHierarchy());
}

// Alpha is checked against the sprite's own 0.9 and not against 1: it falls by 0.3 in the first
// second, leaves red and green alone, and returns to 0.9 on reuse.
TEST_F(PoolsTest, SpriteFadesWhileOnAndAReusedCopyStartsOpaqueAgain) {
  Modelo(R"(, "transparente": true)",
         R"(, {"type": "SpriteRenderer", "color": [1, 0.5, 0.25, 0.9]})");
  PoolObjs& pool = Pool(1);
  GameObject* copia = pool.Criar({0, 0, 0}, {0, 0, 0});
  SpriteRenderer* sprite = copia->GetComponent<SpriteRenderer>();
  Avanca(1.0f);
  EXPECT_NEAR(sprite->color.a, 0.9f - 0.3f, 0.02f);
  EXPECT_EQ(sprite->color.r, 1.0f);
  EXPECT_EQ(sprite->color.g, 0.5f);
  Avanca(1.1f);
  ASSERT_FALSE(copia->activeInHierarchy());

  ASSERT_EQ(pool.Criar({0, 0, 0}, {0, 0, 0}), copia);
  EXPECT_FLOAT_EQ(sprite->color.a, 0.9f);
}

// The parent moves after the copies are made, so a position taken as local would show: with the
// parent at (-5, 3, 0), world (1, 1, 1) needs local (6, -2, 1).
TEST_F(PoolsTest, CopiesUnderAParentArePlacedInWorldSpace) {
  Modelo("");
  GameObject& pai = engine_->CreateObject("Efeitos");
  pai.transform().SetPosition({10, 0, 0});
  PoolObjs& pool = Pool(2, &pai);
  for (auto& c : pool.instancias) EXPECT_EQ(c->transform().parent(), &pai.transform());

  pai.transform().SetPosition({-5, 3, 0});
  GameObject* copia = pool.Criar({1, 1, 1}, {0, 0, 0});
  const vec3 p = copia->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
  EXPECT_NEAR(p.z, 1, 1e-5);
}

// The scene names the pool by its object path, and the loader must turn that into a usable
// PoolObjs reference. EfeitoJump is left out of the data and has to stay empty.
TEST_F(PoolsTest, RegistryAndPoolsComeFromSceneData) {
  Modelo("");
  const std::string cena = R"({"objects": [
    {"name": "Pools", "components": [{"type": "PoolingCentral",
       "EfeitoSplashWater": "Pools/Splash"}],
     "children": [{"name": "Splash", "components": [{"type": "PoolObjs",
       "uso": "splash", "quem": "templates/efeito.json", "quantos": 2}]}]}
  ]})";
  ASSERT_TRUE(engine_->LoadSceneJson(cena)) << engine_->lastError();
  engine_->Frame(kFrame);
  PoolingCentral* central = engine_->FindObjectOfType<PoolingCentral>();
  ASSERT_TRUE(central && central->EfeitoSplashWater);
  EXPECT_FALSE(central->EfeitoJump);
  EXPECT_NE(central->EfeitoSplashWater->Criar({0, 0, 0}, {90, 0, 0}), nullptr);
  EXPECT_EQ(central->EfeitoSplashWater->instancias.size(), 2u);
}

// No frame has run when Criar is called, so the pool must fill itself on demand. The later object
// count of 3 is the pool and its two copies; a second fill would give 5.
TEST_F(PoolsTest, AskingBeforeThePoolStartedStillFindsItsCopies) {
  Modelo("");
  GameObject& o = engine_->CreateObject("Pool");
  auto& pool = o.AddComponent<PoolObjs>();
  pool.quem = TemplateRef{"templates/efeito.json"};
  pool.quantos = 2;
  EXPECT_NE(pool.Criar({0, 0, 0}, {0, 0, 0}), nullptr);
  engine_->Frame(kFrame);  // its Start must not make a second set
  EXPECT_EQ(pool.instancias.size(), 2u);
  EXPECT_EQ(engine_->Objects().size(), 3u);
}

// The shipped effect templates load and behave as pooled effects.
TEST_F(PoolsTest, ShippedSplashGoesIdleWithItsParticles) {
  // Leaves the temporary folder for the shipped assets, since the templates named below are not
  // written by this test.
  Assets::ResetRoot();
  GameObject& o = engine_->CreateObject("Pool");
  auto& pool = o.AddComponent<PoolObjs>();
  pool.quem = TemplateRef{"templates/effects/SplashAgua.json"};
  pool.quantos = 2;
  engine_->Frame(kFrame);
  ASSERT_EQ(pool.instancias.size(), 2u);
  GameObject* copia = pool.Criar({0, 0, 7.8f}, {90, 0, 0});
  ASSERT_NE(copia, nullptr);
  Avanca(0.2f);
  EXPECT_TRUE(copia->activeInHierarchy());
  EXPECT_GT(copia->GetComponent<ParticleSystem>()->particleCount(), 0);
  Avanca(1.5f);
  EXPECT_FALSE(copia->activeInHierarchy());

  // This template is instantiated directly, without a pool, so the check covers just that it emits
  // particles on its first frame.
  GameObject* confete = engine_->Instantiate(TemplateRef{"templates/effects/Confete.json"});
  ASSERT_NE(confete, nullptr);
  engine_->Frame(kFrame);
  EXPECT_GT(confete->GetComponent<ParticleSystem>()->particleCount(), 0);
}

}  // namespace
}  // namespace hop

#pragma once
// A small crowd level in a headless engine with real Bullet and the shipped runner: a straight
// track along +z with its path and guide, the crowd marker carrying a "Linha" volume, the
// controller with its menus (counter and path bar), a "Final" volume, the end point and the
// numbered landing zones. Runners are placed by the test; one frame is one physics step of
// scaled time (the crowd's speed 1.2 at 60 frames a second).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crowd/ControleJumper.h"
#include "crowd/MenuJumper.h"
#include "crowd/UserControlThirdPerson.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/prefs/PrefStore.h"
#include "platform/puppet/CharacterMotor.h"
#include "state/GameManager.h"

namespace hop::test {

struct Corredor {
  glm::vec3 posicao{0.0f};
  bool espera = false;
};

struct CrowdFixture : ::testing::Test {
  std::unique_ptr<Engine> engine;
  ControleJumper* controle = nullptr;
  MenuJumper* menus = nullptr;
  std::vector<UserControlThirdPerson*> corredores;
  float finalZ = 30.0f;      // the "Final" volume across the track
  float pontoFinalZ = 36.0f;  // the end point
  float pistaZ = 60.0f;       // the track ends here; the landing zones follow
  bool comZonas = true;
  bool usarMenusDoJogo = false;  // the shipped crowd menus instead of bare panels
  bool comCamera = false;        // the crowd maps' follow camera behind the marker

  static constexpr float kFrame = 1.0f / 60;

  void SetUp() override {
    PlayerPrefs::OpenInMemory();
    GameManager::Reset();
    Random::Seed(7);
    engine = std::make_unique<Engine>();
  }
  void TearDown() override {
    engine.reset();
    PlayerPrefs::Close();
    GameManager::Reset();
    Time::SetTimeScale(1);
  }

  static nlohmann::json Caixa(const std::string& nome, glm::vec3 centro, glm::vec3 tamanho,
                              int layer, bool gatilho, const std::string& tag = "Untagged") {
    return {{"name", nome},
            {"tag", tag},
            {"layer", layer},
            {"position", {centro.x, centro.y, centro.z}},
            {"components",
             {{{"type", "BoxCollider"},
               {"size", {tamanho.x, tamanho.y, tamanho.z}},
               {"isTrigger", gatilho}}}}};
  }

  // Builds the level with `lista` and runs its first frame (everything starts).
  void Carrega(const std::vector<Corredor>& lista) {
    using nlohmann::json;
    json objs = json::array();
    objs.push_back(Caixa("Chao", {0, -0.5f, pistaZ / 2 - 5}, {24, 1, pistaZ + 10}, 10, false));
    json pontos = json::array();
    for (float z : {-5.0f, pistaZ / 2, pistaZ + 40})
      pontos.push_back({{"name", "P"}, {"position", {0, 0, z}}});
    objs.push_back({{"name", "Caminho"},
                    {"components", {{{"type", "SplinePath"}}}},
                    {"children", pontos}});
    objs.push_back({{"name", "Guia"},
                    {"tag", "Guia"},
                    {"components",
                     {{{"type", "SplineWalker"}, {"spline", "Caminho"}, {"speed", 4.5},
                       {"enabled", false}},
                      {{"type", "Guide"}}}}});
    json linha = Caixa("Linha", {0, 1, 0}, {16, 3, 3}, 2, true, "Linha");
    objs.push_back({{"name", "Marcador"}, {"children", {linha}}});
    objs.push_back({{"name", "PontoFinal"}, {"position", {0, 0, pontoFinalZ}}});
    objs.push_back({{"name", "Controle"},
                    {"components",
                     {{{"type", "ControleJumper"}, {"marcador", "Marcador"},
                       {"mainPath", "Caminho"}, {"pontoFinal", "PontoFinal"},
                       {"somJump", {"click"}}, {"somFinalJump", "click"}},
                      {{"type", "InfoSave"}},
                      {{"type", "AudioSource"}, {"playOnAwake", false}}}}});
    auto painel = [](const std::string& nome, json filhos = json::array()) {
      return json{{"name", nome}, {"components", {{{"type", "UIRect"}}}}, {"children", filhos}};
    };
    auto texto = [](const std::string& nome) {
      return json{{"name", nome}, {"components", {{{"type", "UIRect"}}, {{"type", "Text"}}}}};
    };
    json barra = {{"name", "Barra"},
                  {"components",
                   {{{"type", "UIRect"}}, {{"type", "Image"}, {"fillMethod", "horizontal"}}}}};
    if (usarMenusDoJogo)
      objs.push_back({{"template", "templates/ui/MenusCrowd.json"}, {"name", "MenusCrowd"}});
    else
    objs.push_back(
        {{"name", "Menus"},
         {"components",
          {{{"type", "Canvas"}},
           {{"type", "MenuJumper"},
            {"menuMain", "Menus/Main"},
            {"menuGame", "Menus/Game"},
            {"menuWin", "Menus/Win"},
            {"menuLose", "Menus/Lose"},
            {"menuPause", "Menus/Pause"},
            {"menuOptions", "Menus/Options"},
            {"menuFinalJump", "Menus/FinalJump"},
            {"menuNewLevel", "Menus/NewLevel"},
            {"pauseButton", "Menus/Pausa"},
            {"textCounter", "Menus/Game/Contador"},
            {"linhaPath", "Menus/Game/Barra"}}}},
         {"children",
          {painel("Main"), painel("Game", {texto("Contador"), barra}), painel("Win"),
           painel("Lose"), painel("Pause"), painel("Options"), painel("FinalJump"),
           painel("NewLevel", {texto("Titulo")}), painel("Pausa")}}});
    if (comCamera)
      objs.push_back({{"name", "Camera"},
                      {"tag", "MainCamera"},
                      {"position", {0, 9, -9}},
                      {"rotation", {36, 0, 0}},
                      {"components",
                       {{{"type", "Camera"}, {"fieldOfView", 60}, {"farClipPlane", 3000}},
                        {{"type", "CameraControl"}, {"cameraModo", "back"}, {"alvo", "Marcador"},
                         {"offsetNormal", {0, 9, -9}}, {"smoothVelo", 2.5}, {"diferencaYmax", 12},
                         {"usarLimites", false}, {"guia", "Guia"}, {"marcador", "Marcador"},
                         {"visaoMask", {10}}}}}});
    objs.push_back(Caixa("Final", {0, 1, finalZ}, {24, 4, 1}, 2, true, "Final"));
    objs.push_back(Caixa("Agua", {0, -3, pistaZ + 100}, {80, 1, 200}, 4, true, "Agua"));
    // Zone n: 8 m long, from 4 m past the end of the track on; its volume lies on its floor.
    for (int n = 1; n <= 12 && comZonas; ++n) {
      const float z = pistaZ + 8.0f * static_cast<float>(n);
      objs.push_back(Caixa("Piso" + std::to_string(n), {0, -0.5f, z}, {40, 1, 8}, 10, false));
      objs.push_back(Caixa(std::to_string(n), {0, 1, z}, {40, 2, 8}, 2, true, "ParteFinal"));
    }
    for (size_t i = 0; i < lista.size(); ++i) {
      const Corredor& c = lista[i];
      json o = {{"template", "templates/crowd/Jogador.json"},
                {"name", "Jogador" + std::to_string(i)},
                {"position", {c.posicao.x, c.posicao.y, c.posicao.z}}};
      objs.push_back(o);
    }
    json cena = {{"objects", objs}};
    // A waiting runner is one whose UserControlThirdPerson says so: patch it in the copy.
    ASSERT_TRUE(engine->LoadSceneJson(cena.dump(), "crowd-test")) << engine->lastError();
    corredores.clear();
    for (auto* r : engine->FindObjectsOfType<UserControlThirdPerson>()) corredores.push_back(r);
    ASSERT_EQ(corredores.size(), lista.size());
    for (size_t i = 0; i < lista.size(); ++i) corredores[i]->espera = lista[i].espera;
    Frame();
    controle = engine->FindObjectOfType<ControleJumper>();
    menus = engine->FindObjectOfType<MenuJumper>(true);
    ASSERT_NE(controle, nullptr);
  }

  void Frame() {
    Input::BeginFrame(kFrame);
    engine->Frame(kFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs until `pronto` holds or `segundos` of scaled time pass; false on the time-out.
  template <class F>
  bool Ate(F pronto, float segundos) {
    const double fim = Time::time() + segundos;
    while (Time::time() < fim) {
      if (pronto()) return true;
      Frame();
    }
    return pronto();
  }
  // One frame with a tap (down and up) in the middle of the screen.
  void Toque() {
    Input::BeginFrame(kFrame);
    Input::State().InjectPointerDown(270, 480);
    Input::State().InjectPointerUp(270, 480);
    engine->Frame(kFrame);
  }
  // Runners in a block of `colunas` across, 1.2 m apart, starting at z.
  static std::vector<Corredor> Bloco(int quantos, int colunas = 4, float z = 0) {
    std::vector<Corredor> out;
    for (int i = 0; i < quantos; ++i)
      out.push_back({{(static_cast<float>(i % colunas) - (colunas - 1) / 2.0f) * 1.2f, 0,
                      z - 1.2f * static_cast<float>(i / colunas)}});
    return out;
  }
};

}  // namespace hop::test

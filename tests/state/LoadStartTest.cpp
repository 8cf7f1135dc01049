#include "CenaFixture.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "state/LoadStart.h"
#include "text/TextManager.h"

namespace hop {
namespace {

class LoadStartTest : public CenaFixture {
 protected:
  // The shipped start scene and catalogues, with a build of two placeholder maps.
  void SetUp() override {
    CenaFixture::SetUp();
    const std::filesystem::path origem = std::filesystem::path(HOP_SOURCE_DIR) / "assets";
    std::filesystem::create_directories(raiz_ / "scenes");
    std::filesystem::copy_file(origem / "scenes/start.json", raiz_ / "scenes/start.json");
    std::filesystem::copy(origem / "Languages", raiz_ / "Languages");
    Escrever("scenes/mapa.json", R"({"objects": [{"name": "Mapa"}]})");
    Escrever("scenes/build.json",
             R"({"scenes": ["scenes/start.json", "scenes/mapa.json", "scenes/mapa.json"]})");
    ASSERT_TRUE(engine_->LoadBuild());
  }

  // Launches into the start scene and runs the frame at whose end the map loads.
  int SceneAfterStart() {
    EXPECT_TRUE(engine_->LoadSceneNow(0));
    Frame();
    return engine_->activeSceneIndex();
  }
};

TEST_F(LoadStartTest, FreshStoreOpensMapOne) {
  LogCapture log;
  EXPECT_EQ(SceneAfterStart(), 1);
  EXPECT_TRUE(log.Contains("<START> Load last map: 1"));
}

TEST_F(LoadStartTest, OpensTheStoredMap) {
  PlayerPrefs::SetInt("UltimoMapa", 2);
  LogCapture log;
  EXPECT_EQ(SceneAfterStart(), 2);
  EXPECT_TRUE(log.Contains("<START> Load last map: 2"));
}

// The start scene's TextManager survives into the map with the system language's texts.
TEST_F(LoadStartTest, MapOpensWithTheSystemLanguage) {
  Application::SetSystemLanguage(SystemLanguage::Spanish);
  EXPECT_EQ(SceneAfterStart(), 1);
  EXPECT_EQ(TextManager::GetText("mapa"), "Mapa ");
  EXPECT_EQ(TextManager::GetText("parabens"), "¡Felicidades!");
  Application::SetSystemLanguage(SystemLanguage::English);
}

TEST_F(LoadStartTest, StoredValueOutsideTheMapsOpensMapOne) {
  for (int guardado : {0, 3, -1}) {
    PlayerPrefs::SetInt("UltimoMapa", guardado);
    LogCapture log;
    EXPECT_EQ(SceneAfterStart(), 1) << guardado;
    EXPECT_TRUE(log.Contains("<START> Load last map: " + std::to_string(guardado)));
  }
}

}  // namespace
}  // namespace hop

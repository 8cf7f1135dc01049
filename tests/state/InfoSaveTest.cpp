/*
 * Runs the InfoSave component inside a small scene and checks what it reads from and writes to the
 * "MAPAS" preference. Each test first stores a record if it needs one, then loads the scene, whose
 * first frame decodes that record into the shared catalogue. Completions then change the catalogue
 * and store it again, one digit per map.
 */
#include "CenaFixture.h"
#include "platform/core/Log.h"
#include "state/InfoSave.h"

namespace hop {
namespace {

class InfoSaveTest : public CenaFixture {
 protected:
  // A catalogue of three maps; each test gets its own file, so its own shared instance.
  std::string catalogo_ = std::string("catalogues/") +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";

  // A stored record must be set before this call, since decoding happens in the frame run here.
  InfoSave& CenaComInfoSave() {
    Escrever(catalogo_, R"({"mapas": [{}, {}, {}]})");
    const std::string cena = R"({"objects": [{"name": "Controle", "components": [
        {"type": "InfoSave", "mapas": ")" +
                             catalogo_ + R"("}]}]})";
    EXPECT_TRUE(engine_->LoadSceneJson(cena)) << engine_->lastError();
    Frame();  // Start decodes
    return *engine_->FindObjectOfType<InfoSave>();
  }
};

TEST_F(InfoSaveTest, FreshStoreUnlocksMapOneAndCompletionsAreStored) {
  InfoSave& info = CenaComInfoSave();
  const Mapas& mapas = *info.catalogo();
  EXPECT_EQ(mapas.mapas[0].estrelas, 1);
  EXPECT_EQ(mapas.mapas[1].estrelas, 0);

  // Map 1 rises from 1 to 7 and map 2 goes from locked 0 to unlocked 1, giving "710".
  info.CompletaMapa(1, 7);
  EXPECT_EQ(PlayerPrefs::GetString("MAPAS"), "710");
  info.CompletaMapa(1, 5);  // a worse finish stores the same record again
  EXPECT_EQ(PlayerPrefs::GetString("MAPAS"), "710");
  // Map 2 rises from 1 to 9 and unlocks map 3, giving "791".
  info.CompletaMapa(2, 9);
  EXPECT_EQ(PlayerPrefs::GetString("MAPAS"), "791");
}

TEST_F(InfoSaveTest, StoredRecordIsLoadedAndRewrittenAtCatalogueLength) {
  PlayerPrefs::SetString("MAPAS", "59x7777");
  LogCapture log;
  InfoSave& info = CenaComInfoSave();
  EXPECT_TRUE(log.Contains("<< DECOD MAPAS >> String: 59x7777"));
  EXPECT_EQ(info.catalogo()->mapas[2].estrelas, 0);

  // The x was read as 0 and the four 7s lie past the three entries, so the rewrite is "590".
  info.CodificarMapas();
  EXPECT_EQ(PlayerPrefs::GetString("MAPAS"), "590");
}

TEST_F(InfoSaveTest, FinishWithoutCatalogueEntryStoresNothing) {
  InfoSave& info = CenaComInfoSave();
  info.CompletaMapa(4, 9);
  // Map 4 has no entry among three, and the key stays absent: not even the unchanged record is
  // written.
  EXPECT_FALSE(PlayerPrefs::HasKey("MAPAS"));
}

TEST_F(InfoSaveTest, SceneNamingAMissingCatalogueIsRefused) {
  // The missing file makes the scene load itself fail, with an error that names the field.
  EXPECT_FALSE(engine_->LoadSceneJson(
      R"({"objects": [{"name": "C", "components": [{"type": "InfoSave", "mapas": "catalogues/x.json"}]}]})"));
  EXPECT_NE(engine_->lastError().find("mapas: cannot load the map catalogue"), std::string::npos)
      << engine_->lastError();
}

}  // namespace
}  // namespace hop

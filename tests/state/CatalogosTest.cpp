/*
 * Checks how the map and character catalogues are read from JSON. The parsing tests hand text
 * straight to DeJson and look at the parsed entries or at the exact error. The others go through
 * Compartilhado, which reads a file under the Assets root and hands out one instance per path
 * while an Engine lives. The last test points that root at a temporary folder, so it has to put
 * the old root back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "state/Mapas.h"
#include "state/Personagens.h"

namespace hop {
namespace {

TEST(Catalogos, ShippedCataloguesLoadAndMatchTheDefaultRecords) {
  // Declared before the catalogues are fetched, because the shared instances last only as long as
  // the engine.
  Engine engine;
  const Mapas* mapas = Mapas::Compartilhado();
  ASSERT_NE(mapas, nullptr);
  // The default record covers 21 maps; a catalogue longer than that would start locked past 21.
  EXPECT_GE(mapas->mapas.size(), 1u);
  EXPECT_LE(mapas->mapas.size(), std::string_view(RegistroMapas::kPadrao).size());

  const Personagens* personagens = Personagens::Compartilhado();
  ASSERT_NE(personagens, nullptr);
  ASSERT_FALSE(personagens->personagens.empty());
  EXPECT_TRUE(personagens->personagens[0].liberado);  // the default record owns character 0
  for (const PersonagemInfo& p : personagens->personagens) {
    EXPECT_FALSE(p.tituloItem.empty());
    EXPECT_GE(p.preco, 0) << p.tituloItem;
  }
}

TEST(Catalogos, AbsentFieldsKeepDefaults) {
  std::string erro;
  // The empty entry must equal a default-built MapaInfo, and the second shows that setting one
  // field leaves the entry valid without the rest.
  const auto mapas =
      Mapas::DeJson(nlohmann::json::parse(R"({"mapas": [{}, {"nota": 0.5}]})"), erro);
  ASSERT_TRUE(mapas) << erro;
  EXPECT_EQ(mapas->mapas[0], MapaInfo{});
  EXPECT_FLOAT_EQ(mapas->mapas[1].nota, 0.5f);

  const auto personagens =
      Personagens::DeJson(nlohmann::json::parse(R"({"personagens": [{}]})"), erro);
  ASSERT_TRUE(personagens) << erro;
  EXPECT_EQ(personagens->personagens[0].tituloItem, "Item");
  EXPECT_EQ(personagens->personagens[0].preco, 100);
}

TEST(Catalogos, BadEntriesAreRefusedNamingEntryAndField) {
  struct Caso {
    const char* json;
    const char* erro;
  };
  // Messages carry the path to the fault with a zero-based index: an empty first entry puts the
  // misspelt field at mapas[1]. The star value 12 is refused because the saved record holds one
  // character per map. 4294967296 is 2^32, a whole number too large for 32 bits, so it gets the
  // range message and not the whole-number one.
  for (const Caso& c : {
           Caso{R"({"mapas": [{}, {"tempoEsprado": 30}]})", "mapas[1].tempoEsprado: unknown field"},
           Caso{R"({"mapas": [{"quedasEsperadas": 1.5}]})",
                "mapas[0].quedasEsperadas: expected a whole number"},
           Caso{R"({"mapas": [{"estrelas": 12}]})",
                "mapas[0].estrelas: must be a single digit, 0 to 9"},
           Caso{R"({"mapas": [{"imagem": 3}]})", "mapas[0].imagem: expected a string"},
           Caso{R"({"mapas": [{}, {"quedasEsperadas": 4294967296}]})",
                "mapas[1].quedasEsperadas: the number is out of range"},
           Caso{R"({"mapas": {}})", "mapas: expected a list"},
           Caso{R"({"maps": []})", "maps: unknown field"},
       }) {
    std::string erro;
    EXPECT_FALSE(Mapas::DeJson(nlohmann::json::parse(c.json), erro)) << c.json;
    EXPECT_EQ(erro, c.erro) << c.json;
  }
  std::string erro;
  EXPECT_FALSE(
      Personagens::DeJson(nlohmann::json::parse(R"({"personagens": [{"liberado": 1}]})"), erro));
  EXPECT_EQ(erro, "personagens[0].liberado: expected true or false");
}

// The catalogue is one instance for the whole run: star values written into it stay there
// until the engine goes; a new engine reads the file again.
TEST(Catalogos, SharedInstanceIsLoadedOnceAndKeepsValues) {
  namespace fs = std::filesystem;
  const std::string raizAnterior = Assets::Root();
  const fs::path raiz = fs::path(testing::TempDir()) / "catalogos-compartilhados";
  fs::create_directories(raiz / "catalogues");
  std::ofstream(raiz / "catalogues/tres.json") << R"({"mapas": [{}, {}, {}]})";
  std::ofstream(raiz / "catalogues/ruim.json") << R"({"mapas": [{"estrela": 1}]})";
  Assets::SetRoot(raiz.string());

  // Held by pointer so that the test can end this engine midway and start another.
  auto engine = std::make_unique<Engine>();
  Mapas* mapas = Mapas::Compartilhado("catalogues/tres.json");
  ASSERT_NE(mapas, nullptr);
  ASSERT_EQ(mapas->mapas.size(), 3u);
  mapas->mapas[2].estrelas = 7;
  // Same address and the 7 still there: the second call did not parse the file again.
  EXPECT_EQ(Mapas::Compartilhado("catalogues/tres.json"), mapas);
  EXPECT_EQ(Mapas::Compartilhado("catalogues/tres.json")->mapas[2].estrelas, 7);

  LogCapture log;
  // A catalogue that fails to parse gives null, and its error goes to the log behind the file's
  // path.
  EXPECT_EQ(Mapas::Compartilhado("catalogues/ruim.json"), nullptr);
  EXPECT_TRUE(log.Contains("catalogues/ruim.json: mapas[0].estrela: unknown field"));
  EXPECT_EQ(Personagens::Compartilhado("catalogues/nenhum.json"), nullptr);

  // From here on mapas points to a destroyed catalogue. The new engine parses tres.json again,
  // where the third entry is empty, so its stars are 0 and not 7.
  engine.reset();
  Engine outro;
  EXPECT_EQ(Mapas::Compartilhado("catalogues/tres.json")->mapas[2].estrelas, 0);

  Assets::SetRoot(raizAnterior);
  fs::remove_all(raiz);
}

}  // namespace
}  // namespace hop

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "state/Mapas.h"
#include "state/Personagens.h"

namespace hop {
namespace {

nlohmann::json LerAsset(const std::string& caminho) {
  std::ifstream arquivo(std::string(HOP_SOURCE_DIR) + "/assets/" + caminho);
  EXPECT_TRUE(arquivo) << caminho;
  return nlohmann::json::parse(arquivo);
}

TEST(Catalogos, ShippedCataloguesLoadAndMatchTheDefaultRecords) {
  std::string erro;
  const auto mapas = Mapas::DeJson(LerAsset("catalogues/mapas.json"), erro);
  ASSERT_TRUE(mapas) << erro;
  // The default record covers 21 maps; a catalogue longer than that would start locked past 21.
  EXPECT_GE(mapas->mapas.size(), 1u);
  EXPECT_LE(mapas->mapas.size(), std::string_view(RegistroMapas::kPadrao).size());

  const auto personagens = Personagens::DeJson(LerAsset("catalogues/personagens.json"), erro);
  ASSERT_TRUE(personagens) << erro;
  ASSERT_FALSE(personagens->personagens.empty());
  EXPECT_TRUE(personagens->personagens[0].liberado);  // the default record owns character 0
  for (const PersonagemInfo& p : personagens->personagens) {
    EXPECT_FALSE(p.tituloItem.empty());
    EXPECT_GE(p.preco, 0) << p.tituloItem;
  }
}

TEST(Catalogos, AbsentFieldsKeepDefaults) {
  std::string erro;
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
  for (const Caso& c : {
           Caso{R"({"mapas": [{}, {"tempoEsprado": 30}]})", "mapas[1].tempoEsprado: unknown field"},
           Caso{R"({"mapas": [{"quedasEsperadas": 1.5}]})",
                "mapas[0].quedasEsperadas: expected an integer"},
           Caso{R"({"mapas": [{"estrelas": 12}]})",
                "mapas[0].estrelas: must be a single digit, 0 to 9"},
           Caso{R"({"mapas": [{"imagem": 3}]})", "mapas[0].imagem: expected a string"},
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

}  // namespace
}  // namespace hop

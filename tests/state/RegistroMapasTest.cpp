#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "state/Mapas.h"

namespace hop {
namespace {

Mapas CatalogoCom(std::vector<int> estrelas) {
  Mapas catalogo;
  for (int e : estrelas) catalogo.mapas.push_back(MapaInfo{.estrelas = e});
  return catalogo;
}

std::vector<int> Estrelas(const Mapas& catalogo) {
  std::vector<int> valores;
  for (const MapaInfo& m : catalogo.mapas) valores.push_back(m.estrelas);
  return valores;
}

struct CasoDecodificar {
  const char* nome;
  std::vector<int> antes;  // star values in memory before decoding
  const char* registro;
  std::vector<int> depois;
  const char* escrito;  // the record the next write stores
  bool paraNoFimDoCatalogo;
};

void PrintTo(const CasoDecodificar& c, std::ostream* os) {
  *os << c.nome;
}

class DecodificarMapas : public testing::TestWithParam<CasoDecodificar> {};

TEST_P(DecodificarMapas, LoadsRecordAndNextWriteMatchesCatalogue) {
  const CasoDecodificar& caso = GetParam();
  Mapas catalogo = CatalogoCom(caso.antes);
  LogCapture log;

  RegistroMapas::Decodificar(catalogo, caso.registro);

  EXPECT_EQ(Estrelas(catalogo), caso.depois);
  EXPECT_EQ(RegistroMapas::Codificar(catalogo), caso.escrito);
  EXPECT_TRUE(log.Contains(std::string("<< DECOD MAPAS >> String: ") + caso.registro));
  const std::string parada =
      "<< DECOD >> Final MAPAS registrados: " + std::to_string(caso.antes.size());
  EXPECT_EQ(log.Contains(parada), caso.paraNoFimDoCatalogo);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DecodificarMapas,
    testing::Values(
        // No record stored: map 1 unlocked, every other map locked.
        CasoDecodificar{"absent",
                        {0, 0, 0, 0, 0, 0},
                        RegistroMapas::kPadrao,
                        {1, 0, 0, 0, 0, 0},
                        "100000",
                        true},
        // Maps past the record's end keep their in-memory values; the write adds their digits.
        CasoDecodificar{"shorter", {0, 0, 3, 7}, "95", {9, 5, 3, 7}, "9537", false},
        // Extra characters are ignored and the stop is logged; the write shortens the record.
        CasoDecodificar{"longer", {0, 0, 0}, "1579000", {1, 5, 7}, "157", true},
        // A non-digit is locked, whatever the entry held.
        CasoDecodificar{"nonDigit", {5, 5, 5, 5}, "1x5 ", {1, 0, 5, 0}, "1050", false},
        // Values the game never writes still decode as themselves.
        CasoDecodificar{"unusualDigit", {0, 0}, "24", {2, 4}, "24", false},
        CasoDecodificar{"emptyRecord", {9, 1}, "", {9, 1}, "91", false}),
    [](const auto& info) { return info.param.nome; });

struct CasoCompleta {
  const char* nome;
  std::vector<int> antes;
  int numero;
  int estrelas;
  std::vector<int> depois;
  bool fimDosMapas;
};

void PrintTo(const CasoCompleta& c, std::ostream* os) {
  *os << c.nome;
}

class CompletaMapa : public testing::TestWithParam<CasoCompleta> {};

TEST_P(CompletaMapa, KeepsBestAndUnlocksNext) {
  const CasoCompleta& caso = GetParam();
  Mapas catalogo = CatalogoCom(caso.antes);
  LogCapture log;

  EXPECT_TRUE(RegistroMapas::Completa(catalogo, caso.numero, caso.estrelas));

  EXPECT_EQ(Estrelas(catalogo), caso.depois);
  EXPECT_TRUE(log.Contains("<INFO> Salva mapa: " + std::to_string(caso.numero) +
                           " estrelas: " + std::to_string(caso.estrelas)));
  EXPECT_EQ(log.Contains("<color=blue><b>FIM JOGO - SEM MAPAS EXTRA!</b></color>"),
            caso.fimDosMapas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CompletaMapa,
    testing::Values(CasoCompleta{"firstFinishUnlocksNext", {1, 0, 0}, 1, 7, {7, 1, 0}, false},
                    CasoCompleta{"worseFinishKeepsBest", {5, 5, 9, 1}, 3, 5, {5, 5, 9, 1}, false},
                    CasoCompleta{"betterFinishRaises", {5, 5, 7, 1}, 3, 9, {5, 5, 9, 1}, false},
                    CasoCompleta{
                        "nextAlreadyCompletedStays", {5, 5, 1, 7}, 3, 5, {5, 5, 5, 7}, false},
                    CasoCompleta{"lastMapUnlocksNothing", {5, 5, 1}, 3, 9, {5, 5, 9}, true}),
    [](const auto& info) { return info.param.nome; });

// A scene past the catalogue's end (or a bad number) must not write outside the catalogue.
TEST(CompletaMapaFora, NumberWithoutEntryChangesNothing) {
  for (int numero : {0, -1, 4}) {
    Mapas catalogo = CatalogoCom({5, 1, 0});
    EXPECT_FALSE(RegistroMapas::Completa(catalogo, numero, 9)) << numero;
    EXPECT_EQ(Estrelas(catalogo), (std::vector<int>{5, 1, 0})) << numero;
  }
}

}  // namespace
}  // namespace hop

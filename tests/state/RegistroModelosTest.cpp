/*
 * Checks the record of owned characters, a text with one "0" or "1" per character. The table test
 * decodes a record over flags already in memory, compares them, then encodes the same catalogue to
 * see what the next write would store. The last test takes the same path through the preference
 * store, with Carregar and Gravar.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "state/Personagens.h"

namespace hop {
namespace {

Personagens CatalogoCom(std::vector<bool> liberados) {
  Personagens catalogo;
  for (bool l : liberados) catalogo.personagens.push_back(PersonagemInfo{.liberado = l});
  return catalogo;
}

std::vector<bool> Liberados(const Personagens& catalogo) {
  std::vector<bool> valores;
  for (const PersonagemInfo& p : catalogo.personagens) valores.push_back(p.liberado);
  return valores;
}

struct CasoModelos {
  const char* nome;
  std::vector<bool> antes;  // flags in memory (the asset's, right after launch)
  // Characters past the end of this text keep their flag from antes.
  const char* registro;
  std::vector<bool> depois;
  const char* escrito;
  // True only where the record is longer than the catalogue; with equal lengths the stop is not
  // logged.
  bool paraNoFimDoCatalogo;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const CasoModelos& c, std::ostream* os) {
  *os << c.nome;
}

class DecodificarModelos : public testing::TestWithParam<CasoModelos> {};

TEST_P(DecodificarModelos, LoadsRecordAndNextWriteMatchesCatalogue) {
  const CasoModelos& caso = GetParam();
  Personagens catalogo = CatalogoCom(caso.antes);
  LogCapture log;

  RegistroModelos::Decodificar(catalogo, caso.registro);
  EXPECT_EQ(Liberados(catalogo), caso.depois);
  EXPECT_TRUE(log.Contains(std::string("<< DECOD >> String: ") + caso.registro));
  EXPECT_EQ(log.Contains("<< DECOD >> Final personagens registrados: " +
                         std::to_string(caso.antes.size())),
            caso.paraNoFimDoCatalogo);

  // Encodes the catalogue just decoded, so escrito always has one character per entry: "0111111"
  // over three entries comes back as "011".
  EXPECT_EQ(RegistroModelos::Codificar(catalogo), caso.escrito);
  EXPECT_TRUE(log.Contains(std::string("<CODIFICA> => GRAVAR: ") + caso.escrito));
}

// Short names keep the flag rows below readable as columns.
constexpr bool T = true, F = false;

INSTANTIATE_TEST_SUITE_P(
    Casos, DecodificarModelos,
    testing::Values(
        CasoModelos{"absent",
                    {F, T, F, F, F, F},
                    RegistroModelos::kPadrao,
                    {T, F, F, F, F, F},
                    "100000",
                    false},
        // Characters 6 and 7 keep the asset's flags; the write stores all eight.
        CasoModelos{"shorter",
                    {F, F, F, F, F, F, T, F},
                    "100000",
                    {T, F, F, F, F, F, T, F},
                    "10000010",
                    false},
        CasoModelos{"longer", {F, F, F}, "0111111", {F, T, T}, "011", true},
        // Only "1" owns: a "2" or a letter reads as not owned and is written back as "0".
        CasoModelos{"twoAndLetter", {T, T, T, T}, "121a", {T, F, T, F}, "1010", false}),
    [](const auto& info) { return info.param.nome; });

// The layer the character shop calls: the default when nothing is stored, then its own writes.
TEST(RegistroModelosNoArmazenamento, LoadsDefaultAndStoresFlags) {
  PlayerPrefs::OpenInMemory();
  // Index 1 starts owned and is cleared by the default record; index 6 lies past that record's end
  // and stays owned.
  Personagens catalogo = CatalogoCom({F, T, F, F, F, F, T});

  RegistroModelos::Carregar(catalogo);
  EXPECT_EQ(Liberados(catalogo), (std::vector<bool>{T, F, F, F, F, F, T}));

  catalogo.personagens[2].liberado = true;
  RegistroModelos::Gravar(catalogo);
  // Index 0 comes from the default, 2 from the line above and 6 from the starting flags, hence
  // "1010001".
  EXPECT_EQ(PlayerPrefs::GetString("MODELOS"), "1010001");
  PlayerPrefs::Close();
}

}  // namespace
}  // namespace hop

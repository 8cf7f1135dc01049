// The shipped catalogues: complete, consistent, and valid for gettext's own tools too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "text/CatalogoTexto.h"

namespace hop {
namespace {

const char* const kCatalogos[] = {"text_US", "text_ES", "text_BR"};

// Every id the game's code looks up.
const char* const kIdsDoJogo[] = {"mapa",  "checkpoint",  "parabens",  "finalizado", "venceuMapa",
                                  "pulos", "quedas",      "tempo",     "NOMONEY",    "LIBERADO",
                                  "dia",   "shareTitulo", "shareText", "notifica1",  "notifica2"};

std::string Caminho(const std::string& nome) {
  std::string caminho = HOP_SOURCE_DIR;  // appended in steps: g++ 12 warns wrongly on a + chain
  caminho += "/assets/Languages/";
  caminho += nome;
  caminho += ".po";
  return caminho;
}

TabelaTextos Ler(const std::string& nome) {
  std::ifstream arquivo(Caminho(nome), std::ios::binary);
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed open
  // the reading goes on with empty contents, so the callers' own checks fail as well.
  EXPECT_TRUE(arquivo) << nome;
  std::stringstream conteudo;
  conteudo << arquivo.rdbuf();
  TabelaTextos tabela;
  LerCatalogo(conteudo.str(), tabela);
  return tabela;
}

TEST(ArquivosPo, EveryCatalogueHasEveryGameIdAndTheSameIds) {
  const TabelaTextos ingles = Ler("text_US");
  // A missing or empty text comes back as the id itself, so a result that differs from the id
  // proves there is a real text.
  for (const char* id : kIdsDoJogo) EXPECT_NE(TextoParaMostrar(&ingles, id), id) << id;

  for (const char* nome : kCatalogos) {
    const TabelaTextos tabela = Ler(nome);
    // The equal count closes the other direction: the loop below finds each English id here, so
    // with the same size there can be no extra id either.
    EXPECT_EQ(tabela.size(), ingles.size()) << nome;
    for (const auto& [id, texto] : ingles) {
      if (id.empty()) continue;  // the header entry
      ASSERT_TRUE(tabela.contains(id)) << nome << " lacks " << id;
      EXPECT_FALSE(tabela.at(id).empty()) << nome << " " << id;
      // The game shows texts as typed: an escape would show its backslash.
      EXPECT_EQ(tabela.at(id).find('\\'), std::string::npos) << nome << " " << id;
    }
  }
}

TEST(ArquivosPo, TranslationsAreTranslated) {
  const TabelaTextos ingles = Ler("text_US");
  for (const char* nome : {"text_ES", "text_BR"}) {
    const TabelaTextos tabela = Ler(nome);
    for (const char* id : {"parabens", "NOMONEY", "venceuMapa", "notifica1", "shareText"})
      EXPECT_NE(tabela.at(id), ingles.at(id)) << nome << " " << id;
  }
  // Guards against one translation having been copied over the other, which the comparison with
  // English would not notice.
  EXPECT_NE(Ler("text_ES").at("NOMONEY"), Ler("text_BR").at("NOMONEY"));
}

TEST(ArquivosPo, GettextAcceptsThem) {
  if (std::system("command -v msgfmt > /dev/null 2>&1") != 0) GTEST_SKIP() << "no msgfmt";
  for (const char* nome : kCatalogos) {
    // The compiled output is thrown away, as only the exit status matters. The quotes keep a
    // source path with spaces as one argument.
    const std::string comando = "msgfmt --check -o /dev/null '" + Caminho(nome) + "'";
    EXPECT_EQ(std::system(comando.c_str()), 0) << comando;
  }
}

}  // namespace
}  // namespace hop

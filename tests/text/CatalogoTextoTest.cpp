#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "text/CatalogoTexto.h"

namespace hop {
namespace {

struct CasoCatalogo {
  const char* nome;
  std::string conteudo;
  std::vector<std::pair<std::string, std::string>> mostra;  // id → text shown
};

void PrintTo(const CasoCatalogo& c, std::ostream* os) {
  *os << c.nome;
}

class LerCatalogoCasos : public testing::TestWithParam<CasoCatalogo> {};

TEST_P(LerCatalogoCasos, ShowsExpectedTexts) {
  const CasoCatalogo& caso = GetParam();
  TabelaTextos tabela;
  LerCatalogo(caso.conteudo, tabela);
  for (const auto& [id, esperado] : caso.mostra)
    EXPECT_EQ(TextoParaMostrar(&tabela, id), esperado) << "id " << id;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LerCatalogoCasos,
    testing::Values(
        CasoCatalogo{
            "blankLineCompletes", "msgid \"mapa\"\nmsgstr \"Map \"\n\n", {{"mapa", "Map "}}},
        // Both mended: an entry at the end of the file, with or without a final line end.
        CasoCatalogo{"lastEntryNoLineEnd", "msgid \"a\"\nmsgstr \"A\"", {{"a", "A"}}},
        CasoCatalogo{"lastEntryLineEnd", "msgid \"a\"\nmsgstr \"A\"\n", {{"a", "A"}}},
        CasoCatalogo{
            "nextIdLineCompletes",
            "msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\"\nmsgstr \"B\"\nmsgid \"c\"\nmsgstr \"C\"",
            {{"a", "A"}, {"b", "B"}, {"c", "C"}}},
        CasoCatalogo{
            "starIsLineBreak", "msgid \"x\"\nmsgstr \"two*words*\"\n", {{"x", "two\nwords\n"}}},
        CasoCatalogo{"emptyTextShowsId",
                     "msgid \"vazio\"\nmsgstr \"\"\n\nmsgid \"b\"\nmsgstr \"B\"\n",
                     {{"vazio", "vazio"}, {"b", "B"}}},
        CasoCatalogo{"missingIdShowsId", "msgid \"a\"\nmsgstr \"A\"\n", {{"outro", "outro"}}},
        CasoCatalogo{"crlf",
                     "msgid \"a\"\r\nmsgstr \"A\"\r\n\r\nmsgid \"b\"\r\nmsgstr \"B\"\r\n",
                     {{"a", "A"}, {"b", "B"}}},
        CasoCatalogo{"crOnly",
                     "msgid \"a\"\rmsgstr \"A\"\rmsgid \"b\"\rmsgstr \"B\"",
                     {{"a", "A"}, {"b", "B"}}},
        // The usual header: an empty id with an empty text, then header lines.
        CasoCatalogo{"header",
                     "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                     "msgid \"a\"\nmsgstr \"Á\"\n",
                     {{"", ""}, {"a", "Á"}}},
        // Lines of other kinds between the halves keep the id pending.
        CasoCatalogo{"commentBetweenHalves", "msgid \"a\"\n# note\nmsgstr \"A\"\n", {{"a", "A"}}},
        CasoCatalogo{"escapesStayAsTyped",
                     "msgid \"q\"\nmsgstr \"say \\\"hi\\\"\"\n",
                     {{"q", "say \\\"hi\\\""}}},
        // Continuation lines are not joined: the text is empty, so the id shows.
        CasoCatalogo{"continuationNotJoined", "msgid \"c\"\nmsgstr \"\"\n\"more\"\n", {{"c", "c"}}},
        CasoCatalogo{"bareIdPrefix",
                     "msgid \"\nmsgstr \"X\"\n\nmsgid \"b\"\nmsgstr \"B\"",
                     {{"", "X"}, {"b", "B"}}},
        CasoCatalogo{"repeatedIdKeepsLast",
                     "msgid \"a\"\nmsgstr \"1\"\nmsgid \"a\"\nmsgstr \"2\"\n",
                     {{"a", "2"}}}),
    [](const auto& info) { return info.param.nome; });

TEST(TextoParaMostrar, NoTableShowsId) {
  EXPECT_EQ(TextoParaMostrar(nullptr, "mapa"), "mapa");
}

}  // namespace
}  // namespace hop

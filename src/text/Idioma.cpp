#include "text/Idioma.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace hop {
namespace {

bool IgualSemCaixa(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The language part of a locale: up to the first '_', '-' or '.'.
std::string_view Lingua(std::string_view locale) {
  return locale.substr(0, locale.find_first_of("_-."));
}

std::string& IdiomaDefinido() {
  static std::string idioma;
  return idioma;
}

}  // namespace

std::string IdiomaDoSistema() {
  if (!IdiomaDefinido().empty()) return IdiomaDefinido();
  for (const char* variavel : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* valor = std::getenv(variavel);
    if (!valor || !*valor) continue;
    // LANGUAGE is a priority list ("pt_BR:en"): the first is the user's language.
    const std::string_view lista(valor);
    return std::string(lista.substr(0, lista.find(':')));
  }
  return "en";
}

void DefinirIdiomaDoSistema(std::string idioma) {
  IdiomaDefinido() = std::move(idioma);
}

std::string_view CatalogoDoCodigo(std::string_view codigo) {
  if (codigo == "BR") return "text_BR";
  if (codigo == "ES") return "text_ES";
  return "text_US";
}

std::string_view CodigoDoIdioma(std::string_view idiomaDoSistema) {
  const std::string_view lingua = Lingua(idiomaDoSistema);
  if (IgualSemCaixa(lingua, "pt") || IgualSemCaixa(lingua, "Portuguese")) return "BR";
  if (IgualSemCaixa(lingua, "es") || IgualSemCaixa(lingua, "Spanish")) return "ES";
  return "US";
}

}  // namespace hop

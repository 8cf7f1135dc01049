#pragma once
// Which catalogue a language code or a system language selects.
#include <string>
#include <string_view>

namespace hop {

// "BR" → "text_BR", "ES" → "text_ES", any other code → "text_US".
[[nodiscard]] std::string_view CatalogoDoCodigo(std::string_view codigo);

// The code for a system language: Portuguese → "BR", Spanish → "ES", anything else → "US".
// Takes a locale ("pt", "pt_BR", "es-MX", "pt_BR.UTF-8") or an English language name
// ("Portuguese"), in any letter case.
[[nodiscard]] std::string_view CodigoDoIdioma(std::string_view idiomaDoSistema);

// The device's language as a locale name ("pt_BR", "es", "fr_FR.UTF-8"): the one set with
// DefinirIdiomaDoSistema (the app's --lang), else the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set, else "en".
[[nodiscard]] std::string IdiomaDoSistema();
// Overrides the system language for this process; an empty value goes back to the system's.
void DefinirIdiomaDoSistema(std::string idioma);

}  // namespace hop

#pragma once
// Which catalogue a language code or the system language selects.
#include <string_view>

#include "platform/core/Application.h"

namespace hop {

// "BR" → "text_BR", "ES" → "text_ES", any other code → "text_US".
[[nodiscard]] std::string_view CatalogoDoCodigo(std::string_view codigo);

// The code for a system language: Portuguese → "BR", Spanish → "ES", anything else → "US".
[[nodiscard]] std::string_view CodigoDoIdioma(SystemLanguage idioma);

// The language's name as the log shows it ("Portuguese").
[[nodiscard]] std::string_view NomeDoIdioma(SystemLanguage idioma);

}  // namespace hop

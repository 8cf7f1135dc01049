#pragma once
// The build's settings that the menus link to, from assets/settings/app.json:
//   {"pacote": "<application package identifier>", "siteORV": "<the maker's website>"}
// A missing or broken file (a wrong type, an unknown key), or a missing key, gives an empty
// value (and one warning).
#include <string>

#include "platform/core/Reflect.h"

namespace hop {

struct ConfiguracaoApp {
  std::string pacote;   // application package identifier, for the store page
  std::string siteORV;  // the maker's website address

  static constexpr const char* kArquivo = "settings/app.json";
  static void Reflect(FieldsOf<ConfiguracaoApp>& f);
  [[nodiscard]] static ConfiguracaoApp Carregar();
  // The store page of this application: "market://details?id=" + pacote.
  [[nodiscard]] std::string EnderecoLoja() const { return "market://details?id=" + pacote; }
};

}  // namespace hop

#include "menus/ConfiguracaoApp.h"

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace hop {

ConfiguracaoApp ConfiguracaoApp::Carregar() {
  ConfiguracaoApp c;
  std::string why;
  const auto json = Assets::LoadJson(kArquivo, &why);
  if (!json || !json->is_object()) {
    LogWarningOnce("ConfiguracaoApp", fmt::format("<MENUS> no app settings: {}", why));
    return c;
  }
  auto texto = [&](const char* chave, std::string& out) {
    if (auto it = json->find(chave); it != json->end() && it->is_string())
      out = it->get<std::string>();
    else
      LogWarningOnce(std::string("ConfiguracaoApp.") + chave,
                     fmt::format("<MENUS> {} has no text '{}'", kArquivo, chave));
  };
  texto("pacote", c.pacote);
  texto("siteORV", c.siteORV);
  return c;
}

}  // namespace hop

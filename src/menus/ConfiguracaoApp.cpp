/*
 * Fills a ConfiguracaoApp from the settings file through the field list in Reflect, and answers a
 * failure with empty texts and a logged warning, so callers get no error to handle.
 */
#include "menus/ConfiguracaoApp.h"

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

void ConfiguracaoApp::Reflect(FieldsOf<ConfiguracaoApp>& f) {
  f.Field("pacote", &ConfiguracaoApp::pacote).Field("siteORV", &ConfiguracaoApp::siteORV);
}

ConfiguracaoApp ConfiguracaoApp::Carregar() {
  ConfiguracaoApp c;
  std::string why;
  const auto json = Assets::LoadJson(kArquivo, &why);
  if (!json || !ReadData(*json, c, why)) {
    LogWarningOnce("ConfiguracaoApp", fmt::format("<MENUS> no app settings: {}: {}", kArquivo, why));
    // A fresh value instead of c, which a read that failed midway can leave partly filled.
    return {};
  }
  for (auto [chave, valor] : {std::pair{"pacote", &c.pacote}, std::pair{"siteORV", &c.siteORV}})
    if (valor->empty())
      LogWarningOnce(std::string("ConfiguracaoApp.") + chave,
                     fmt::format("<MENUS> {} has no text '{}'", kArquivo, chave));
  return c;
}

}  // namespace hop

/*
 * Loads a catalogue's JSON and passes it to the caller's reader; both steps write to one error
 * text, so a single log line covers either failure.
 */
#include "state/Catalogo.h"

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace hop {

bool LerCatalogo(const std::string& caminho,
                 const std::function<bool(const nlohmann::json&, std::string& erro)>& ler) {
  std::string erro;
  const std::optional<nlohmann::json> json = Assets::LoadJson(caminho, &erro);
  if (json && ler(*json, erro)) return true;
  LogError("{}: {}", caminho, erro);
  return false;
}

}  // namespace hop

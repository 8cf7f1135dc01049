#pragma once
// The shared copy of a catalogue asset (Mapas, Personagens): read on first use by the type's
// DeJson, kept under the running engine by its path, and changed in place as the player plays
// (stars, unlocked characters). Null, with the reason logged, when the file is missing or
// refused; a new engine reads the file again.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/core/Engine.h"

namespace hop {

// Reads the document at `caminho` and hands it to `ler`; false, with "caminho: reason" logged,
// when the file cannot be read or `ler` refuses it (naming the field in `erro`).
bool LerCatalogo(const std::string& caminho,
                 const std::function<bool(const nlohmann::json&, std::string& erro)>& ler);

template <class C>
struct CatalogosCarregados {
  std::map<std::string, std::unique_ptr<C>, std::less<>> porCaminho;
};

template <class C>
C* CatalogoCompartilhado(const std::string& caminho) {
  auto& carregados = Engine::Get().Context<CatalogosCarregados<C>>().porCaminho;
  if (auto it = carregados.find(caminho); it != carregados.end()) return it->second.get();
  std::optional<C> catalogo;
  const bool lido = LerCatalogo(caminho, [&](const nlohmann::json& json, std::string& erro) {
    catalogo = C::DeJson(json, erro);
    return catalogo.has_value();
  });
  if (!lido) return nullptr;
  auto& lugar = carregados[caminho];
  lugar = std::make_unique<C>(std::move(*catalogo));
  return lugar.get();
}

}  // namespace hop

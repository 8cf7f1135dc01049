#pragma once
// The shared copy of a catalogue asset (Mapas, Personagens): read on first use by the type's
// DeJson, kept under the running engine by its path, and changed in place as the player plays
// (stars, unlocked characters). Null, with the reason logged, when the file is missing or
// refused; a new engine reads the file again.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hop {

template <class C>
struct CatalogosCarregados {
  std::map<std::string, std::unique_ptr<C>, std::less<>> porCaminho;
};

template <class C>
C* CatalogoCompartilhado(const std::string& caminho) {
  auto& carregados = Engine::Get().Context<CatalogosCarregados<C>>().porCaminho;
  if (auto it = carregados.find(caminho); it != carregados.end()) return it->second.get();
  std::string erro;
  const std::optional<nlohmann::json> json = Assets::LoadJson(caminho, &erro);
  std::optional<C> catalogo;
  if (json) catalogo = C::DeJson(*json, erro);
  if (!catalogo) {
    LogError("{}: {}", caminho, erro);
    return nullptr;
  }
  auto& lugar = carregados[caminho];
  lugar = std::make_unique<C>(std::move(*catalogo));
  return lugar.get();
}

}  // namespace hop

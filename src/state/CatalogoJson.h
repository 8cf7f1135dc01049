#pragma once
// Reading catalogue entries from JSON with the checks every catalogue wants: absent fields keep
// their defaults, a wrong type or an unknown field is an error that names the entry and the
// field. Internal to the catalogue loaders (.cpp files only: it pulls in nlohmann/json).
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

namespace hop {

class LeitorCampos {
 public:
  LeitorCampos(const nlohmann::json& item, std::string onde)
      : item_(item), onde_(std::move(onde)) {}

  // Copies field `nome` into `destino` when present.
  template <class T>
  void Campo(const char* nome, T& destino) {
    conhecidos_.insert(nome);
    if (!ok() || !item_.contains(nome)) return;
    const nlohmann::json& valor = item_.at(nome);
    if constexpr (std::is_same_v<T, bool>) {
      if (!valor.is_boolean()) return Falha(nome, "expected true or false");
    } else if constexpr (std::is_integral_v<T>) {
      if (!valor.is_number_integer()) return Falha(nome, "expected an integer");
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!valor.is_number()) return Falha(nome, "expected a number");
    } else {
      if (!valor.is_string()) return Falha(nome, "expected a string");
    }
    destino = valor.get<T>();
  }

  // Refuses the fields of the entry that no Campo() asked for (a typo would be lost silently).
  void FimDoItem(const nlohmann::json& item) {
    for (const auto& [nome, valor] : item.items()) {
      if (!ok()) return;
      if (!conhecidos_.contains(nome)) Falha(nome, "unknown field");
    }
  }

  void Falha(std::string_view campo, std::string_view porque) {
    if (ok()) erro_ = onde_ + "." + std::string(campo) + ": " + std::string(porque);
  }

  [[nodiscard]] bool ok() const { return erro_.empty(); }
  [[nodiscard]] const std::string& erro() const { return erro_; }

 private:
  const nlohmann::json& item_;
  std::string onde_;
  std::set<std::string, std::less<>> conhecidos_;
  std::string erro_;
};

// Walks the array `lista` of the object `raiz`, calling porItem(item, campos) for each entry.
// Stops at the first error and returns false with `erro` set.
template <class PorItem>
bool LerLista(const nlohmann::json& raiz, const char* lista, std::string& erro, PorItem&& porItem) {
  if (!raiz.is_object()) {
    erro = "expected an object";
    return false;
  }
  for (const auto& [nome, valor] : raiz.items()) {
    if (nome != lista) {
      erro = nome + ": unknown field";
      return false;
    }
  }
  if (!raiz.contains(lista) || !raiz.at(lista).is_array()) {
    erro = std::string(lista) + ": expected a list";
    return false;
  }
  const nlohmann::json& itens = raiz.at(lista);
  for (std::size_t i = 0; i < itens.size(); ++i) {
    const std::string onde = std::string(lista) + "[" + std::to_string(i) + "]";
    if (!itens[i].is_object()) {
      erro = onde + ": expected an object";
      return false;
    }
    LeitorCampos campos(itens[i], onde);
    porItem(itens[i], campos);
    if (!campos.ok()) {
      erro = campos.erro();
      return false;
    }
  }
  return true;
}

}  // namespace hop

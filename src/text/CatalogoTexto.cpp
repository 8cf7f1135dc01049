#include "text/CatalogoTexto.h"

#include <algorithm>
#include <optional>

namespace hop {
namespace {

constexpr std::string_view kPrefixoId = "msgid \"";
constexpr std::string_view kPrefixoTexto = "msgstr \"";

// The characters after the prefix, without the line's last one (the closing quote). A line
// that is the bare prefix gives an empty string.
std::string EntreAspas(std::string_view linha, std::size_t prefixo) {
  if (linha.size() <= prefixo) return {};
  return std::string(linha.substr(prefixo, linha.size() - prefixo - 1));
}

class Leitor {
 public:
  explicit Leitor(TabelaTextos& tabela) : tabela_(tabela) {}

  void Linha(std::string_view linha) {
    if (linha.starts_with(kPrefixoId)) {
      Completa();
      id_ = EntreAspas(linha, kPrefixoId.size());
    } else if (linha.starts_with(kPrefixoTexto)) {
      texto_ = EntreAspas(linha, kPrefixoTexto.size());
    } else {
      Completa();
    }
  }

  // Adds the pending pair when both halves are there; a lone half stays pending.
  void Completa() {
    if (!id_ || !texto_) return;
    tabela_.insert_or_assign(std::move(*id_), std::move(*texto_));
    id_.reset();
    texto_.reset();
  }

 private:
  TabelaTextos& tabela_;
  std::optional<std::string> id_;
  std::optional<std::string> texto_;
};

}  // namespace

void LerCatalogo(std::string_view conteudo, TabelaTextos& tabela) {
  Leitor leitor(tabela);
  std::size_t inicio = 0;
  while (inicio < conteudo.size()) {
    const std::size_t fim = conteudo.find_first_of("\r\n", inicio);
    if (fim == std::string_view::npos) {
      leitor.Linha(conteudo.substr(inicio));
      break;
    }
    leitor.Linha(conteudo.substr(inicio, fim - inicio));
    inicio = fim + 1;
    if (conteudo[fim] == '\r' && inicio < conteudo.size() && conteudo[inicio] == '\n') ++inicio;
  }
  leitor.Completa();
}

std::string TextoParaMostrar(const TabelaTextos* tabela, std::string_view id) {
  if (tabela) {
    const auto it = tabela->find(id);
    if (it != tabela->end() && !it->second.empty()) {
      std::string texto = it->second;
      std::replace(texto.begin(), texto.end(), '*', '\n');
      return texto;
    }
  }
  return std::string(id);
}

}  // namespace hop

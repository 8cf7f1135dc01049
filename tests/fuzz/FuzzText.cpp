// The text catalogue reader: every entry it keeps is shown, and holds no line end of the file.
#include <string>

#include "FuzzSupport.h"
#include "text/CatalogoTexto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hop;
  TabelaTextos tabela;
  LerCatalogo(fuzz::Text(data, size), tabela);
  for (const auto& [id, texto] : tabela) {
    fuzz::Check(id.find_first_of("\r\n") == std::string::npos);
    fuzz::Check(texto.find_first_of("\r\n") == std::string::npos);
    (void)TextoParaMostrar(&tabela, id);
  }
  (void)TextoParaMostrar(&tabela, fuzz::Text(data, size));
  return 0;
}

#pragma once
// The text catalogue's file format: a line-oriented subset of gettext ".po".
//
//   msgid "id"      an id line: the pending id is what stands between `msgid "` and the last
//                   character of the line (the closing quote)
//   msgstr "text"   a text line: the pending text, the same way after `msgstr "`
//   anything else   (blank, comment, continuation) completes the pending pair
//
// A pair is also completed by the next id line and by the end of the file, so an entry needs no
// blank line after it. Nothing between the quotes is unescaped; "*" stands for a line break and
// is turned into one on lookup, not here. Line ends are LF, CR or CR LF. An id that occurs
// twice keeps its last text.
#include <string>
#include <string_view>
#include <unordered_map>

namespace hop {

struct HashTexto {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using TabelaTextos = std::unordered_map<std::string, std::string, HashTexto, std::equal_to<>>;

// Adds every entry of `conteudo` to `tabela`.
void LerCatalogo(std::string_view conteudo, TabelaTextos& tabela);

// The text shown for `id`: its text with every "*" turned into a line feed, or the id itself
// when there is no table, no entry or an empty text.
[[nodiscard]] std::string TextoParaMostrar(const TabelaTextos* tabela, std::string_view id);

}  // namespace hop

#include <gtest/gtest.h>

#include "text/Idioma.h"

namespace hop {
namespace {

TEST(Idioma, SystemLanguageChoosesCatalogue) {
  struct Caso {
    const char* sistema;
    const char* codigo;
  };
  for (const Caso& c :
       {Caso{"pt", "BR"}, Caso{"pt_BR", "BR"}, Caso{"pt-PT", "BR"}, Caso{"Portuguese", "BR"},
        Caso{"PT_br.UTF-8", "BR"}, Caso{"es", "ES"}, Caso{"es_MX", "ES"}, Caso{"Spanish", "ES"},
        Caso{"fr", "US"}, Caso{"French", "US"}, Caso{"en_US", "US"}, Caso{"", "US"},
        Caso{"C", "US"}, Caso{"pta", "US"}}) {
    EXPECT_EQ(CodigoDoIdioma(c.sistema), c.codigo) << c.sistema;
  }
}

TEST(Idioma, CodeChoosesCatalogueName) {
  EXPECT_EQ(CatalogoDoCodigo("BR"), "text_BR");
  EXPECT_EQ(CatalogoDoCodigo("ES"), "text_ES");
  EXPECT_EQ(CatalogoDoCodigo("US"), "text_US");
  EXPECT_EQ(CatalogoDoCodigo("FR"), "text_US");
}

}  // namespace
}  // namespace hop

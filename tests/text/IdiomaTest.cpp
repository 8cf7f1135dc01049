#include <gtest/gtest.h>

#include "text/Idioma.h"

namespace hop {
namespace {

// From the device's locale (or --lang) to the catalogue: Portuguese gives Brazilian
// Portuguese, Spanish gives Spanish, every other language English.
TEST(Idioma, SystemLanguageChoosesCatalogue) {
  struct Caso {
    const char* locale;
    const char* catalogo;
  };
  for (const Caso& c : {Caso{"pt", "text_BR"}, Caso{"pt_BR", "text_BR"}, Caso{"pt-PT", "text_BR"},
                        Caso{"es", "text_ES"}, Caso{"es_MX", "text_ES"}, Caso{"fr", "text_US"},
                        Caso{"de_DE", "text_US"}, Caso{"en", "text_US"}, Caso{"", "text_US"},
                        Caso{"ja", "text_US"}}) {
    const SystemLanguage idioma = Application::LanguageFromCode(c.locale);
    EXPECT_EQ(CatalogoDoCodigo(CodigoDoIdioma(idioma)), c.catalogo) << c.locale;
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

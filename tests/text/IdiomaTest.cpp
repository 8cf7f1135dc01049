#include <gtest/gtest.h>

#include "platform/core/Application.h"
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

// The locale variables as the game reads them: LANG first, then each entry of LANGUAGE; the
// C locale and empty entries name no language; no language named at all is English.
TEST(Idioma, LocaleVariablesGiveTheLanguage) {
  struct Caso {
    const char* lang;
    const char* languages;
    SystemLanguage idioma;
  };
  for (const Caso& c : {Caso{"pt_BR.UTF-8", "", SystemLanguage::Portuguese},
                        Caso{"de_DE@euro", "", SystemLanguage::German},
                        Caso{"es", "pt:en", SystemLanguage::Spanish},
                        Caso{"", "es:en", SystemLanguage::Spanish},
                        Caso{"C.UTF-8", "", SystemLanguage::English},
                        Caso{"C.UTF-8", "::C:pt_PT", SystemLanguage::Portuguese},
                        Caso{"xx_YY", "es", SystemLanguage::Unknown},
                        Caso{"", "", SystemLanguage::English}}) {
    EXPECT_EQ(Application::LanguageFromLocale(c.lang, c.languages), c.idioma)
        << "LANG=" << c.lang << " LANGUAGE=" << c.languages;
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

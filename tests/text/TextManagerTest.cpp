/*
 * Checks which catalogue is in force at each moment and when labels pick up its texts. Each test
 * starts from files written below a temporary asset root and from a launched engine with no text
 * table yet; a manager wakes when the test loads a scene or adds the component itself. The texts
 * are reached through static TextManager calls, and Relancar is how a test starts again without
 * them. The labels whose text is checked are built switched off, then shown, and a frame is run
 * before the new text is expected.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/Application.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Text.h"
#include "text/TextManager.h"
#include "text/TextSetLanguage.h"
#include "support/TempAssets.h"

namespace hop {
namespace {

namespace fs = std::filesystem;

// A headless engine over a small assets folder: three one-entry catalogues and a build of
// two scenes that each hold a TextManager.
class TextManagerFixture : public testing::Test {
 protected:
  // The files must exist before Relancar, since LoadBuild reads the build list through the asset
  // root that TempAssets has just set.
  void SetUp() override {
    assets_ = std::make_unique<test::TempAssets>();
    Escrever("Languages/text_US.po", "msgid \"ola\"\nmsgstr \"Hello\"\n");
    Escrever("Languages/text_ES.po",
             "msgid \"ola\"\nmsgstr \"Hola\"\n\nmsgid \"duas\"\nmsgstr \"uma*outra\"\n");
    Escrever("Languages/text_BR.po", "msgid \"ola\"\nmsgstr \"Olá\"\n");
    const char* cena =
        R"({"objects": [{"name": "Textos", "components": [{"type": "TextManager"}]}]})";
    Escrever("scenes/a.json", cena);
    // Both scenes hold the same object, so going from one to the other brings a second TextManager
    // up against the one that survived.
    Escrever("scenes/b.json", cena);
    Escrever("scenes/build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");

    Application::SetSystemLanguage(SystemLanguage::English);
    Relancar();
  }

  // A fresh launch: a new engine, no table, no choice made.
  void Relancar() {
    // The old engine must be gone before the new one is built. Assigning the new one directly
    // would construct it while the old one still lives.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    ASSERT_TRUE(engine_->LoadBuild());
  }

  // Reverse order of SetUp: the engine goes first, while its asset folder still exists, and the
  // folder last. The system language is set through a static call, so it is put back for the next
  // test.
  void TearDown() override {
    engine_.reset();
    Application::SetSystemLanguage(SystemLanguage::English);
    assets_.reset();
  }

  void Escrever(const std::string& caminho, const std::string& conteudo) {
    assets_->Write(caminho, conteudo);
  }

  void CarregarCena(int indice) {
    engine_->LoadScene(indice);
    engine_->Frame(1.0f / 60);  // the load happens at the end of the frame
    // A fatal check here only leaves this helper; the calling test carries on after it.
    ASSERT_EQ(engine_->activeSceneIndex(), indice);
  }

  // Counts by type over the whole engine, so a duplicate that has not been destroyed yet would
  // show up as 2.
  int TextManagersVivos() const {
    return static_cast<int>(engine_->FindObjectsOfType<TextManager>().size());
  }

  std::unique_ptr<test::TempAssets> assets_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(TextManagerFixture, SystemLanguageChoosesTheCatalogueWhenTheManagerWakes) {
  struct Caso {
    SystemLanguage sistema;
    const char* nome;
    const char* texto;
  };
  // French has no catalogue of its own here and must end up with the English text.
  for (const Caso& c : {Caso{SystemLanguage::Portuguese, "Portuguese", "Olá"},
                        Caso{SystemLanguage::Spanish, "Spanish", "Hola"},
                        Caso{SystemLanguage::French, "French", "Hello"}}) {
    // A manager survives scene loads, so without a new launch the one from the previous case would
    // still be there. The language is set after the launch but before the scene load, which is
    // when the manager wakes and looks at it.
    Relancar();
    Application::SetSystemLanguage(c.sistema);
    LogCapture log;
    ASSERT_TRUE(engine_->LoadSceneNow(0));
    EXPECT_EQ(TextManager::GetText("ola"), c.texto) << c.nome;
    EXPECT_TRUE(log.Contains(std::string("LANGUAGE: ") + c.nome));
    EXPECT_EQ(Application::LookupText("ola"), c.texto);  // the automation's text.ID
  }
}

TEST_F(TextManagerFixture, ChosenLanguageSurvivesSceneLoadsUntilRelaunch) {
  ASSERT_TRUE(engine_->LoadSceneNow(0));
  ASSERT_EQ(TextManager::GetText("ola"), "Hello");

  // What the main menu's language button does.
  TextManager::SetarIdioma("ES");
  TextManager::textos().setouIdioma = true;
  CarregarCena(1);
  EXPECT_EQ(TextManager::GetText("ola"), "Hola");

  // A relaunch follows the system language again.
  Relancar();
  CarregarCena(0);
  EXPECT_EQ(TextManager::GetText("ola"), "Hello");
}

TEST_F(TextManagerFixture, OneManagerSurvivesSceneLoads) {
  ASSERT_TRUE(engine_->LoadSceneNow(0));
  TextManager* primeiro = engine_->FindObjectOfType<TextManager>();
  LogCapture log;

  CarregarCena(1);
  engine_->Frame(1.0f / 60);  // the duplicate goes at the end of a frame

  EXPECT_TRUE(log.Contains("DESTROI TextManager duplicado!"));
  EXPECT_EQ(TextManagersVivos(), 1);
  // One survivor is not enough: it has to be the first manager, not the one that came with the
  // second scene.
  EXPECT_EQ(engine_->FindObjectOfType<TextManager>(), primeiro);
}

TEST_F(TextManagerFixture, EditorFlagsLoadAfterTheAutomaticChoice) {
  Application::SetSystemLanguage(SystemLanguage::Portuguese);
  engine_->CreateObject("Textos").AddComponent<TextManager>();  // wakes as it is added
  EXPECT_EQ(TextManager::GetText("ola"), "Olá");

  Relancar();
  GameObject& outro = engine_->CreateObject("Textos2");
  // Adding the component to an active object would wake it at once, before the flags could be set.
  outro.SetActive(false);
  TextManager& comFlags = outro.AddComponent<TextManager>();
  comFlags.usarIngles = true;
  // The system language is still Portuguese from above, so three catalogues compete: the automatic
  // one, English and Spanish. Spanish has to be the one left in force.
  comFlags.usarEspanhol = true;
  outro.SetActive(true);  // wakes now
  EXPECT_EQ(TextManager::GetText("ola"), "Hola");
}

TEST_F(TextManagerFixture, MissingCatalogueKeepsPreviousTexts) {
  ASSERT_TRUE(TextManager::LoadLanguage("text_BR"));
  LogCapture log;

  EXPECT_FALSE(TextManager::LoadLanguage("text_XX"));

  EXPECT_TRUE(log.Contains("[TextManager] Languages/text_XX.po file not found."));
  EXPECT_EQ(TextManager::GetText("ola"), "Olá");
}

TEST_F(TextManagerFixture, NoCatalogueShowsIds) {
  EXPECT_EQ(TextManager::GetText("ola"), "ola");  // before any load
  ASSERT_TRUE(TextManager::LoadLanguage("text_US"));
  LogCapture log;

  // No name at all drops the table, so ids show again, unlike a name whose file is missing, which
  // leaves the old texts in place.
  EXPECT_FALSE(TextManager::LoadLanguage(std::nullopt));

  EXPECT_TRUE(log.Contains("[TextManager] loading default language."));
  EXPECT_EQ(TextManager::GetText("ola"), "ola");
}

// A label shown (first time or again) takes the current language's text at the end of that
// frame, so a language chosen during the frame is the one shown.
TEST_F(TextManagerFixture, LabelTakesItsTextEachTimeItIsShown) {
  ASSERT_TRUE(TextManager::LoadLanguage("text_US"));
  GameObject& rotulo = engine_->CreateObject("Rotulo");
  rotulo.SetActive(false);
  auto& texto = rotulo.AddComponent<ui::Text>();
  rotulo.AddComponent<TextSetLanguage>().textId = "ola";

  rotulo.SetActive(true);
  // Showing the label does not fill it yet; the text arrives with the frame run next.
  EXPECT_EQ(texto.text, "");
  engine_->Frame(1.0f / 60);
  EXPECT_EQ(texto.text, "Hello");

  rotulo.SetActive(false);
  TextManager::SetarIdioma("ES");
  EXPECT_EQ(texto.text, "Hello");  // hidden labels keep their text
  rotulo.SetActive(true);
  engine_->Frame(1.0f / 60);
  EXPECT_EQ(texto.text, "Hola");
}

TEST_F(TextManagerFixture, LabelPrefersUiTextThenWorldText) {
  ASSERT_TRUE(TextManager::LoadLanguage("text_ES"));
  GameObject& ambos = engine_->CreateObject("Ambos");
  ambos.SetActive(false);
  auto& ui = ambos.AddComponent<ui::Text>();
  auto& mundoAoLado = ambos.AddComponent<TextMesh>();
  ambos.AddComponent<TextSetLanguage>().textId = "duas";
  ambos.SetActive(true);

  GameObject& soMundo = engine_->CreateObject("Mundo");
  soMundo.SetActive(false);
  auto& mundo = soMundo.AddComponent<TextMesh>();
  soMundo.AddComponent<TextSetLanguage>().textId = "semTexto";
  soMundo.SetActive(true);

  GameObject& nenhum = engine_->CreateObject("Nenhum");
  nenhum.AddComponent<TextSetLanguage>().textId = "ola";  // nothing to fill: nothing happens

  engine_->Frame(1.0f / 60);
  // The star in the catalogue's "uma*outra" is shown as a line break.
  EXPECT_EQ(ui.text, "uma\noutra");
  EXPECT_EQ(mundoAoLado.text, "");
  // The id has no entry in the Spanish catalogue, so the label shows the id itself.
  EXPECT_EQ(mundo.text, "semTexto");
}

}  // namespace
}  // namespace hop

// Pictures of the screen, drawn for real in a hidden window: the share routine (two shares
// leave one "shared img.png", the newer picture) with its share panel, and the development
// shots (F12 numbered from 2 after a fresh install, K at its own size, nothing without --dev).
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/CacheFolder.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "services/Compartilhar.h"
#include "services/SuperShot.h"
#include "ServicosFixture.h"

namespace hop {
namespace {

// Starts routines for the test, as a menu's button would.
class Botao : public Behaviour {};

// Each test gets a new engine drawing into the one shared window, with a flat coloured image on a
// canvas as the known picture. Tests set the colour, run a frame and read the saved file back.
class TelaTest : public ServicosFixture {
 protected:
  // One window for the whole run, never closed (closing it unloads the GL driver).
  static Window* Janela() {
    // The static is set on the first call only, and release() gives up ownership so that nothing
    // destroys the window at exit. A failed creation is kept as null too, so every later SetUp
    // stops at its window check.
    static Window* janela =
        Window::Create({.size = {540, 960}, .vsync = false, .hidden = true}).release();
    return janela;
  }
  void SetUp() override {
    ServicosFixture::SetUp();
    ASSERT_NE(Janela(), nullptr) << "no GL window";
    // Pictures and the share cache land under the test's own folder, which is where the tests look
    // for them.
    SetCacheDataFolder(pasta_ / "dados");
    engine_ = std::make_unique<Engine>(EngineOptions{.headless = false});
    render = engine_->System<RenderSystem>();
    ASSERT_TRUE(render->AttachWindow(*Janela()));
    GameObject& tela = engine_->CreateObject("Tela");
    tela.AddComponent<ui::Canvas>();
    cor = &tela.AddComponent<ui::Image>();
    // The image is only a background, so it must not take the taps meant for the panel's buttons.
    cor->raycastTarget = false;
    botao = &engine_->CreateObject("Botao").AddComponent<Botao>();
  }
  void TearDown() override {
    // render is still null when SetUp stopped at the window check, as TearDown runs even then. The
    // window has to be detached while the engine that owns the render system exists.
    if (render) render->DetachWindow();
    engine_.reset();
    SetCacheDataFolder({});
    Application::SetDevelopmentMode(false);
    ServicosFixture::TearDown();
  }
  // The colour at the middle of a picture file.
  static glm::u8vec4 Meio(const std::filesystem::path& arquivo) {
    const Image foto = ReadPng(arquivo);
    EXPECT_FALSE(foto.empty()) << arquivo;
    // EXPECT does not end the function, so an empty picture returns zeros here instead of reaching
    // At with no pixels.
    return foto.empty() ? glm::u8vec4(0) : foto.At(foto.width() / 2, foto.height() / 2);
  }
  [[nodiscard]] share::SharePanel* Painel() const {
    return engine_->FindObjectOfType<share::SharePanel>();
  }

  RenderSystem* render = nullptr;
  ui::Image* cor = nullptr;
  Botao* botao = nullptr;
};

TEST_F(TelaTest, TwoSharesLeaveOneFileWithTheNewerPictureAndThePanelReportsItsChoice) {
  const std::filesystem::path arquivo = pasta_ / "dados" / "cache" / "shared img.png";
  struct Vez {
    glm::vec4 cor;
    const char* escolha;
    const char* linha;
  };
  // Red first, then blue: if the second share left the old file in place, its middle would still
  // read r 255, b 0.
  const Vez vezes[] = {{{1, 0, 0, 1}, "Cancelar", "Share result: NotShared, selected app: "},
                       {{0, 0, 1, 1}, "CopiarCaminho", "Share result: Shared, selected app: Copy path"}};
  for (const Vez& v : vezes) {
    SCOPED_TRACE(v.escolha);
    cor->color = v.cor;
    botao->StartRoutine(CompartilhaTela());
    Frame();
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    const glm::u8vec4 meio = Meio(arquivo);
    // The colours use only 0 and 1, so the products are exactly 0 or 255 and need no rounding.
    EXPECT_EQ(meio.r, v.cor.r * 255);
    EXPECT_EQ(meio.b, v.cor.b * 255);
    ASSERT_NE(Painel(), nullptr);
    EXPECT_EQ(Painel()->file, arquivo.string());
    EXPECT_EQ(Painel()->subject, "shareTitulo");  // no catalogue loaded: the ids
    EXPECT_EQ(Painel()->text, "shareText");
    Frame();
    // Capturing starts after the picture is taken, so the result line found below comes from the
    // tap.
    LogCapture log;
    Tocar(Painel()->transform().Find("Cartao/" + std::string(v.escolha))->gameObject());
    EXPECT_EQ(Painel(), nullptr);
    EXPECT_TRUE(log.Contains(v.linha)) << v.linha;
  }
  // Counting by extension also catches a second picture saved under another name, which the exists
  // check would miss.
  int pngs = 0;
  for (const auto& e : std::filesystem::directory_iterator(arquivo.parent_path()))
    pngs += e.path().extension() == ".png";
  EXPECT_EQ(pngs, 1);
}

TEST_F(TelaTest, DevelopmentShotsAreNumberedFromTwoAndGoToTheDataFolder) {
  GameObject& camera = engine_->CreateObject("Camera");
  camera.tag = "MainCamera";
  camera.AddComponent<Camera>();
  auto& shot = engine_->CreateObject("SuperShot").AddComponent<SuperShot>();
  // 64 x 32 differs from the 540 x 960 window, so the sizes checked at the end tell the two kinds
  // of shot apart.
  shot.resWidth = 64;
  shot.resHeight = 32;
  Frame();
  const std::filesystem::path pasta = pasta_ / "dados" / "screenshots";

  // Without --dev the keys do nothing.
  Input::BeginFrame(kFrame);
  Input::InjectKeyDown("F12");
  engine_->Frame(kFrame);
  Input::BeginFrame(kFrame);
  Input::InjectKeyUp("F12");
  engine_->Frame(kFrame);
  // The missing key shows that the ignored press did not use up a number either, so the first real
  // shot is still 2.
  EXPECT_FALSE(PlayerPrefs::HasKey("ShootNum"));

  Application::SetDevelopmentMode(true);
  for (const char* tecla : {"F12", "K"}) {
    // A new capture for each key keeps the F12 message from counting for K.
    LogCapture log;
    Input::BeginFrame(kFrame);
    Input::InjectKeyDown(tecla);
    engine_->Frame(kFrame);
    Input::BeginFrame(kFrame);
    Input::InjectKeyUp(tecla);
    engine_->Frame(kFrame);
    if (std::string(tecla) == "F12")
      EXPECT_TRUE(log.Contains("SCREENSHOT :: screenshot to: " + (pasta / "Shot2.png").string()));
    else
      EXPECT_TRUE(log.Contains("SUPERSHOT :: Took screenshot to: " + (pasta / "Supershot2.png").string()));
  }
  // The default of 1 is what a missing key would give, so 2 proves that a number was stored. Each
  // key has its own counter, hence 2 for both.
  EXPECT_EQ(PlayerPrefs::GetInt("ShootNum", 1), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("SuperShootNum", 1), 2);
  const Image tela = ReadPng(pasta / "Shot2.png");
  EXPECT_EQ(tela.width(), 540);
  EXPECT_EQ(tela.height(), 960);
  const Image grande = ReadPng(pasta / "Supershot2.png");
  EXPECT_EQ(grande.width(), 64);
  EXPECT_EQ(grande.height(), 32);
}

// Leaves out the window and the drawing engine of TelaTest; the test calls Motor() before it uses
// engine_.
class SemJanelaTest : public ServicosFixture {};

TEST_F(SemJanelaTest, AHeadlessRunWritesNoPictureAndSaysSo) {
  Motor();
  Application::SetDevelopmentMode(true);
  auto& botao = engine_->CreateObject("Botao").AddComponent<Botao>();
  engine_->CreateObject("SuperShot").AddComponent<SuperShot>();
  Frame();
  LogCapture log;
  Input::BeginFrame(kFrame);
  Input::InjectKeyDown("F12");
  botao.StartRoutine(CompartilhaTela());
  engine_->Frame(kFrame);
  // The mode is global and this fixture adds no TearDown to reset it. It is cleared before the
  // ASSERT below, which could leave the test early.
  Application::SetDevelopmentMode(false);
  EXPECT_TRUE(log.Contains("nothing is drawn in a headless run"));
  EXPECT_TRUE(log.Contains("<SHARE> no picture to share: nothing is drawn in a headless run"));
  // The number advances even though no file is written.
  EXPECT_EQ(PlayerPrefs::GetInt("ShootNum", 1), 2);
  EXPECT_FALSE(std::filesystem::exists(pasta_ / "dados" / "screenshots" / "Shot2.png"));
  auto* painel = engine_->FindObjectOfType<share::SharePanel>();
  ASSERT_NE(painel, nullptr);  // the sheet still opens, with nothing to share
  EXPECT_TRUE(painel->file.empty());
  painel->OpenFolder();
  EXPECT_TRUE(log.Contains("Share result: NotShared, selected app: Open folder"));
}

}  // namespace
}  // namespace hop

// Reminders: scheduled once at +24 h and +48 h, in the language loaded at the first start, and
// delivered once each when due, while the game runs or at its next start.
#include <filesystem>
#include <fstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/services/Notifications.h"
#include "services/NotificationsCentral.h"
#include "text/TextManager.h"
#include "ServicosFixture.h"

namespace hop {
namespace {

using namespace notifications;
using namespace std::chrono_literals;

class LembretesTest : public ServicosFixture {
 protected:
  void SetUp() override {
    ServicosFixture::SetUp();
    std::filesystem::copy(std::filesystem::path(HOP_SOURCE_DIR) / "assets" / "Languages",
                          pasta_ / "assets" / "Languages");
    agora = Clock::time_point(std::chrono::seconds(1'800'000'000));
    LocalNotifications::SetClock([this] { return agora; });
    LocalNotifications::SetDeliverer([this](const Notification& n) { entregues.push_back(n.text); });
  }
  void TearDown() override {
    LocalNotifications::SetClock(nullptr);
    LocalNotifications::SetDeliverer(nullptr);
    Application::SetSystemLanguage(SystemLanguage::English);
    ServicosFixture::TearDown();
  }
  // A start of the game: a new engine, the language its TextManager would load (the code of
  // TextManager::SetarIdioma; none: no texts), a scene with the reminders' object, its first
  // frame.
  void Iniciar(const char* idioma = nullptr) {
    Motor();
    if (idioma) TextManager::SetarIdioma(idioma);
    engine_->CreateObject("Notificacoes").AddComponent<NotificationsCentral>();
    Frame();
  }
  [[nodiscard]] const std::vector<LocalNotifications::Scheduled>& Agendados() const {
    return LocalNotifications::Get()->scheduled();
  }

  Clock::time_point agora;
  std::vector<std::string> entregues;
};

TEST_F(LembretesTest, TheFirstStartSchedulesTwoRemindersOnceInItsLanguage) {
  std::string texto1;
  {
    LogCapture log;
    Iniciar("ES");
    texto1 = TextManager::GetText("notifica1");
    ASSERT_NE(texto1, "notifica1");
    EXPECT_TRUE(log.Contains("<NOTIFY> Setou notificações : " + texto1));
  }
  EXPECT_EQ(PlayerPrefs::GetInt("Notifica1", 0), 1);
  ASSERT_EQ(Agendados().size(), 2u);
  EXPECT_EQ(Agendados()[0].notification.fireTime, agora + 24h);
  EXPECT_EQ(Agendados()[1].notification.fireTime, agora + 48h);
  EXPECT_EQ(Agendados()[0].notification.text, texto1);
  EXPECT_EQ(Agendados()[1].notification.text, TextManager::GetText("notifica2"));
  for (const auto& a : Agendados()) {
    EXPECT_EQ(a.channel, "channel_id");
    EXPECT_EQ(a.notification.title, "Hop Rally");
    EXPECT_EQ(a.notification.smallIcon, "icon_small");
    EXPECT_EQ(a.notification.largeIcon, "icon_large");
  }
  const auto& canais = LocalNotifications::Get()->channels();
  ASSERT_EQ(canais.size(), 1u);
  EXPECT_EQ(canais[0].name, "Default Channel");
  EXPECT_EQ(canais[0].description, "Generic notifications");
  EXPECT_EQ(canais[0].importance, Importance::Default);

  // The player switches to English; a later start schedules nothing and the texts stay Spanish.
  agora += 2h;
  LogCapture log;
  Iniciar("US");
  EXPECT_TRUE(log.Contains("<NOTIFY> Already done!"));
  ASSERT_EQ(Agendados().size(), 2u);  // read back from the data folder
  EXPECT_EQ(Agendados()[0].notification.text, texto1);
}

TEST_F(LembretesTest, EachReminderIsDeliveredOnceWhenDueWhileRunningOrAtTheNextStart) {
  Iniciar("US");
  agora += 24h - 1s;
  Segundos(2);
  EXPECT_TRUE(entregues.empty());
  agora += 2s;
  Segundos(2);
  ASSERT_EQ(entregues.size(), 1u);
  EXPECT_EQ(entregues[0], TextManager::GetText("notifica1"));
  Segundos(3);
  EXPECT_EQ(entregues.size(), 1u);

  // The game is closed past the second one's time: the next start delivers it, and only it.
  engine_.reset();
  agora += 30h;
  Iniciar("US");
  ASSERT_EQ(entregues.size(), 2u);
  EXPECT_EQ(entregues[1], TextManager::GetText("notifica2"));
  Segundos(3);
  EXPECT_EQ(entregues.size(), 2u);
  engine_.reset();
  Iniciar("US");
  EXPECT_EQ(entregues.size(), 2u);
}

TEST_F(LembretesTest, WithoutTheTextInTheCatalogueTheReminderSaysItsId) {
  Iniciar();  // no language loaded
  ASSERT_EQ(Agendados().size(), 2u);
  EXPECT_EQ(Agendados()[0].notification.text, "notifica1");
}

TEST_F(LembretesTest, ABrokenRemindersFileIsLoggedAndTheGameStartsWithNone) {
  std::ofstream(pasta_ / "dados" / "notifications.json") << "{\"channels\": [";
  LogCapture log;
  Iniciar();
  EXPECT_TRUE(log.Contains("notifications.json cannot be read"));
  // The first start still schedules its two, and the file is whole again.
  ASSERT_EQ(Agendados().size(), 2u);
  engine_.reset();
  Motor();
  Frame();
  EXPECT_EQ(LocalNotifications::Get()->scheduled().size(), 2u);
}

}  // namespace
}  // namespace hop

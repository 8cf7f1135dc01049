/*
 * Checks a stored flag and, the first time only, registers a channel and hands two delayed
 * messages to the notification service.
 */
#include "services/NotificationsCentral.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Notifications.h"
#include "text/TextManager.h"

namespace hop {

HOP_COMPONENT(NotificationsCentral)

void NotificationsCentral::Reflect(TypeBuilder<NotificationsCentral>&) {}

void NotificationsCentral::Start() {
  using namespace notifications;
  if (PlayerPrefs::GetInt("Notifica1", 0) != 0) {
    Log("<NOTIFY> Already done!");
    return;
  }
  // The flag is also set when no service exists, so a later start with a service schedules nothing
  // either.
  PlayerPrefs::SetInt("Notifica1", 1);
  const std::string texto1 = TextManager::GetText("notifica1");
  const std::string texto2 = TextManager::GetText("notifica2");

  NotificationService* servico = Service();
  if (!servico) {
    LogWarning("<NOTIFY> no notification service: no reminders");
    return;
  }
  Channel canal;
  canal.id = kCanal;
  canal.name = "Default Channel";
  canal.description = "Generic notifications";
  canal.importance = Importance::Default;
  canal.lockScreenVisibility = LockScreenVisibility::Private;
  // The channel comes before the reminders that name it, since Android does not show a
  // notification whose channel is unknown.
  servico->RegisterChannel(canal);

  // Read once for both reminders, so they fall exactly 24 hours apart.
  const Clock::time_point agora = LocalNotifications::Now();
  auto lembrete = [&](const std::string& texto, std::chrono::hours depois) {
    Notification n;
    n.title = "Hop Rally";
    n.text = texto;
    n.smallIcon = "icon_small";
    n.largeIcon = "icon_large";
    n.fireTime = agora + depois;
    servico->Schedule(n, kCanal);
  };
  lembrete(texto1, std::chrono::hours(24));
  lembrete(texto2, std::chrono::hours(48));
  Log("<NOTIFY> Setou notificações : {}", texto1);
}

}  // namespace hop

#pragma once
// What the game asks of the device's local notifications: register a channel, schedule a
// notification for a moment on a channel. A phone's service can stand behind this interface;
// the shipped back end is local (LocalNotifications below): it keeps the channels and the
// scheduled notifications in the data folder ("notifications.json") and delivers each one
// once when its moment has come, while the game runs or at its next start, through the
// desktop's notification service where there is one and in the log otherwise.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace hop::notifications {

using Clock = std::chrono::system_clock;

// The service's levels: 0 none, 2 low, 3 default, 4 high.
enum class Importance { None = 0, Low = 2, Default = 3, High = 4 };
enum class LockScreenVisibility { Public, Private, Secret };

struct Channel {
  std::string id;
  std::string name;
  std::string description;
  Importance importance = Importance::Default;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::vector<long> vibrationPattern;
  LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Private;
};

struct Notification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  Clock::time_point fireTime;
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void RegisterChannel(const Channel& channel) = 0;
  // The notification's identifier; -1 (and a logged reason) when it could not be scheduled.
  virtual int Schedule(const Notification& notification, const std::string& channelId) = 0;
};

// The service the game uses: the one set with SetService, else the running engine's local one.
// Null when neither exists.
[[nodiscard]] NotificationService* Service();
void SetService(std::shared_ptr<NotificationService> service);

// The local service: an engine system (one per engine; each start of the game reads the file
// again), checking about once a second of real time for notifications that have come due.
class LocalNotifications : public EngineSystem, public NotificationService {
 public:
  static constexpr const char* kFile = "notifications.json";

  struct Scheduled {
    int id = 0;
    std::string channel;
    Notification notification;
    bool delivered = false;
  };

  LocalNotifications();
  ~LocalNotifications() override;
  [[nodiscard]] static LocalNotifications* Get();

  void RegisterChannel(const Channel& channel) override;
  int Schedule(const Notification& notification, const std::string& channelId) override;

  [[nodiscard]] const std::vector<Channel>& channels() const { return channels_; }
  [[nodiscard]] const std::vector<Scheduled>& scheduled() const { return scheduled_; }

  // Delivers what has come due now (the frame's check does this too).
  void DeliverDue();
  void BeginFrame() override;

  // The wall clock (tests move it).
  static void SetClock(std::function<Clock::time_point()> now);
  [[nodiscard]] static Clock::time_point Now();
  // Where a notification goes when it is delivered (the desktop, else the log); tests listen.
  static void SetDeliverer(std::function<void(const Notification&)> deliver);

 private:
  void Read();
  void Write() const;

  std::vector<Channel> channels_;
  std::vector<Scheduled> scheduled_;
  bool read_ = false;
  double nextCheck_ = 0;
};

}  // namespace hop::notifications

/*
 * Keeps reminders in memory with a JSON copy on disk, and delivers them when the wall clock
 * reaches their time. Each public operation first calls Read, which loads the file once, and each
 * change then writes the whole document again. BeginFrame drives delivery, paced by unscaled game
 * time, while due times are compared with Now. The service, clock and deliverer can be replaced
 * through process-wide slots, which outlive an engine.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/DesktopNotify.h"
#include "platform/services/Notifications.h"
#include "platform/services/ServiceFolders.h"

namespace hop::notifications {

HOP_SYSTEM(LocalNotifications, 55)

namespace {

using json = nlohmann::json;

std::shared_ptr<NotificationService>& Override() {
  static std::shared_ptr<NotificationService> s;
  return s;
}
// Empty means the system clock; Now tests for that at each call.
std::function<Clock::time_point()>& ClockFn() {
  static std::function<Clock::time_point()> now;
  return now;
}
std::function<void(const Notification&)>& Deliverer() {
  static std::function<void(const Notification&)> deliver;
  return deliver;
}

const char* VisibilityName(LockScreenVisibility v) {
  switch (v) {
    case LockScreenVisibility::Public:
      return "public";
    case LockScreenVisibility::Secret:
      return "secret";
    default:
      return "private";
  }
}

// Fractions are cut off: 10.9 seconds are stored as 10, so a reminder read back from the file may
// come due up to a second sooner than it was set.
long long Seconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// For people reading the file; Read takes the time from fireTimeSeconds alone. The tm fields count
// years from 1900 and months from 0, hence the additions: 86400 seconds give 1970-01-02T00:00:00Z.
std::string Iso(Clock::time_point t) {
  const std::time_t s = Clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&s, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::filesystem::path File() {
  return services::DataFolder() / LocalNotifications::kFile;
}

void DeliverNow(const Notification& n) {
  // A deliverer that was set takes the place of both the desktop and the log line.
  if (Deliverer()) return Deliverer()(n);
  const bool desktop = ShowOnDesktop(n.title, n.text, n.largeIcon);
  Log("<NOTIFY> {} {}: {}", desktop ? "reminder shown:" : "reminder due:", n.title, n.text);
}

}  // namespace

NotificationService* Service() {
  // The service that was set comes first; setting null returns to the engine's own.
  if (Override()) return Override().get();
  return LocalNotifications::Get();
}
void SetService(std::shared_ptr<NotificationService> service) {
  Override() = std::move(service);
}

void LocalNotifications::SetClock(std::function<Clock::time_point()> now) {
  ClockFn() = std::move(now);
}
Clock::time_point LocalNotifications::Now() {
  return ClockFn() ? ClockFn()() : Clock::now();
}
void LocalNotifications::SetDeliverer(std::function<void(const Notification&)> deliver) {
  Deliverer() = std::move(deliver);
}

LocalNotifications::LocalNotifications() = default;
LocalNotifications::~LocalNotifications() = default;

LocalNotifications* LocalNotifications::Get() {
  return Engine::Exists() ? Engine::Get().System<LocalNotifications>() : nullptr;
}

void LocalNotifications::Read() {
  if (read_) return;
  // Set before the attempt, so a missing or broken file is tried once and not at every call.
  read_ = true;
  std::ifstream in(File());
  if (!in) return;  // nothing scheduled yet
  try {
    const json doc = json::parse(in);
    // Fields fetched with at() are required and throw when absent; those fetched with value() fall
    // back to a default, such as importance 3.
    for (const json& c : doc.at("channels")) {
      Channel ch;
      ch.id = c.at("id").get<std::string>();
      ch.name = c.value("name", "");
      ch.description = c.value("description", "");
      ch.importance = static_cast<Importance>(c.value("importance", 3));
      channels_.push_back(std::move(ch));
    }
    for (const json& s : doc.at("scheduled")) {
      Scheduled item;
      item.id = s.at("id").get<int>();
      item.channel = s.at("channel").get<std::string>();
      item.notification.title = s.at("title").get<std::string>();
      item.notification.text = s.at("text").get<std::string>();
      item.notification.smallIcon = s.value("smallIcon", "");
      item.notification.largeIcon = s.value("largeIcon", "");
      item.notification.fireTime =
          Clock::time_point(std::chrono::seconds(s.at("fireTimeSeconds").get<long long>()));
      item.delivered = s.at("delivered").get<bool>();
      scheduled_.push_back(std::move(item));
    }
  } catch (const std::exception& e) {
    LogError("<NOTIFY> {} cannot be read ({}): starting with no reminders", File().string(),
             e.what());
    // All or nothing: if the third reminder is malformed, the two already read and all the
    // channels are dropped too, so no half-read state remains.
    channels_.clear();
    scheduled_.clear();
  }
}

// Writes everything held in memory, so callers must have called Read before, or stored entries
// would be lost. A failure is only logged: the change stays in memory and goes out with the next
// successful write.
void LocalNotifications::Write() const {
  json doc = {{"channels", json::array()}, {"scheduled", json::array()}};
  for (const Channel& c : channels_)
    doc["channels"].push_back({{"id", c.id},
                               {"name", c.name},
                               {"description", c.description},
                               {"importance", static_cast<int>(c.importance)},
                               {"canBypassDnd", c.canBypassDnd},
                               {"canShowBadge", c.canShowBadge},
                               {"enableLights", c.enableLights},
                               {"enableVibration", c.enableVibration},
                               {"vibrationPattern", c.vibrationPattern},
                               {"lockScreenVisibility", VisibilityName(c.lockScreenVisibility)}});
  for (const Scheduled& s : scheduled_)
    doc["scheduled"].push_back({{"id", s.id},
                                {"channel", s.channel},
                                {"title", s.notification.title},
                                {"text", s.notification.text},
                                {"smallIcon", s.notification.smallIcon},
                                {"largeIcon", s.notification.largeIcon},
                                {"fireTime", Iso(s.notification.fireTime)},
                                {"fireTimeSeconds", Seconds(s.notification.fireTime)},
                                {"delivered", s.delivered}});
  // Written beside, then moved over: a crash leaves the old file or the new one, never half.
  const auto file = File();
  // In the same folder as the real file, so the rename does not have to cross file systems.
  const auto temporary = std::filesystem::path(file.string() + ".new");
  {
    // The inner scope closes the stream before the rename below.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << "\n";
    // Flushing brings out late errors such as a full disk while the old file is still untouched.
    if (!out.flush()) {
      LogError("<NOTIFY> cannot write {}", temporary.string());
      return;
    }
  }
  std::error_code error;
  // The error_code form reports failure without throwing into the game's frame.
  std::filesystem::rename(temporary, file, error);
  if (error) LogError("<NOTIFY> cannot write {}: {}", file.string(), error.message());
}

void LocalNotifications::RegisterChannel(const Channel& channel) {
  Read();
  // Registering an id again replaces the channel instead of adding a second one, so a game can
  // register its channels at every start. Reminders refer to a channel by id and are not affected.
  std::erase_if(channels_, [&](const Channel& c) { return c.id == channel.id; });
  channels_.push_back(channel);
  Write();
}

int LocalNotifications::Schedule(const Notification& notification, const std::string& channelId) {
  Read();
  // The channel has to be registered first, in this run or in the stored file.
  if (std::none_of(channels_.begin(), channels_.end(),
                   [&](const Channel& c) { return c.id == channelId; })) {
    LogError("<NOTIFY> no channel '{}': the notification is not scheduled", channelId);
    return -1;
  }
  // One above the highest id in the list: 1, 2 and 5 give 6, and an empty list gives 1. Delivered
  // reminders stay in the list, so their ids are not handed out again while it is kept.
  int id = 1;
  for (const Scheduled& s : scheduled_) id = std::max(id, s.id + 1);
  // A fire time already past is accepted; the next check delivers it.
  scheduled_.push_back({id, channelId, notification, false});
  Write();
  return id;
}

void LocalNotifications::DeliverDue() {
  Read();
  // Taken once, so all reminders in this pass are judged against the same moment.
  const Clock::time_point now = Now();
  for (size_t i = 0; i < scheduled_.size(); ++i) {
    // A fire time equal to now counts as due.
    if (scheduled_[i].delivered || scheduled_[i].notification.fireTime > now) continue;
    // Marked and stored first: a reminder is never shown twice, even if the game stops now.
    scheduled_[i].delivered = true;
    // Written inside the loop, once per reminder: with three due, a stop after the first leaves
    // the other two undelivered in the file for the next start.
    Write();
    DeliverNow(scheduled_[i].notification);
  }
}

void LocalNotifications::BeginFrame() {
  // Unscaled time keeps the checks going while the game is paused. Without a data folder
  // nextCheck_ does not advance, so the folder is noticed in the first frame that has one.
  if (Time::unscaledTime() < nextCheck_ || !services::HasDataFolder()) return;
  // A check at 5.3 seconds puts the next at 6.3 or the first frame after it. nextCheck_ starts at
  // 0, so the first frame checks at once.
  nextCheck_ = Time::unscaledTime() + 1.0;
  // With no file there is nothing to load or deliver, so the lists count as read. Once read_ is
  // true, the disk is no longer asked about the file at each check.
  if (!read_ && !std::filesystem::exists(File())) return (void)(read_ = true);
  DeliverDue();
}

}  // namespace hop::notifications

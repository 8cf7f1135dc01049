/*
 * Gives the game its two analytics services and supplies local ones that append JSON lines to
 * files. Each service sits in a slot filled on first use and replaceable through a setter. A local
 * service turns a call into an ordered JSON object and hands it to its own LinesFile, which adds
 * the times and session and writes it out. Write failures are logged there and not reported to the
 * caller.
 */
#include "platform/services/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <random>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/ServiceFolders.h"

namespace hop::analytics {
namespace {

using ordered = nlohmann::ordered_json;

std::string WallClock() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // Seconds and milliseconds both come from the one reading in now, so they belong to the same
  // instant; 61005 ms since the epoch gives second 01 and .005.
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&t, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                     static_cast<int>(ms));
}

ordered ToJson(const Values& values) {
  // Starting from an explicit object makes an empty list come out as {} and not null. A repeated
  // name keeps its first place and takes the later value.
  ordered out = ordered::object();
  for (const auto& [name, value] : values)
    std::visit([&out, &name](const auto& v) { out[name] = v; }, value);
  return out;
}

// One file of JSON lines in the data folder, kept open: an event costs one write, not the
// opening (at first, the making) of the file in the frame it happens. It is opened when the
// service is made, at the scene's start, if the data folder is known by then.
class LinesFile {
 public:
  explicit LinesFile(const char* name) : name_(name) {
    if (services::HasDataFolder()) Reopen(services::DataFolder() / name_);
  }
  ~LinesFile() { Close(); }
  // A copy would close the same descriptor a second time.
  LinesFile(const LinesFile&) = delete;
  LinesFile& operator=(const LinesFile&) = delete;

  void Append(ordered line) {
    line["gameTime"] = Time::time();
    line["wallTime"] = WallClock();
    line["session"] = SessionId();
    const std::string text = line.dump() + "\n";
    const auto path = services::DataFolder() / name_;
    // Cleared so that an old error is not blamed for this line; a failure that sets no errno is
    // reported as EIO.
    errno = 0;
    // The path is worked out for each line, so the file follows a change of data folder.
    if (fd_ < 0 || path != path_) Reopen(path);
    bool ok = fd_ >= 0 && WriteAll(text);
    // Saved before Close and the logging, which may change errno.
    const int error = errno;
    if (!ok) Close();  // opened again at the next line
    if (!ok && !failing_)
      LogError("<ANALY> cannot write {}: {}; events are lost until it can", path.string(),
               std::strerror(error ? error : EIO));
    else if (ok && failing_)
      Log("<ANALY> {} is written again", path.string());
    // Only changes of state are logged: three failed lines and then a good one give one error and
    // one recovery message.
    failing_ = !ok;
  }

 private:
  void Reopen(const std::filesystem::path& path) {
    Close();
    path_ = path;
    // O_APPEND keeps the lines of earlier runs and adds after them.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // write may take only part of the text: if 80 of 120 bytes go out, the loop continues with the
  // remaining 40. An interrupted call is simply repeated.
  bool WriteAll(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  const char* name_;
  std::filesystem::path path_;
  int fd_ = -1;
  bool failing_ = false;
};

class LocalEngineAnalytics : public EngineAnalytics {
 public:
  void CustomEvent(const std::string& name, const Values& values) override {
    file_.Append({{"event", name}, {"values", ToJson(values)}});
  }

 private:
  LinesFile file_{"analytics.jsonl"};
};

class LocalPublisher : public PublisherAnalytics {
 public:
  void GameStarted(const std::string& level) override {
    file_.Append({{"call", "gameStarted"}, {"level", level}});
  }
  void GameFinished(bool levelCompleted, float score, const std::string& level,
                    const Values* extra) override {
    // No extra values are written as null, which stays distinct from an empty list, written as {}.
    file_.Append({{"call", "gameFinished"},
                  {"levelCompleted", levelCompleted},
                  {"score", score},
                  {"level", level},
                  {"extra", extra ? ToJson(*extra) : ordered(nullptr)}});
  }

 private:
  LinesFile file_{"publisher.jsonl"};
};

std::shared_ptr<EngineAnalytics>& EngineSlot() {
  static std::shared_ptr<EngineAnalytics> s = std::make_shared<LocalEngineAnalytics>();
  return s;
}
std::shared_ptr<PublisherAnalytics>& PublisherSlot() {
  static std::shared_ptr<PublisherAnalytics> s = std::make_shared<LocalPublisher>();
  return s;
}

}  // namespace

// The reference is good only while the slot holds that service, so fetch it again after SetEngine.
EngineAnalytics& Engine() {
  return *EngineSlot();
}
PublisherAnalytics& Publisher() {
  return *PublisherSlot();
}
void SetEngine(std::shared_ptr<EngineAnalytics> service) {
  // Null puts a fresh local service back, so the slot is not left empty.
  EngineSlot() = service ? std::move(service) : std::make_shared<LocalEngineAnalytics>();
}
void SetPublisher(std::shared_ptr<PublisherAnalytics> service) {
  PublisherSlot() = service ? std::move(service) : std::make_shared<LocalPublisher>();
}

const std::string& SessionId() {
  static const std::string id = [] {
    std::random_device device;
    // The clock is mixed in so that the seed does not rest on random_device alone.
    std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device() ^
                         static_cast<uint64_t>(
                             std::chrono::system_clock::now().time_since_epoch().count()));
    return fmt::format("{:016x}", bits());
  }();
  return id;
}

}  // namespace hop::analytics

#include "platform/services/Analytics.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/ServiceFolders.h"

namespace hop::analytics {
namespace {

using ordered = nlohmann::ordered_json;

std::string WallClock() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&t, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                     static_cast<int>(ms));
}

ordered ToJson(const Values& values) {
  ordered out = ordered::object();
  for (const auto& [name, value] : values)
    std::visit([&out, &name](const auto& v) { out[name] = v; }, value);
  return out;
}

// One file of JSON lines in the data folder.
class LinesFile {
 public:
  explicit LinesFile(const char* name) : name_(name) {}

  void Append(ordered line) {
    line["gameTime"] = Time::time();
    line["wallTime"] = WallClock();
    line["session"] = SessionId();
    const std::string text = line.dump() + "\n";
    const auto path = services::DataFolder() / name_;
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) {
      ok = std::fflush(f) == 0 && ok;
      ok = std::fclose(f) == 0 && ok;
    }
    const int error = errno;
    if (!ok && !failing_)
      LogError("<ANALY> cannot write {}: {}; events are lost until it can", path.string(),
               std::strerror(error ? error : EIO));
    else if (ok && failing_)
      Log("<ANALY> {} is written again", path.string());
    failing_ = !ok;
  }

 private:
  const char* name_;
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

EngineAnalytics& Engine() {
  return *EngineSlot();
}
PublisherAnalytics& Publisher() {
  return *PublisherSlot();
}
void SetEngine(std::shared_ptr<EngineAnalytics> service) {
  EngineSlot() = service ? std::move(service) : std::make_shared<LocalEngineAnalytics>();
}
void SetPublisher(std::shared_ptr<PublisherAnalytics> service) {
  PublisherSlot() = service ? std::move(service) : std::make_shared<LocalPublisher>();
}

const std::string& SessionId() {
  static const std::string id = [] {
    std::random_device device;
    std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device() ^
                         static_cast<uint64_t>(
                             std::chrono::system_clock::now().time_since_epoch().count()));
    return fmt::format("{:016x}", bits());
  }();
  return id;
}

}  // namespace hop::analytics

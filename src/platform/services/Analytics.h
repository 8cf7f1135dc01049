#pragma once
// What the game asks of its two analytics services: the engine's analytics (custom events
// with named values) and a publisher's SDK (game started / game finished per level). Real
// services can stand behind these interfaces; the shipped back ends append one JSON line per
// call to a file in the data folder:
//   analytics.jsonl   {"event": NAME, "values": {NAME: VALUE, ... in the order given},
//                      "gameTime": s, "wallTime": "YYYY-MM-DDTHH:MM:SS.mmmZ", "session": ID}
//   publisher.jsonl   {"call": "gameStarted", "level": TEXT, ...} or
//                     {"call": "gameFinished", "levelCompleted": b, "score": x, "level": TEXT,
//                      "extra": {...} or null, ...}
// Each line is in the file when its call returns; a file that cannot be written is logged and
// the game goes on.
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hop::analytics {

using Value = std::variant<int, std::string>;
using Values = std::vector<std::pair<std::string, Value>>;  // in the order they are sent

class EngineAnalytics {
 public:
  virtual ~EngineAnalytics() = default;
  virtual void CustomEvent(const std::string& name, const Values& values) = 0;
};

class PublisherAnalytics {
 public:
  virtual ~PublisherAnalytics() = default;
  virtual void GameStarted(const std::string& level) = 0;
  virtual void GameFinished(bool levelCompleted, float score, const std::string& level,
                            const Values* extra) = 0;
};

// The services the game uses: the ones set below, else the local files.
[[nodiscard]] EngineAnalytics& Engine();
[[nodiscard]] PublisherAnalytics& Publisher();
void SetEngine(std::shared_ptr<EngineAnalytics> service);
void SetPublisher(std::shared_ptr<PublisherAnalytics> service);

// This run's session: one random identifier per program run.
[[nodiscard]] const std::string& SessionId();

}  // namespace hop::analytics

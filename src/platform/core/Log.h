#pragma once
// One log sink for the whole program. A line is "<text>" as the caller wrote it; callers put
// their component's tag at the front ("<CONTROL> ...") so the log reads like the game's own.
// Tests capture lines with LogCapture.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace hop {

enum class LogLevel { debug, info, warning, error, off };  // off: nothing printed (fuzzing)

void LogLine(LogLevel level, std::string_view text);

template <class... Args>
void Log(fmt::format_string<Args...> fmt, Args&&... args) {
  LogLine(LogLevel::info, fmt::format(fmt, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarning(fmt::format_string<Args...> fmt, Args&&... args) {
  LogLine(LogLevel::warning, fmt::format(fmt, std::forward<Args>(args)...));
}
template <class... Args>
void LogError(fmt::format_string<Args...> fmt, Args&&... args) {
  LogLine(LogLevel::error, fmt::format(fmt, std::forward<Args>(args)...));
}

// Logs a warning once per distinct key: for unsupported calls that must not spam.
void LogWarningOnce(std::string_view key, std::string_view text);

// Sets the lowest level printed to stderr (captures see everything).
void SetLogLevel(LogLevel level);

// While alive, every line is also recorded here. Nested captures all record.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
  [[nodiscard]] bool Contains(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  friend void LogLine(LogLevel, std::string_view);
  std::vector<std::string> lines_;
};

}  // namespace hop

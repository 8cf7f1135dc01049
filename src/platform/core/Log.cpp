/*
 * Sends each line first to the live captures, then to a single stderr logger that applies the
 * level. The captures register themselves in a shared list on construction and leave it on
 * destruction. Nothing here locks, so logging and captures belong on one thread.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>

namespace hop {
namespace {

std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

spdlog::logger& Logger() {
  static auto logger = [] {
    auto l =
        std::make_shared<spdlog::logger>("hop", std::make_shared<spdlog::sinks::stderr_sink_st>());
    // Text only: spdlog's default pattern would put time, logger name and level in front.
    l->set_pattern("%v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return spdlog::level::debug;
    case LogLevel::info:
      return spdlog::level::info;
    case LogLevel::warning:
      return spdlog::level::warn;
    case LogLevel::error:
      return spdlog::level::err;
    case LogLevel::off:
      return spdlog::level::off;
  }
  return spdlog::level::info;
}

}  // namespace

void LogLine(LogLevel level, std::string_view text) {
  for (LogCapture* capture : Captures()) capture->lines_.emplace_back(text);
  // The text goes in as an argument, so braces in it are printed and not parsed as a format.
  Logger().log(ToSpd(level), "{}", text);
}

void LogWarningOnce(std::string_view key, std::string_view text) {
  static std::set<std::string, std::less<>> seen;
  if (seen.contains(key)) return;
  seen.emplace(key);
  LogLine(LogLevel::warning, text);
}

void SetLogLevel(LogLevel level) {
  Logger().set_level(ToSpd(level));
}

LogCapture::LogCapture() {
  Captures().push_back(this);
}
LogCapture::~LogCapture() {
  std::erase(Captures(), this);
}

bool LogCapture::Contains(std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

}  // namespace hop

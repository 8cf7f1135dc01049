/*
 * Decides whether a failed assertion aborts or is only logged. The setting is worked out on first
 * use and then kept for the process.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/core/Log.h"

namespace hop {
namespace {

// Empty until the first query or an explicit set; a set that comes first means the environment is
// never read.
std::optional<bool>& FatalSetting() {
  static std::optional<bool> fatal;
  return fatal;
}

bool DefaultFatal() {
#ifdef HOP_ASSERTS_FATAL
  return true;
#else
  const char* env = std::getenv("HOP_ASSERTS");
  return env && std::strcmp(env, "fatal") == 0;
#endif
}

}  // namespace

bool AssertionsFatal() {
  auto& fatal = FatalSetting();
  if (!fatal) fatal = DefaultFatal();
  return *fatal;
}

void SetAssertionsFatal(bool fatal) {
  FatalSetting() = fatal;
}

bool AssertFailed(const char* condition, const char* file, int line, const std::string& message) {
  if (AssertionsFatal()) Fatal(file, line, fmt::format("{} (assertion {})", message, condition));
  LogError("{}", message);
  return false;
}

void Fatal(const char* file, int line, const std::string& message) {
  // Straight to stderr: the log sink may be what is broken.
  std::fprintf(stderr, "%s:%d: %s\n", file, line, message.c_str());
  // abort() does not promise to flush streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace hop

#pragma once
// Two tiers of errors. Bad data (a broken scene file, a missing text) is logged and recovered
// from where it is read; it never stops the game. A programmer error (a call the engine's
// contract forbids: loading a scene mid-frame, adding a body inside a physics substep) goes
// through HOP_ASSERT:
//
//   if (!HOP_ASSERT(!walking_, "LoadSceneNow({}) inside a frame: use LoadScene({})", i, i))
//     return false;  // refused: the caller's recovery
//
// When assertions are fatal (tests, the sanitizer build, HOP_ASSERTS=fatal in the
// environment) a failed one prints its message and aborts; otherwise it is logged as an error
// and yields false, so that the caller refuses the call. HOP_FATAL always aborts: for what
// has no recovery (Engine::Get() with no engine, a null Ref dereferenced).
#include <fmt/format.h>

#include <string>

namespace hop {

[[nodiscard]] bool AssertionsFatal();
// Tests may switch it; the environment and the build set the default.
void SetAssertionsFatal(bool fatal);
// Logs (or aborts, see above) and returns false.
bool AssertFailed(const char* condition, const char* file, int line, const std::string& message);
[[noreturn]] void Fatal(const char* file, int line, const std::string& message);

}  // namespace hop

#define HOP_ASSERT(condition, ...) \
  (static_cast<bool>(condition)    \
       ? true                      \
       : ::hop::AssertFailed(#condition, __FILE__, __LINE__, ::fmt::format(__VA_ARGS__)))

#define HOP_FATAL(...) ::hop::Fatal(__FILE__, __LINE__, ::fmt::format(__VA_ARGS__))

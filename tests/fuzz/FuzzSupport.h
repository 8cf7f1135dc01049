#pragma once
// What every fuzz target shares: quiet logs and a scratch assets/ folder of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace hop::fuzz {

// A folder removed when the process ends normally; a crash leaves it for the post-mortem.
struct ScratchAssets {
  std::filesystem::path root;
  ScratchAssets() {
    root = std::filesystem::temp_directory_path() /
           ("hop-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "templates");
    std::filesystem::create_directories(root / "settings");
    SetLogLevel(LogLevel::off);
    Assets::SetRoot(root.string());
  }
  ~ScratchAssets() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& path, std::string_view text) const {
    std::ofstream(root / path, std::ios::binary).write(text.data(),
                                                       static_cast<std::streamsize>(text.size()));
    Assets::ClearCache();
  }
};

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A broken promise of the code under test: libFuzzer keeps the input.
inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace hop::fuzz

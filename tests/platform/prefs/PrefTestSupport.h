/*
 * Gives the store's tests throwaway folders, reading and writing of whole files as bytes,
 * recognition of the names of files moved aside, and a tiny mounted disk that can be filled or
 * made read-only. TempDir and SmallDisk undo their setup in their destructors, so a SmallDisk
 * inside a TempDir has to be declared after it, to be unmounted before the folder is removed.
 */
#pragma once
// Folders and files for the store's tests.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/PrefStore.h"

namespace hop::testing_prefs {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "hop-prefs-XXXXXX").string();
    // mkdtemp replaces the six X in place, hence the writable string.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form does not report failures by throwing, which in a destructor would end
    // the whole test program.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path File() const { return path_ / PrefStore::kFileName; }

 private:
  fs::path path_;
};

inline std::string ReadBytes(const fs::path& file) {
  // A file that cannot be opened reads as an empty string, just like an empty one.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "prefs.sqlite.corrupt-YYYYMMDD-HHMMSS", with "-N" when that name was taken.
inline bool IsMovedAsideName(std::string_view name) {
  constexpr std::string_view prefix = "prefs.sqlite.corrupt-";
  auto digits = [&](size_t from, size_t count) {
    if (name.size() < from + count) return false;
    return std::all_of(name.begin() + from, name.begin() + from + count,
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  const size_t p = prefix.size();
  // The stamp takes 15 characters: 8 digits, a dash, 6 digits. The length is tested before name[p
  // + 8] is read.
  if (!name.starts_with(prefix) || !digits(p, 8) || name.size() < p + 15 || name[p + 8] != '-' ||
      !digits(p + 9, 6)) {
    return false;
  }
  const std::string_view rest = name.substr(p + 15);
  // "-2" passes with its one digit at p + 16; a lone "-" and "-2x" do not.
  return rest.empty() || (rest.size() > 1 && rest[0] == '-' && digits(p + 16, rest.size() - 1));
}

inline std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (IsMovedAsideName(entry.path().filename().string())) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Local time in the same layout as the stamp in moved-aside names.
inline std::string NowStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A small tmpfs of its own under `at` (needs root): for a full disk and a read-only folder.
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, size_t bytes) : at_(at) {
    fs::create_directories(at);
    const std::string options = "size=" + std::to_string(bytes);
    // A refused mount, as without root, is only recorded; callers have to ask mounted().
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH lets the unmount go through even while files on it are open.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  [[nodiscard]] bool mounted() const { return mounted_; }
  bool MakeReadOnly() {
    return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Fills what is left of the disk.
  void Fill() {
    std::ofstream out(at_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    // Ends at the first write the stream reports as failed.
    while (out.write(block.data(), block.size())) {
    }
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

}  // namespace hop::testing_prefs

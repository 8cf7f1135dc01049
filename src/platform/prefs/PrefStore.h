#pragma once
// The key/value preference store: text keys mapping to an integer or a string, kept in one
// SQLite file in the data folder. Every write is durable when its call returns (the game
// never asks for a flush), and a file that cannot be used as a store is moved aside so that
// the game starts with an empty store instead of crashing.
//
// Types behave like a typical engine's player preferences: a key holds the type it was last
// written with, and reading it as the other type returns the caller's default.
//
// Not thread-safe: the game reads and writes from the main thread.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hop {

class PrefStore {
 public:
  static constexpr std::string_view kFileName = "prefs.sqlite";

  // Opens `dataDir`/prefs.sqlite, creating the folder and the file when missing. A file that
  // is not a usable store (not a database, damaged, a foreign table layout) is renamed to
  // "prefs.sqlite.corrupt-YYYYMMDD-HHMMSS" and a fresh store is created; the move is logged.
  // When the file cannot be used at all (folder not writable, locked by another process),
  // the store falls back to memory, logs an error, and its writes return false.
  [[nodiscard]] static PrefStore Open(const std::filesystem::path& dataDir);
  // A store that lives in memory only, for tests and tools.
  [[nodiscard]] static PrefStore InMemory();

  PrefStore(PrefStore&&) noexcept;
  PrefStore& operator=(PrefStore&&) noexcept;
  ~PrefStore();

  // The stored integer, or `defaultValue` when the key is absent or holds a string.
  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
  // The stored string, or `defaultValue` when the key is absent or holds an integer.
  [[nodiscard]] std::string GetString(std::string_view key,
                                      std::string_view defaultValue = {}) const;
  [[nodiscard]] bool HasKey(std::string_view key) const;

  // Writes return true once the change is stored where this store keeps its data (on disk
  // for a file store). A failure is logged as an error and returns false.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // True when the data lives in a file and survives the process.
  [[nodiscard]] bool persistent() const;
  // The store file; empty for a store in memory.
  [[nodiscard]] const std::filesystem::path& path() const;

 private:
  struct Impl;
  explicit PrefStore(std::unique_ptr<Impl> impl);
  static std::unique_ptr<Impl> MemoryImpl(bool fallback);
  std::unique_ptr<Impl> impl_;
};

// The folder for the store, the analytics log, notifications and screenshots: the
// `--data-dir` value when one is given (an empty value counts as none), else the user's
// per-application folder ("HopRally"/"Hop Rally"). Falls back to "hoprally-data" in the
// working folder, with an error logged, when the system has no such folder.
[[nodiscard]] std::filesystem::path DataFolder(
    const std::optional<std::filesystem::path>& dataDirOption = std::nullopt);

// The process-wide store that game code uses, with the store's operation names. The app opens
// it once at start-up; used before that, it logs a warning once and keeps values in memory.
class PlayerPrefs {
 public:
  static void Open(const std::filesystem::path& dataDir);
  static void OpenInMemory();
  static void Close();
  [[nodiscard]] static bool IsOpen();
  [[nodiscard]] static PrefStore& Store();

  [[nodiscard]] static int GetInt(std::string_view key, int defaultValue = 0) {
    return Store().GetInt(key, defaultValue);
  }
  [[nodiscard]] static std::string GetString(std::string_view key,
                                             std::string_view defaultValue = {}) {
    return Store().GetString(key, defaultValue);
  }
  [[nodiscard]] static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static bool SetInt(std::string_view key, int value) { return Store().SetInt(key, value); }
  static bool SetString(std::string_view key, std::string_view value) {
    return Store().SetString(key, value);
  }
  static bool DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
  static bool DeleteAll() { return Store().DeleteAll(); }
};

}  // namespace hop

#pragma once
// The key/value preference store: text keys mapping to an integer or a string, kept in one
// SQLite file in the data folder. A write is in the file when its call returns, so a crash of
// the game keeps it; the store's own thread syncs it to the disk right after (within
// milliseconds), so that a power cut keeps it too, and no frame waits for the disk. Beside
// the store lives the last good copy ("prefs.sqlite.backup"), taken by that thread after each
// completed map, and when the store closes; a store found damaged is moved aside and the game
// starts from the best of what it still holds and that copy. Closing a store, Flush and
// opening another store wait for the thread's work.
//
// Types behave like a typical engine's player preferences: a key holds the type it was last
// written with, and reading it as the other type returns the caller's default.
//
// Not thread-safe: the game reads and writes from the main thread (the store's thread is its
// own business).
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
  // "prefs.sqlite.corrupt-YYYYMMDD-HHMMSS" and the store starts anew from the keys that could
  // be salvaged from it and the last good copy, the newer of each; single damaged keys come
  // from the copy; a "-wal" log that belongs to another database is kept aside unapplied. A
  // store that cannot be written (read-only folder, full disk) is read into memory: the
  // player sees their progress, writes return false, and the log says so once. When there is
  // no folder at all the store is empty, in memory. Everything done is logged.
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

  // Writes return true once the change is stored where this store keeps its data (in the
  // file for a file store). A failure is logged as an error and returns false, and so is an
  // earlier write that the store's thread could not sync to the disk: the next write reports
  // it.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // A map was completed: the store's thread checkpoints and brings the last good copy up to
  // date right after. False when the store has no file, or when earlier work of that thread
  // failed (logged now; the work is done again).
  bool MapCompleted();

  // Waits until the store's thread has done the work asked of it: before the app goes to the
  // background, where it may be killed without a word. False when some of it failed (logged).
  bool Flush();

  // True when the data lives in a file and survives the process.
  [[nodiscard]] bool persistent() const;
  // True when writes are kept (for the process at least); false for a store that was found
  // read-only or fell back to memory.
  [[nodiscard]] bool writable() const;
  // The store file; empty for a store that never had one.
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
  static bool Flush();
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
  static bool MapCompleted() { return Store().MapCompleted(); }
};

}  // namespace hop

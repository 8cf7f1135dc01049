#include "platform/prefs/PrefStore.h"

#include <SDL.h>
#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <limits>

#include "platform/core/Log.h"

// Journal mode: WAL. With synchronous=FULL a commit in WAL mode is one append to the log plus
// an fsync of it, and it is durable when the statement returns, power cut included. In the
// rollback (DELETE) mode a commit is only final once the journal's unlink reaches the disk,
// which FULL does not wait for (SQLite needs synchronous=EXTRA for that). The price of WAL is
// the "-wal" and "-shm" files beside the store, which a moved-aside store takes with it.

namespace hop {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 250;  // another process holding the file (a second instance)
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Resets a statement after use, so that it releases its read lock and its bound values.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

// Why a file could not be set up as a store.
struct Failure {
  bool fileUnusable;  // the file itself is bad: move it aside; otherwise the environment failed
  std::string what;
};

bool IsFileFault(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Failure SqliteFailure(sqlite3* db, int rc, std::string_view during) {
  return {IsFileFault(rc), fmt::format("{}: {} ({})", during, sqlite3_errmsg(db), rc)};
}

int BindText(sqlite3_stmt* s, int index, std::string_view text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
  return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  p += std::string(suffix);
  return p;
}

// Renames the store file, and the log files SQLite keeps beside it, to
// "<file>.corrupt-<stamp>[-n]<companion>". Nothing may stay behind: a stale log next to a
// fresh store would be replayed into it.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  const std::string stamp = LocalStamp();
  fs::path target = WithSuffix(file, ".corrupt-" + stamp);
  for (int n = 2; fs::exists(target) || fs::exists(WithSuffix(target, "-wal")); ++n) {
    target = WithSuffix(file, fmt::format(".corrupt-{}-{}", stamp, n));
  }
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* companion : kCompanions) {
    const fs::path from = WithSuffix(file, companion);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, WithSuffix(target, companion), ec);
    if (ec) {
      error = fmt::format("{}: {}", from.string(), ec.message());
      return std::nullopt;
    }
  }
  return target;
}

}  // namespace

struct PrefStore::Impl {
  enum class Kind { file, memory, fallback };

  Kind kind;
  fs::path path;
  Db db;  // declared before the statements, so that it is closed after them
  Statement get, set, has, erase, eraseAll;

  Impl(Kind k, fs::path p) : kind(k), path(std::move(p)) {}

  void Disconnect() {
    get.reset();
    set.reset();
    has.reset();
    erase.reset();
    eraseAll.reset();
    db.reset();
  }

  // Opens `location` and readies the table and statements.
  std::optional<Failure> Connect(const char* location) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(location, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
      if (!db) return Failure{false, "out of memory"};
      return SqliteFailure(db.get(), rc, "open");
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    // Read everything before changing anything, so that a damaged file is moved aside as found.
    if (kind == Kind::file) {
      if (auto failure = QuickCheck()) return failure;
      if (auto failure = CheckLayout()) return failure;
      if (auto failure = SetJournal()) return failure;
    }
    if (auto failure = Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                            "value) WITHOUT ROWID")) {
      return failure;
    }
    return PrepareAll();
  }

  std::optional<Failure> Exec(const char* sql) {
    const int rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return SqliteFailure(db.get(), rc, sql);
    return std::nullopt;
  }

  std::optional<Failure> Prepare(Statement& s, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    s.reset(raw);
    if (rc != SQLITE_OK) return SqliteFailure(db.get(), rc, sql);
    return std::nullopt;
  }

  // Steps a statement that yields text rows; `rows` gets the first column of each.
  std::optional<Failure> Rows(const char* sql, std::vector<std::string>& rows) {
    Statement s;
    if (auto failure = Prepare(s, sql)) return failure;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) rows.push_back(ColumnText(s.get(), 0));
    if (rc != SQLITE_DONE) return SqliteFailure(db.get(), rc, sql);
    return std::nullopt;
  }

  std::optional<Failure> QuickCheck() {
    std::vector<std::string> rows;
    if (auto failure = Rows("PRAGMA quick_check", rows)) return failure;
    if (rows.size() != 1 || rows[0] != "ok") {
      return Failure{true, "damaged: " + (rows.empty() ? std::string("no result") : rows[0])};
    }
    return std::nullopt;
  }

  std::optional<Failure> SetJournal() {
    std::vector<std::string> rows;
    if (auto failure = Rows("PRAGMA journal_mode=WAL", rows)) return failure;
    if (!rows.empty() && rows[0] == "wal") return Exec("PRAGMA synchronous=FULL");
    // Without WAL (a file system with no shared memory) a commit needs the journal's unlink
    // synced as well to be durable.
    LogWarning("[Prefs] {}: journal mode WAL unavailable ({}), using rollback journal",
               path.string(), rows.empty() ? "?" : rows[0]);
    return Exec("PRAGMA synchronous=EXTRA");
  }

  // A "prefs" table of some other program is not ours to write into. No table yet is fine.
  std::optional<Failure> CheckLayout() {
    std::vector<std::string> columns;
    if (auto failure = Rows("SELECT name FROM pragma_table_info('prefs') ORDER BY cid", columns)) {
      return failure;
    }
    if (!columns.empty() && columns != std::vector<std::string>{"key", "value"}) {
      return Failure{true, "foreign table layout"};
    }
    return std::nullopt;
  }

  std::optional<Failure> PrepareAll() {
    if (auto f = Prepare(get, "SELECT value FROM prefs WHERE key = ?1")) return f;
    if (auto f = Prepare(set, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)")) {
      return f;
    }
    if (auto f = Prepare(has, "SELECT 1 FROM prefs WHERE key = ?1")) return f;
    if (auto f = Prepare(erase, "DELETE FROM prefs WHERE key = ?1")) return f;
    if (auto f = Prepare(eraseAll, "DELETE FROM prefs")) return f;
    return std::nullopt;
  }

  // Runs a bound write statement to its end. `what` names the operation in the log.
  bool Write(sqlite3_stmt* s, int bindRc, std::string_view what, std::string_view key) {
    StatementUse use(s);
    int rc = bindRc;
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
      LogError("[Prefs] {} \"{}\" failed: {} ({})", what, key, sqlite3_errmsg(db.get()), rc);
      return false;
    }
    if (kind == Kind::fallback) {
      LogWarningOnce("prefs.fallback", "[Prefs] the store is in memory: settings are not saved");
      return false;
    }
    return true;
  }

  // Looks `key` up; calls `read` with the statement positioned on the row when it exists.
  template <class Read>
  void Find(sqlite3_stmt* s, std::string_view key, Read read) const {
    StatementUse use(s);
    int rc = BindText(s, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      read(s);
    } else if (rc != SQLITE_DONE) {
      LogError("[Prefs] reading \"{}\" failed: {} ({})", key, sqlite3_errmsg(db.get()), rc);
    }
  }

  bool Usable(std::string_view key) const {
    if (get) return true;
    LogError("[Prefs] no store: \"{}\" not accessed", key);
    return false;
  }
};

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PrefStore::PrefStore(PrefStore&&) noexcept = default;
PrefStore& PrefStore::operator=(PrefStore&&) noexcept = default;
PrefStore::~PrefStore() = default;

std::unique_ptr<PrefStore::Impl> PrefStore::MemoryImpl(bool fallback) {
  auto impl =
      std::make_unique<Impl>(fallback ? Impl::Kind::fallback : Impl::Kind::memory, fs::path{});
  if (auto failure = impl->Connect(":memory:")) {
    LogError("[Prefs] cannot create a store in memory: {}", failure->what);
    impl->Disconnect();
  }
  return impl;
}

PrefStore PrefStore::InMemory() {
  return PrefStore(MemoryImpl(false));
}

PrefStore PrefStore::Open(const fs::path& dataDir) {
  const fs::path file = dataDir / kFileName;
  auto fallback = [&](std::string_view why) {
    LogError("[Prefs] cannot use {}: {}; settings of this session will not be saved", file.string(),
             why);
    return PrefStore(MemoryImpl(true));
  };

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return fallback("creating the data folder: " + ec.message());

  auto impl = std::make_unique<Impl>(Impl::Kind::file, file);
  std::optional<Failure> failure = impl->Connect(file.c_str());
  if (failure && failure->fileUnusable) {
    impl->Disconnect();
    std::string moveError;
    const std::optional<fs::path> moved = MoveAside(file, moveError);
    if (!moved) return fallback(failure->what + "; moving it aside failed: " + moveError);
    LogError("[Prefs] {} is not a usable store ({}): moved aside to {}, starting empty",
             file.string(), failure->what, moved->string());
    failure = impl->Connect(file.c_str());
  }
  if (failure) {
    impl->Disconnect();
    return fallback(failure->what);
  }
  return PrefStore(std::move(impl));
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  if (!impl_->Usable(key)) return defaultValue;
  int result = defaultValue;
  impl_->Find(impl_->get.get(), key, [&](sqlite3_stmt* s) {
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return;
    const sqlite3_int64 v = sqlite3_column_int64(s, 0);
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      result = static_cast<int>(v);
    }
  });
  return result;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string result(defaultValue);
  if (!impl_->Usable(key)) return result;
  impl_->Find(impl_->get.get(), key, [&](sqlite3_stmt* s) {
    if (sqlite3_column_type(s, 0) == SQLITE_TEXT) result = ColumnText(s, 0);
  });
  return result;
}

bool PrefStore::HasKey(std::string_view key) const {
  if (!impl_->Usable(key)) return false;
  bool found = false;
  impl_->Find(impl_->has.get(), key, [&](sqlite3_stmt*) { found = true; });
  return found;
}

bool PrefStore::SetInt(std::string_view key, int value) {
  if (!impl_->Usable(key)) return false;
  sqlite3_stmt* s = impl_->set.get();
  int rc = BindText(s, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 2, value);
  return impl_->Write(s, rc, "writing", key);
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
  if (!impl_->Usable(key)) return false;
  sqlite3_stmt* s = impl_->set.get();
  int rc = BindText(s, 1, key);
  if (rc == SQLITE_OK) rc = BindText(s, 2, value);
  return impl_->Write(s, rc, "writing", key);
}

bool PrefStore::DeleteKey(std::string_view key) {
  if (!impl_->Usable(key)) return false;
  sqlite3_stmt* s = impl_->erase.get();
  return impl_->Write(s, BindText(s, 1, key), "deleting", key);
}

bool PrefStore::DeleteAll() {
  if (!impl_->Usable("*")) return false;
  return impl_->Write(impl_->eraseAll.get(), SQLITE_OK, "deleting", "*");
}

bool PrefStore::persistent() const {
  return impl_->kind == Impl::Kind::file;
}
const fs::path& PrefStore::path() const {
  return impl_->path;
}

fs::path DataFolder(const std::optional<fs::path>& dataDirOption) {
  if (dataDirOption && !dataDirOption->empty()) return *dataDirOption;
  if (char* pref = SDL_GetPrefPath("HopRally", "Hop Rally")) {
    fs::path folder(pref);
    SDL_free(pref);
    if (!folder.has_filename()) folder = folder.parent_path();  // SDL ends it with a separator
    return folder;
  }
  LogError("[Prefs] no user data folder ({}): using hoprally-data in the working folder",
           SDL_GetError());
  return fs::path("hoprally-data");
}

namespace {

std::optional<PrefStore>& GlobalStore() {
  static std::optional<PrefStore> store;
  return store;
}

}  // namespace

void PlayerPrefs::Open(const fs::path& dataDir) {
  GlobalStore() = PrefStore::Open(dataDir);
}
void PlayerPrefs::OpenInMemory() {
  GlobalStore() = PrefStore::InMemory();
}
void PlayerPrefs::Close() {
  GlobalStore().reset();
}
bool PlayerPrefs::IsOpen() {
  return GlobalStore().has_value();
}

PrefStore& PlayerPrefs::Store() {
  auto& store = GlobalStore();
  if (!store) {
    LogWarningOnce("prefs.unopened",
                   "[Prefs] used before PlayerPrefs::Open: values are kept in memory only");
    store = PrefStore::InMemory();
  }
  return *store;
}

}  // namespace hop

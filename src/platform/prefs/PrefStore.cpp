#include "platform/prefs/PrefStore.h"

#include <SDL.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "platform/core/Log.h"
#include "platform/prefs/StoreImage.h"

// Journal mode: WAL. A commit is one append to the log; the game's connection runs with
// synchronous=NORMAL, so the append is in the file (a crash of the game keeps it) when the
// statement returns, and the store's thread fsyncs the log right after, which makes it survive
// a power cut too. No frame waits for the disk: the checkpoint and the last good copy are the
// thread's as well, on a connection of its own. In the rollback (DELETE) mode a commit is only
// final once the journal's unlink reaches the disk, which SQLite's synchronous=EXTRA waits
// for; that mode syncs on the calling thread. The price of WAL is the "-wal" and "-shm" files
// beside the store, which a moved-aside store takes with it.
//
// Nothing in SQLite ties a "-wal" file to its database: a log left beside another copy of the
// store would be replayed into it. So the store carries an identity row (identity, epoch,
// base), every log's first commit writes base = the file's epoch, and the store checkpoints
// only itself (TRUNCATE, so a new log starts empty and its first write is known). Before SQLite
// opens the file, the file, its log and the last good copy are read in memory and judged.

namespace hop {
namespace fs = std::filesystem;
using prefs::Reading;
using prefs::Row;
using prefs::Rows;

namespace {

constexpr int kBusyTimeoutMs = 250;  // another process holding the file (a second instance)
constexpr int kThreadBusyTimeoutMs = 5000;  // the store thread waiting for the game's writes
constexpr int kCheckpointFrames = 200;
constexpr int kThreadNice = 19;  // the store thread's priority: the lowest
// The first commit of a log: it was started against the file at epoch E (see above).
constexpr const char* kStampSql = "UPDATE store SET base = epoch, epoch = epoch + 1 WHERE id = 1";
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

// A name beside `base` + `middle` + stamp that nothing holds yet.
fs::path FreeName(const fs::path& base, std::string_view middle) {
  const std::string stamp = LocalStamp();
  fs::path target = WithSuffix(base, std::string(middle) + stamp);
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::exists(WithSuffix(target, "-wal"), ec); ++n) {
    target = WithSuffix(base, fmt::format("{}{}-{}", middle, stamp, n));
  }
  return target;
}

// Renames the store file, and the log files SQLite keeps beside it, to
// "<file>.corrupt-<stamp>[-n]<companion>". Nothing may stay behind: a stale log next to a
// fresh store would be replayed into it.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  const fs::path target = FreeName(file, ".corrupt-");
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) {
    fs::rename(file, target, ec);
    if (ec) {
      error = ec.message();
      return std::nullopt;
    }
  }
  for (const char* companion : kCompanions) {
    const fs::path from = WithSuffix(file, companion);
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, WithSuffix(target, companion), ec);
    if (ec) {
      error = fmt::format("{}: {}", from.string(), ec.message());
      return std::nullopt;
    }
  }
  return target;
}

// The whole of a regular file; nothing when it is missing. `error` is set when it exists but
// cannot be read as a file (a folder, no permission).
std::string ReadWhole(const fs::path& file, bool& exists, std::string& error) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  exists = fs::exists(status);
  if (!exists) return {};
  if (!fs::is_regular_file(fs::status(file, ec))) {
    error = "not a file";
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad() || !in.is_open()) error = "cannot be read";
  return bytes;
}

bool SyncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Writes `bytes` to `file` so that a crash leaves either the old file or the whole new one.
bool WriteAtomically(const fs::path& file, std::string_view bytes, std::string& error) {
  const fs::path temp = WithSuffix(file, "-new");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool written = done == bytes.size() && ::fsync(fd) == 0;
  if (!written) error = std::strerror(errno);
  ::close(fd);
  std::error_code ec;
  if (written) fs::rename(temp, file, ec);
  if (!written || ec) {
    if (ec) error = ec.message();
    fs::remove(temp, ec);
    return false;
  }
  SyncFolder(file.parent_path());
  return true;
}

std::string NewIdentity() {
  std::random_device device;
  std::string id(16, '\0');
  for (char& c : id) c = static_cast<char>(device());
  return id;
}

std::string KeyList(const std::vector<std::string>& keys) {
  std::string list;
  for (const std::string& k : keys) list += (list.empty() ? "\"" : ", \"") + k + "\"";
  return list;
}

// True when the store's log holds nothing: the next commit starts a new one.
bool LogIsEmpty(const fs::path& store) {
  struct stat st{};
  return ::stat(WithSuffix(store, "-wal").c_str(), &st) != 0 || st.st_size == 0;
}

// Copies the log into the file and empties it.
int CheckpointLog(sqlite3* db) {
  return sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// Keeps the last good copy of `db`: SQLite's online backup into memory, then written beside
// the store so that a crash leaves the previous copy or the new one whole. Why it failed, or
// nothing.
std::optional<std::string> CopyToBackup(sqlite3* db, const fs::path& backupFile) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(raw);
    return "out of memory";
  }
  Db copy(raw);
  sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", db, "main");
  int rc = SQLITE_ERROR;
  if (backup) {
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
  }
  if (rc != SQLITE_DONE) return std::string(sqlite3_errmsg(copy.get()));
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(copy.get(), "main", &size, 0);
  if (!bytes) return "out of memory";
  std::string error;
  const bool ok = WriteAtomically(
      backupFile, std::string_view(reinterpret_cast<const char*>(bytes), size), error);
  sqlite3_free(bytes);
  if (!ok) return error;
  return std::nullopt;
}

// The work a file store leaves for right after its calls, so that no frame waits for the
// disk: the log synced (a crash of the game keeps a write already; this makes a power cut keep
// it too), the checkpoint with the first commit of the new log, and the last good copy. It
// runs on a thread of its own with a connection of its own, started with the store. The log is
// not thread-safe, so failures wait here for the store's next call on the game's thread, which
// logs them; failed work is done again with the next work asked for.
//
// A write asks for work and checks for failures without taking the thread's lock: the thread
// runs at the lowest priority, and on a busy core it may wait milliseconds for its turn while
// it holds that lock.
class StoreThread {
 public:
  // The kinds of work, as bits.
  static constexpr unsigned sync = 1, checkpoint = 2, backup = 4;

  explicit StoreThread(fs::path store) : store_(std::move(store)) {
    // Opened now, before more writes: a sync reports the write-back errors of a file since
    // the descriptor was opened.
    logFd_ = ::open(WithSuffix(store_, "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    thread_ = std::thread([this] { Run(); });
    std::lock_guard lock(LiveMutex());
    Live().push_back(this);
  }
  ~StoreThread() {
    Post(kStop);
    if (thread_.joinable()) thread_.join();
    if (logFd_ >= 0) ::close(logFd_);
    std::lock_guard lock(LiveMutex());
    std::erase(Live(), this);
  }
  StoreThread(const StoreThread&) = delete;
  StoreThread& operator=(const StoreThread&) = delete;

  void Ask(unsigned work) { Post(work); }

  // LogIsEmpty through the descriptor held for the syncs, with no walk of the path.
  bool LogEmpty() const {
    struct stat st{};
    if (logFd_ < 0 || ::fstat(logFd_, &st) != 0) return LogIsEmpty(store_);
    return st.st_size == 0;
  }

  // Waits until the work asked for is done; failed work is asked for again first.
  void Wait() {
    std::unique_lock lock(m_);
    if (retry_ != 0) Post(std::exchange(retry_, 0));
    done_.wait(lock, [&] { return (asked_.load() & ~kStop) == 0 && working_ == 0; });
  }

  // While the thread checkpoints it holds the store's write lock: a write of the game waits
  // for it (up to `limit`) rather than failing. False when it is not checkpointing.
  bool WaitCheckpoint(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_);
    if ((working_ & checkpoint) == 0) return false;
    done_.wait_for(lock, limit, [&] { return (working_ & checkpoint) == 0; });
    return true;
  }

  // Failures of `kinds` of work since they were last taken.
  std::vector<std::string> TakeFailures(unsigned kinds) {
    std::vector<std::string> taken;
    if ((failedKinds_.load() & kinds) == 0) return taken;
    std::lock_guard lock(m_);
    std::erase_if(failures_, [&](const auto& f) {
      if ((f.first & kinds) == 0) return false;
      taken.push_back(f.second);
      return true;
    });
    unsigned left = 0;
    for (const auto& f : failures_) left |= f.first;
    failedKinds_.store(left);
    return taken;
  }

  // Opening a store waits for the work of every store open in this process.
  static void WaitForAll() {
    std::lock_guard lock(LiveMutex());
    for (StoreThread* t : Live()) {
      if (t->owner_ == ::getpid()) t->Wait();  // not the threads of a parent before a fork
    }
  }

 private:
  static std::mutex& LiveMutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<StoreThread*>& Live() {
    static std::vector<StoreThread*> live;
    return live;
  }

  static constexpr unsigned kStop = 1u << 31;

  void Post(unsigned bits) {
    asked_.fetch_or(bits);
    asked_.notify_one();
  }

  void Run() {
    // The lowest priority, as a phone gives its background I/O: a wake-up of this thread never
    // takes the core from a frame that is running (at nice 10 it still did, by ~0.2 ms).
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kThreadNice);
    for (bool stop = false; !stop;) {
      asked_.wait(0);
      std::unique_lock lock(m_);
      const unsigned taken = asked_.exchange(0);
      stop = (taken & kStop) != 0;
      if ((taken & ~kStop) == 0) continue;  // the work asked before stopping is done first
      working_ = (taken & ~kStop) | std::exchange(retry_, 0);
      lock.unlock();
      std::vector<std::pair<unsigned, std::string>> failed;
      unsigned retry = 0;
      auto fail = [&](unsigned w, std::string why) {
        retry |= w;
        if (!why.empty()) failed.emplace_back(w, std::move(why));
      };
      if (working_ & sync) {
        if (logFd_ >= 0 && ::fdatasync(logFd_) != 0)
          fail(sync, fmt::format("syncing {}-wal failed: {}", store_.string(), std::strerror(errno)));
      }
      if (working_ & checkpoint) {
        if (auto why = CheckpointAndStamp()) fail(checkpoint, *why);
      }
      if (working_ & backup) {
        if (!Connected()) {
          fail(backup, "the last good copy was not updated: " + connectError_);
        } else if (auto why = CopyToBackup(db_.get(), WithSuffix(store_, ".backup"))) {
          fail(backup, "the last good copy was not updated: " + *why);
        }
      }
      lock.lock();
      working_ = 0;
      retry_ |= retry;
      unsigned failedKinds = failedKinds_.load();
      for (auto& f : failed) {
        failedKinds |= f.first;
        failures_.push_back(std::move(f));
      }
      failedKinds_.store(failedKinds);
      done_.notify_all();
    }
    stamp_.reset();
    db_.reset();
  }

  bool Connected() {
    if (db_) return true;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(store_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
      connectError_ = raw ? sqlite3_errmsg(raw) : "out of memory";
      return false;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kThreadBusyTimeoutMs);
    sqlite3_wal_autocheckpoint(db.get(), 0);  // checkpoints are the store's own
    sqlite3_stmt* stamp = nullptr;
    if (sqlite3_exec(db.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db.get(), kStampSql, -1, &stamp, nullptr) != SQLITE_OK) {
      connectError_ = sqlite3_errmsg(db.get());
      return false;
    }
    stamp_.reset(stamp);
    db_ = std::move(db);
    return true;
  }

  // The checkpoint, then the new log's first commit (its identity stamp), so that the game's
  // next write finds a log already started: the first commit of a log syncs its header even
  // with synchronous=NORMAL. Another instance holding the file is no failure: the checkpoint
  // is tried again later.
  std::optional<std::string> CheckpointAndStamp() {
    if (!Connected()) return "checkpoint: " + connectError_;
    int rc = CheckpointLog(db_.get());
    if ((rc & 0xff) == SQLITE_BUSY) return std::string();
    if (rc != SQLITE_OK) return fmt::format("checkpoint: {} ({})", sqlite3_errmsg(db_.get()), rc);
    rc = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_BUSY) return std::nullopt;  // the game writes, and stamps itself
    if (rc == SQLITE_OK && LogIsEmpty(store_)) {
      rc = sqlite3_step(stamp_.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_.get());
      sqlite3_reset(stamp_.get());
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return std::nullopt;
    std::string why = fmt::format("starting the log: {} ({})", sqlite3_errmsg(db_.get()), rc);
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return why;
  }

  const fs::path store_;
  const pid_t owner_ = ::getpid();
  int logFd_ = -1;
  Db db_;  // the thread's connection, used on the thread only
  Statement stamp_;
  std::string connectError_;

  std::atomic<unsigned> asked_ = 0;        // work asked for and not yet taken, and kStop
  std::atomic<unsigned> failedKinds_ = 0;  // the kinds in failures_
  std::mutex m_;
  std::condition_variable done_;
  unsigned working_ = 0, retry_ = 0;
  std::vector<std::pair<unsigned, std::string>> failures_;
  std::thread thread_;
};

}  // namespace

struct PrefStore::Impl {
  enum class Kind { file, memory, fallback, readonly };

  Kind kind;
  fs::path path;
  Db db;  // declared before the statements, so that it is closed after them
  Statement get, set, has, erase, eraseAll, begin, commit, rollback, stamp;
  std::int64_t seq = 0;
  int walFrames = 0;
  bool wal = false;  // the journal is a write-ahead log, which the store thread syncs
  std::unique_ptr<StoreThread> thread;  // a file store's, from its first write

  Impl(Kind k, fs::path p) : kind(k), path(std::move(p)) {}
  ~Impl() { Close(); }

  // The store thread's work is done first; the last checkpoint and copy are then made here.
  void Close() {
    if (kind == Kind::file && db) {
      if (thread) {
        thread->Wait();
        Report(StoreThread::sync | StoreThread::checkpoint | StoreThread::backup);
        thread.reset();
      }
      Checkpoint();
      Backup();
    }
    Disconnect();
  }

  void Disconnect() {
    thread.reset();
    for (Statement* s : {&get, &set, &has, &erase, &eraseAll, &begin, &commit, &rollback, &stamp})
      s->reset();
    db.reset();
  }

  StoreThread& Thread() {
    if (!thread) thread = std::make_unique<StoreThread>(path);
    return *thread;
  }

  // Logs what the store thread could not do since the last report; true when there was any.
  bool Report(unsigned kinds) {
    if (!thread) return false;
    const std::vector<std::string> failures = thread->TakeFailures(kinds);
    for (const std::string& why : failures) LogError("[Prefs] {}", why);
    return !failures.empty();
  }

  fs::path BackupPath() const { return WithSuffix(path, ".backup"); }

  // Opens `location` and readies the tables and statements. `identity` marks a new store.
  std::optional<Failure> Connect(const char* location, const std::string& identity) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(location, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
      if (!db) return Failure{false, "out of memory"};
      return SqliteFailure(db.get(), rc, "open");
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (kind == Kind::file) {
      sqlite3_busy_handler(db.get(), &Impl::Busy, this);
      if (auto failure = SetJournal()) return failure;
      // Checkpoints are the store's own (see the top of the file).
      sqlite3_wal_hook(
          db.get(),
          [](void* self, sqlite3*, const char*, int frames) {
            static_cast<Impl*>(self)->walFrames = frames;
            return SQLITE_OK;
          },
          this);
    }
    // Deleted rows are overwritten, so that a salvage never brings them back.
    if (auto failure = Exec("PRAGMA secure_delete=ON")) return failure;
    if (auto failure = Migrate(identity)) return failure;
    if (auto failure = PrepareAll()) return failure;
    if (auto failure = MaxSeq()) return failure;
    return std::nullopt;
  }

  // Another connection holds the write lock. The store thread's checkpoint is waited for, so
  // that a write never fails for it; anyone else (a second instance) for kBusyTimeoutMs.
  static int Busy(void* self, int count) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->thread && impl->thread->WaitCheckpoint(std::chrono::seconds(2))) return 1;
    if (count >= kBusyTimeoutMs) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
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

  std::optional<Failure> SetJournal() {
    // An empty file switches to WAL by writing its first page through a rollback journal,
    // with four syncs. It holds nothing yet, so that write need not wait for the disk: lost to
    // a power cut, the next start finds the store empty or unusable and makes it again. The
    // checkpoint that ends opening syncs the file.
    std::error_code sizeError;
    if (fs::file_size(path, sizeError) == 0 && !sizeError) {
      if (auto failure = Exec("PRAGMA synchronous=OFF")) return failure;
    }
    std::vector<std::string> rows;
    if (auto failure = Rows("PRAGMA journal_mode=WAL", rows)) return failure;
    if (!rows.empty() && rows[0] == "wal") {
      wal = true;
      return Exec("PRAGMA synchronous=NORMAL");
    }
    // Without WAL (a file system with no shared memory) a commit needs the journal's unlink
    // synced as well to be durable.
    LogWarning("[Prefs] {}: journal mode WAL unavailable ({}), using rollback journal",
               path.string(), rows.empty() ? "?" : rows[0]);
    return Exec("PRAGMA synchronous=EXTRA");
  }

  // Brings a new or older store to the current layout in one transaction: rows carry their
  // write sequence and checksum, the file its identity.
  std::optional<Failure> Migrate(const std::string& identity) {
    std::vector<std::string> columns, tables;
    if (auto f = Rows("SELECT name FROM pragma_table_info('prefs') ORDER BY cid", columns)) return f;
    if (auto f = Rows("SELECT name FROM sqlite_schema WHERE name = 'store'", tables)) return f;
    const bool current = columns == std::vector<std::string>{"key", "value", "seq", "sum"};
    if (!columns.empty() && !current && columns != std::vector<std::string>{"key", "value"})
      return Failure{true, "foreign table layout"};
    if (current && !tables.empty()) return std::nullopt;

    if (auto f = Exec("BEGIN IMMEDIATE")) return f;
    auto run = [&]() -> std::optional<Failure> {
      if (columns.empty()) {
        if (auto f = Exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value, seq INTEGER, "
                          "sum INTEGER) WITHOUT ROWID")) {
          return f;
        }
      } else if (!current) {
        if (auto f = Exec("ALTER TABLE prefs ADD COLUMN seq INTEGER")) return f;
        if (auto f = Exec("ALTER TABLE prefs ADD COLUMN sum INTEGER")) return f;
        if (auto f = Resum()) return f;
      }
      if (tables.empty()) {
        if (auto f = Exec("CREATE TABLE store (id INTEGER PRIMARY KEY CHECK (id = 1), identity "
                          "BLOB NOT NULL, epoch INTEGER NOT NULL, base INTEGER NOT NULL, opened "
                          "INTEGER NOT NULL DEFAULT 0)")) {
          return f;
        }
        Statement s;
        if (auto f = Prepare(s, "INSERT INTO store (id, identity, epoch, base) VALUES (1, ?1, 1, 0)"))
          return f;
        sqlite3_bind_blob(s.get(), 1, identity.data(), static_cast<int>(identity.size()),
                          SQLITE_TRANSIENT);
        if (int rc = sqlite3_step(s.get()); rc != SQLITE_DONE) return SqliteFailure(db.get(), rc, "identity");
      }
      return Exec(fmt::format("PRAGMA application_id={}", prefs::kApplicationId).c_str());
    };
    if (auto f = run()) {
      Exec("ROLLBACK");
      return f;
    }
    return Exec("COMMIT");
  }

  // Gives the rows of an older store their sequence and checksum.
  std::optional<Failure> Resum() {
    Statement read, write;
    if (auto f = Prepare(read, "SELECT key, value FROM prefs")) return f;
    if (auto f = Prepare(write, "UPDATE prefs SET seq = ?2, sum = ?3 WHERE key = ?1")) return f;
    std::vector<Row> rows;
    while (sqlite3_step(read.get()) == SQLITE_ROW) {
      Row row;
      row.key = ColumnText(read.get(), 0);
      row.isInt = sqlite3_column_type(read.get(), 1) == SQLITE_INTEGER;
      if (row.isInt) {
        row.i = sqlite3_column_int64(read.get(), 1);
      } else {
        row.s = ColumnText(read.get(), 1);
      }
      rows.push_back(std::move(row));
    }
    for (Row& row : rows) {
      row.seq = ++seq;
      StatementUse use(write.get());
      BindText(write.get(), 1, row.key);
      sqlite3_bind_int64(write.get(), 2, row.seq);
      sqlite3_bind_int64(write.get(), 3, prefs::RowSum(row));
      if (int rc = sqlite3_step(write.get()); rc != SQLITE_DONE) return SqliteFailure(db.get(), rc, "checksums");
    }
    return std::nullopt;
  }

  std::optional<Failure> MaxSeq() {
    std::vector<std::string> rows;
    if (auto f = Rows("SELECT COALESCE(MAX(seq), 0) FROM prefs", rows)) return f;
    seq = std::max<std::int64_t>(seq, rows.empty() ? 0 : std::stoll(rows[0]));
    return std::nullopt;
  }

  std::optional<Failure> PrepareAll() {
    if (auto f = Prepare(get, "SELECT value FROM prefs WHERE key = ?1")) return f;
    if (auto f = Prepare(set, "INSERT OR REPLACE INTO prefs (key, value, seq, sum) "
                              "VALUES (?1, ?2, ?3, ?4)")) {
      return f;
    }
    if (auto f = Prepare(has, "SELECT 1 FROM prefs WHERE key = ?1")) return f;
    if (auto f = Prepare(erase, "DELETE FROM prefs WHERE key = ?1")) return f;
    if (auto f = Prepare(eraseAll, "DELETE FROM prefs")) return f;
    if (auto f = Prepare(begin, "BEGIN IMMEDIATE")) return f;
    if (auto f = Prepare(commit, "COMMIT")) return f;
    if (auto f = Prepare(rollback, "ROLLBACK")) return f;
    if (auto f = Prepare(stamp, kStampSql)) return f;
    return std::nullopt;
  }

  int Step(sqlite3_stmt* s) {
    StatementUse use(s);
    return sqlite3_step(s);
  }

  // Runs `change` in a transaction, with the identity stamp when it starts a new log.
  // Returns SQLITE_DONE or the failing code.
  template <class Change>
  int Transaction(Change change) {
    if (kind != Kind::file) return change();
    int rc = Step(begin.get());
    if (rc != SQLITE_DONE) return rc;
    if (thread ? thread->LogEmpty() : LogIsEmpty(path)) rc = Step(stamp.get());
    if (rc == SQLITE_DONE) rc = change();
    if (rc == SQLITE_DONE) rc = Step(commit.get());
    if (rc != SQLITE_DONE) {
      const std::string message = sqlite3_errmsg(db.get());
      Step(rollback.get());
      lastError = message;
      return rc;
    }
    unsigned work = wal ? StoreThread::sync : 0;
    if (walFrames >= kCheckpointFrames) work |= StoreThread::checkpoint;
    if (work != 0) Thread().Ask(work);
    return rc;
  }
  std::string lastError;

  // Runs a bound write statement to its end. `what` names the operation in the log.
  bool Write(sqlite3_stmt* s, int bindRc, std::string_view what, std::string_view key) {
    StatementUse use(s);
    lastError.clear();
    int rc = bindRc;
    if (rc == SQLITE_OK) rc = Transaction([&] { return sqlite3_step(s); });
    if (rc != SQLITE_DONE) {
      LogError("[Prefs] {} \"{}\" failed: {} ({})", what, key,
               lastError.empty() ? sqlite3_errmsg(db.get()) : lastError, rc);
      return false;
    }
    if (kind == Kind::fallback) {
      LogWarningOnce("prefs.fallback", "[Prefs] the store is in memory: settings are not saved");
      return false;
    }
    // An earlier write that did not reach the disk: this one may not either.
    if (Report(StoreThread::sync)) return false;
    return kind != Kind::readonly;
  }

  // Binds a row to the write statement, with the next write sequence and its checksum.
  int BindRow(Row& row) {
    row.seq = ++seq;
    sqlite3_stmt* s = set.get();
    int rc = BindText(s, 1, row.key);
    if (rc == SQLITE_OK) rc = row.isInt ? sqlite3_bind_int64(s, 2, row.i) : BindText(s, 2, row.s);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 3, row.seq);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 4, prefs::RowSum(row));
    return rc;
  }

  // Replaces every row by `rows` as they were (keeping their write sequence), for a store
  // rebuilt from what was saved.
  std::optional<Failure> Restore(const prefs::Rows& rows) {
    std::int64_t top = seq;
    for (const auto& [key, row] : rows) top = std::max(top, row.seq);
    const int rc = Transaction([&] {
      int r = Step(eraseAll.get());
      for (auto it = rows.begin(); r == SQLITE_DONE && it != rows.end(); ++it) {
        const Row& row = it->second;
        sqlite3_stmt* s = set.get();
        StatementUse use(s);
        r = BindText(s, 1, row.key);
        if (r == SQLITE_OK) r = row.isInt ? sqlite3_bind_int64(s, 2, row.i) : BindText(s, 2, row.s);
        if (r == SQLITE_OK) r = sqlite3_bind_int64(s, 3, row.seq);
        if (r == SQLITE_OK) r = sqlite3_bind_int64(s, 4, prefs::RowSum(row));
        if (r == SQLITE_OK) r = sqlite3_step(s);
      }
      return r;
    });
    seq = top;
    if (rc != SQLITE_DONE) return SqliteFailure(db.get(), rc, "restoring");
    return std::nullopt;
  }

  // A real write, to find out at start whether the store can keep anything.
  std::optional<std::string> ProbeWrite() {
    Statement probe;
    if (auto f = Prepare(probe, "UPDATE store SET opened = opened + 1 WHERE id = 1")) return f->what;
    const int rc = Transaction([&] { return sqlite3_step(probe.get()); });
    // Another instance writing just now says nothing about the disk.
    if (rc != SQLITE_DONE && (rc & 0xff) != SQLITE_BUSY) {
      return lastError.empty() ? std::string(sqlite3_errmsg(db.get())) : lastError;
    }
    return std::nullopt;
  }

  // The checkpoint and the last good copy on the calling thread, for opening and closing.
  void Checkpoint() {
    if (kind != Kind::file || !db) return;
    if (CheckpointLog(db.get()) == SQLITE_OK) walFrames = 0;
  }

  bool Backup() {
    if (kind != Kind::file || !db) return false;
    if (auto why = CopyToBackup(db.get(), BackupPath())) {
      LogWarning("[Prefs] the last good copy was not updated: {}", *why);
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
  if (auto failure = impl->Connect(":memory:", NewIdentity())) {
    LogError("[Prefs] cannot create a store in memory: {}", failure->what);
    impl->Disconnect();
  }
  return impl;
}

PrefStore PrefStore::InMemory() {
  return PrefStore(MemoryImpl(false));
}

namespace {

// What was found beside the data folder before anything is opened.
struct Survey {
  Reading store;          // the store as SQLite would see it (with its log when that is its own)
  bool storeExists = false;
  std::string storeError;  // the store path holds no readable file
  std::optional<std::string> foreignLog;  // why the "-wal" beside it is not its own
  Reading backup;
  bool backupExists = false;
};

Survey Look(const fs::path& file, const fs::path& backupFile) {
  Survey s;
  std::string bytes = ReadWhole(file, s.storeExists, s.storeError);
  bool walExists = false;
  std::string walError;
  const std::string wal = ReadWhole(WithSuffix(file, "-wal"), walExists, walError);
  if (!s.storeError.empty()) {
    s.store.problem = s.storeError;
  } else {
    s.store = prefs::Read(bytes);
    const prefs::WalLog log = prefs::ParseWal(wal);
    if (log.committed > 0) {
      if (s.store.usable()) {
        const Reading applied = prefs::Read(prefs::Apply(bytes, log));
        s.foreignLog = prefs::WalMismatch(s.store, log, applied);
        if (!s.foreignLog) s.store = applied;
      } else {
        // A damaged file with a log: the log's pages may hold the newest rows.
        for (size_t k = 0; k < log.pageImages.size(); ++k)
          prefs::SalvagePage(log.pageImages[k], log.pageNumbers[k], s.store.rows);
      }
    }
  }
  std::string backupError;
  s.backup = prefs::Read(ReadWhole(backupFile, s.backupExists, backupError));
  if (!backupError.empty()) s.backup.problem = backupError;
  return s;
}

}  // namespace

PrefStore PrefStore::Open(const fs::path& dataDir) {
  StoreThread::WaitForAll();  // a store of the same folder may still be writing its copy
  const fs::path file = dataDir / kFileName;
  auto fallback = [&](std::string_view why) {
    LogError("[Prefs] cannot use {}: {}; settings of this session will not be saved", file.string(),
             why);
    return PrefStore(MemoryImpl(true));
  };
  // The player's progress as found, in memory, when the store cannot be written.
  auto readOnly = [&](const Rows& rows, std::string_view why) {
    struct statvfs disk{};
    const bool full = ::statvfs(dataDir.c_str(), &disk) == 0 &&
                      static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < 64 * 1024;
    LogError("[Prefs] {} cannot be written ({}{}): the progress saved so far is shown, but new "
             "progress will not be kept",
             file.string(), why, full ? "; the disk is full" : "");
    auto impl = std::make_unique<Impl>(Impl::Kind::readonly, file);
    if (auto failure = impl->Connect(":memory:", NewIdentity())) {
      impl->Disconnect();
      return fallback(failure->what);
    }
    impl->Restore(rows);
    return PrefStore(std::move(impl));
  };

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return fallback("creating the data folder: " + ec.message());

  auto impl = std::make_unique<Impl>(Impl::Kind::file, file);
  Survey found = Look(file, impl->BackupPath());
  const Reading& backup = found.backup;
  const bool backupGood = found.backupExists && backup.usable() && !backup.empty;
  Rows start = found.store.rows;   // what the game starts from
  std::optional<Rows> restore;     // rows to write into a store started anew
  std::string identity = found.store.identity ? found.store.identity->id
                         : backup.identity    ? backup.identity->id
                                              : NewIdentity();

  // A log of another database is kept aside before SQLite can replay it.
  if (found.foreignLog) {
    const fs::path wal = WithSuffix(file, "-wal");
    const fs::path aside = FreeName(wal, ".foreign-");
    fs::rename(wal, aside, ec);
    if (ec) return readOnly(start, "its -wal belongs to another database and cannot be moved");
    fs::remove(WithSuffix(file, "-shm"), ec);
    LogError("[Prefs] {} belongs to another database ({}): kept aside as {}, not applied",
             wal.string(), *found.foreignLog, aside.string());
  }

  if (!found.store.usable()) {
    // Start from the best of what the damaged file still holds and the last good copy.
    Rows merged = backupGood ? backup.rows : Rows{};
    prefs::MergeNewer(merged, found.store.rows);
    size_t salvaged = 0;
    for (const auto& [key, row] : found.store.rows) {
      auto it = merged.find(key);
      if (it != merged.end() && it->second.seq == row.seq) ++salvaged;
    }
    std::string moveError;
    const std::optional<fs::path> moved = MoveAside(file, moveError);
    if (!moved) return readOnly(merged, found.store.problem + "; moving it aside failed: " + moveError);
    LogError("[Prefs] {} is not a usable store ({}): moved aside to {}, starting from {}",
             file.string(), found.store.problem, moved->string(),
             merged.empty() ? std::string("an empty store")
                            : fmt::format("{} keys salvaged from it and {} from the last good copy",
                                          salvaged, merged.size() - salvaged));
    start = merged;
    restore = std::move(merged);
  } else if (!found.store.bad.empty()) {
    // Records damaged where SQLite's checks do not look: each comes from the last good copy.
    std::vector<std::string> recovered, lost;
    Rows repaired = found.store.rows;
    for (const std::string& key : found.store.bad) {
      auto it = backupGood ? backup.rows.find(key) : backup.rows.end();
      if (backupGood && it != backup.rows.end()) {
        repaired[key] = it->second;
        recovered.push_back(key);
      } else {
        lost.push_back(key);
      }
    }
    // A damaged key may have lost its name too: keys only the copy has come back as well.
    if (backupGood) {
      for (const auto& [key, row] : backup.rows) {
        if (!repaired.contains(key)) {
          repaired.emplace(key, row);
          recovered.push_back(key);
        }
      }
    }
    LogError("[Prefs] {}: damaged entries {}; taken from the last good copy: {}{}", file.string(),
             KeyList(found.store.bad), recovered.empty() ? "none" : KeyList(recovered),
             lost.empty() ? "" : "; dropped: " + KeyList(lost));
    start = repaired;
    restore = std::move(repaired);
  } else if ((!found.storeExists || found.store.empty) && backupGood) {
    LogError("[Prefs] {} is missing or empty: {} keys restored from the last good copy {}", file.string(),
             backup.rows.size(), impl->BackupPath().string());
    start = backup.rows;
    restore = backup.rows;
  }

  if (auto failure = impl->Connect(file.c_str(), identity)) {
    impl->Disconnect();
    if (failure->fileUnusable && !restore) {
      // Found bad only by SQLite itself: move it aside as before.
      std::string moveError;
      const std::optional<fs::path> moved = MoveAside(file, moveError);
      if (!moved) return readOnly(start, failure->what + "; moving it aside failed: " + moveError);
      LogError("[Prefs] {} is not a usable store ({}): moved aside to {}, starting from {}",
               file.string(), failure->what, moved->string(),
               backupGood ? "the last good copy" : "an empty store");
      restore = backupGood ? backup.rows : Rows{};
      start = *restore;
      failure = impl->Connect(file.c_str(), identity);
    }
    if (failure) {
      impl->Disconnect();
      return readOnly(start, failure->what);
    }
  }
  if (restore) {
    if (impl->Restore(*restore)) {
      const std::string why = sqlite3_errmsg(impl->db.get());
      impl->Disconnect();
      return readOnly(start, why);
    }
  }
  impl->Checkpoint();
  if (auto why = impl->ProbeWrite()) {
    impl->Disconnect();
    return readOnly(start, *why);
  }
  if (restore || !backupGood) impl->Backup();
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
  Row row;
  row.key = std::string(key);
  row.isInt = true;
  row.i = value;
  return impl_->Write(impl_->set.get(), impl_->BindRow(row), "writing", key);
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
  if (!impl_->Usable(key)) return false;
  Row row;
  row.key = std::string(key);
  row.s = std::string(value);
  return impl_->Write(impl_->set.get(), impl_->BindRow(row), "writing", key);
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

bool PrefStore::MapCompleted() {
  if (impl_->kind != Impl::Kind::file || !impl_->db) return false;
  const bool failedBefore =
      impl_->Report(StoreThread::sync | StoreThread::checkpoint | StoreThread::backup);
  impl_->Thread().Ask(StoreThread::checkpoint | StoreThread::backup);
  return !failedBefore;
}

bool PrefStore::Flush() {
  if (!impl_->thread) return true;
  impl_->thread->Wait();
  return !impl_->Report(StoreThread::sync | StoreThread::checkpoint | StoreThread::backup);
}

bool PrefStore::persistent() const {
  return impl_->kind == Impl::Kind::file;
}
bool PrefStore::writable() const {
  return impl_->kind == Impl::Kind::file || impl_->kind == Impl::Kind::memory;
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
bool PlayerPrefs::Flush() {
  return !GlobalStore() || GlobalStore()->Flush();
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

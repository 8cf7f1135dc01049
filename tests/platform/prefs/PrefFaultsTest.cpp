// The store under faults it cannot prevent: damaged files, a log of another database,
// damage SQLite's checks do not see, a folder that cannot be written, a full disk.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <set>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefTestSupport.h"

namespace hop {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace testing_prefs;

// SQLite names the log by adding "-wal" to the whole file name, so the suffix is appended and no
// extension is replaced.
fs::path WalOf(const fs::path& file) {
  return file.string() + "-wal";
}
// The copy the store restores from. Cases delete it when they want the salvage path instead, so
// the suffix has to match the one the store uses.
fs::path BackupOf(const fs::path& file) {
  return file.string() + ".backup";
}

// Depends on the index alone, so a test can work out what a surviving key must hold: key0 is 200
// times 'a', key27 is 200 times 'b'. The length makes 300 keys spread over many pages.
std::string KeyValue(int i) {
  return std::string(200, static_cast<char>('a' + i % 26));
}

// The store closes on return, and the cases that expect a copy rely on one existing after that. A
// failed ASSERT leaves only this helper, so callers have to look at HasFatalFailure themselves.
void WriteStore(const fs::path& dir, int keys) {
  PrefStore store = PrefStore::Open(dir);
  for (int i = 0; i < keys; ++i) ASSERT_TRUE(store.SetString("key" + std::to_string(i), KeyValue(i)));
}

// Runs `session` on the store of `dir` in a child that then dies without closing anything,
// leaving the files as a killed game leaves them.
void KilledSession(const fs::path& dir, const std::function<void(PrefStore&)>& session) {
  // The child works on its own copy of memory: whatever `session` changes in captured variables is
  // lost to the parent, which sees only the files and the exit status.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrefStore* store = new PrefStore(PrefStore::Open(dir));
    session(*store);
    // _exit runs no destructors or exit handlers and flushes no stdio buffers, so the store stays
    // unclosed and output buffered by the parent is not printed twice.
    _exit(0);
  }
  int status = 0;
  // Waiting also makes sure the child's file locks are gone before the parent touches the files. A
  // child ended by a signal fails the WIFEXITED test below.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A perfectly valid SQLite file with a table of the expected name but other columns, so neither
// the header nor the table name gives it away.
void WriteForeignDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TABLE prefs (id INTEGER, name TEXT)", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
}

// Gives the first row of the check, which is "ok" for a sound file. A failure to open, prepare or
// step leaves the initial "cannot read", which no caller can mistake for "ok".
std::string QuickCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string result = "cannot read";
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    // The text belongs to the statement, so it is copied into the string before sqlite3_finalize
    // releases it.
    result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return result;
}

// ---- A file that is no usable store is moved aside; the game starts from what survives ----

struct Corruption {
  const char* name;
  // A plain function pointer, so the lambdas in the table can capture nothing and get all they
  // need from the folder.
  void (*make)(const TempDir&);
  // Both bounds are inclusive. Equal bounds demand an exact count, while 50 and 299 demand that a
  // good part survives and at least one key is lost.
  int minKeys, maxKeys;  // of key0..keyN, how many come back (from the copy or salvaged)
};
// googletest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const Corruption& c, std::ostream* os) {
  *os << c.name;
}

const Corruption kCorruptions[] = {
    {"GarbageBytes",
     [](const TempDir& d) {
       // The fixed seed gives the same junk on every run, so a failure can be repeated.
       std::mt19937 bytes(7);
       std::string junk(4096, '\0');
       for (char& c : junk) c = static_cast<char>(bytes());
       WriteBytes(d.File(), junk);
     },
     0, 0},
    {"TruncatedHeaderComesBackFromTheCopy",
     [](const TempDir& d) {
       WriteStore(d.path(), 3);
       // An SQLite header is 100 bytes long, so 60 bytes do not even hold a complete one.
       WriteBytes(d.File(), ReadBytes(d.File()).substr(0, 60));
     },
     3, 3},
    {"TruncatedBodyComesBackFromTheCopy",
     [](const TempDir& d) {
       WriteStore(d.path(), 300);
       const std::string whole = ReadBytes(d.File());
       // Shows that the data really is in the main file and spans several pages: a third of more
       // than 16384 bytes still leaves over 5 KB of real content in front of the cut.
       ASSERT_GT(whole.size(), 16384u);
       WriteBytes(d.File(), whole.substr(0, whole.size() / 3));
     },
     300, 300},
    {"TruncatedBodyWithoutCopyIsSalvaged",
     [](const TempDir& d) {
       WriteStore(d.path(), 300);
       // Without the copy, keys can come only from what is left of the file itself.
       fs::remove(BackupOf(d.File()));
       const std::string whole = ReadBytes(d.File());
       WriteBytes(d.File(), whole.substr(0, whole.size() / 3));
     },
     50, 299},
    {"HeaderOverwrittenWithoutCopyIsSalvaged",
     [](const TempDir& d) {
       WriteStore(d.path(), 40);
       fs::remove(BackupOf(d.File()));
       std::string whole = ReadBytes(d.File());
       // Overwrites exactly the 100-byte SQLite header. The pages' own contents stay as they were,
       // which is why all 40 keys are expected back.
       whole.replace(0, 100, std::string(100, '\x5a'));
       WriteBytes(d.File(), whole);
     },
     40, 40},
    {"PngFile",
     [](const TempDir& d) {
       // The `s` suffix makes a std::string of the full literal. As a plain C string it would end
       // at the first zero byte.
       WriteBytes(d.File(), "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0"s);
     },
     0, 0},
    {"TextFile", [](const TempDir& d) { WriteBytes(d.File(), "{\"Estrelas\": 5}\n"); }, 0, 0},
    {"ForeignTableLayout", [](const TempDir& d) { WriteForeignDatabase(d.File()); }, 0, 0},
    {"GarbageWithStaleLog",
     [](const TempDir& d) {
       WriteBytes(d.File(), std::string(8192, '\x5a'));
       WriteBytes(WalOf(d.File()), std::string(1000, '\x17'));
     },
     0, 0},
    {"FolderInItsPlace",
     [](const TempDir& d) {
       WriteStore(d.path(), 5);
       fs::remove(d.File());
       // A folder with something in it cannot be replaced by a file or removed with a plain
       // remove; it has to be renamed whole. The five keys then come from the copy.
       fs::create_directory(d.File());
       WriteBytes(d.File() / "inside", "kept");
     },
     5, 5},
};

class CorruptStore : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptStore, IsMovedAsideAndTheGameStartsFromWhatSurvives) {
  TempDir dir;
  GetParam().make(dir);
  // An ASSERT that fails inside `make` returns only from that lambda, so the test has to stop here
  // itself.
  ASSERT_FALSE(HasFatalFailure());
  // Noted before the open, because afterwards the path belongs to the new store.
  const bool folder = fs::is_directory(dir.File());
  const std::string original = folder ? "" : ReadBytes(dir.File());

  LogCapture log;
  // The two stamps bracket the open. They are compared as strings below, which needs a fixed-width
  // format with the largest unit first.
  const std::string before = NowStamp();
  // Held in an optional so that reset() can close the store in the middle of the test.
  std::optional<PrefStore> store = PrefStore::Open(dir.path());
  const std::string after = NowStamp();

  const std::vector<fs::path> moved = MovedAside(dir.path());
  ASSERT_EQ(moved.size(), 1u);
  // Takes the 15 characters after the prefix and ignores whatever follows them in the name.
  const std::string stamp =
      moved[0].filename().string().substr(strlen("prefs.sqlite.corrupt-"), 15);
  EXPECT_LE(before, stamp);
  EXPECT_GE(after, stamp);
  if (folder) {
    EXPECT_EQ(ReadBytes(moved[0] / "inside"), "kept");
  } else {
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both binary contents on a failure.
    EXPECT_TRUE(ReadBytes(moved[0]) == original) << "the bad file is kept as it was";
  }
  EXPECT_TRUE(log.Contains("moved aside to " + moved[0].string()));

  ASSERT_TRUE(store->persistent());
  ASSERT_TRUE(store->writable());
  int back = 0;
  // Runs to 300, the largest number of keys a case writes. A missing key only lowers the count,
  // but one that returns with a wrong value fails outright.
  for (int i = 0; i < 300; ++i) {
    const std::string key = "key" + std::to_string(i);
    if (!store->HasKey(key)) continue;
    ++back;
    EXPECT_EQ(store->GetString(key), KeyValue(i)) << key << ": a key that comes back is right";
  }
  EXPECT_GE(back, GetParam().minKeys);
  EXPECT_LE(back, GetParam().maxKeys);
  EXPECT_TRUE(store->SetInt("Estrelas", 9));
  // Closed explicitly first: assigning alone would run the second Open while the old store was
  // still open.
  store.reset();
  store = PrefStore::Open(dir.path());
  EXPECT_EQ(store->GetInt("Estrelas", 0), 9);
  EXPECT_EQ(MovedAside(dir.path()).size(), 1u) << "the new store is not moved again";
}

// The name becomes the last part of the test's name, so each case needs a unique one made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, CorruptStore, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterized suite is registered as "Files/CorruptStore", so this plain TEST can share the
// name without a clash of fixtures.
TEST(CorruptStore, EveryBadCopyIsKeptWhenItHappensTwiceInASecond) {
  TempDir dir;
  WriteBytes(dir.File(), "first bad file");
  { PrefStore store = PrefStore::Open(dir.path()); }
  WriteBytes(dir.File(), "second bad file");
  { PrefStore store = PrefStore::Open(dir.path()); }

  // A set, because directory order is not fixed. If the second move had replaced the first file,
  // one of the two strings would be missing.
  std::set<std::string> contents;
  for (const fs::path& p : MovedAside(dir.path())) contents.insert(ReadBytes(p));
  EXPECT_EQ(contents, (std::set<std::string>{"first bad file", "second bad file"}));
}

// SQLite takes a zero-length file for a new database, and there is nothing in it to keep, so
// nothing is moved aside.
TEST(CorruptStore, EmptyFileWithoutCopyIsAFreshStoreNotACorruptOne) {
  TempDir dir;
  WriteBytes(dir.File(), "");
  PrefStore store = PrefStore::Open(dir.path());
  EXPECT_TRUE(store.persistent());
  EXPECT_TRUE(store.SetInt("Estrelas", 1));
  EXPECT_TRUE(MovedAside(dir.path()).empty());
}

// A damaged store whose newest writes were still in its log: they beat the older copy.
TEST(CorruptStore, NewerSalvagedKeysBeatTheCopy) {
  TempDir dir;
  KilledSession(dir.path(), [](PrefStore& s) {
    s.SetInt("Estrelas", 10);
    s.SetString("MAPAS", "510000");
    s.MapCompleted();
    s.Flush();  // the copy holds 10
    s.SetInt("Estrelas", 11);
  });
  std::string whole = ReadBytes(dir.File());
  // Only the main file loses its header; the log stays beside it. A result of 10 would mean the
  // copy won over the newer 11.
  whole.replace(0, 100, std::string(100, '\x33'));
  WriteBytes(dir.File(), whole);

  LogCapture log;
  PrefStore store = PrefStore::Open(dir.path());
  EXPECT_EQ(store.GetInt("Estrelas", 0), 11);
  EXPECT_EQ(store.GetString("MAPAS"), "510000");
  EXPECT_TRUE(log.Contains("salvaged from it")) << "the log says where progress came from";
}

TEST(MissingStore, ComesBackFromTheLastGoodCopy) {
  TempDir dir;
  {
    PrefStore store = PrefStore::Open(dir.path());
    store.SetInt("Estrelas", 21);
  }
  // The block above has closed the store without any MapCompleted, so this also relies on a copy
  // being there after a plain close.
  fs::remove(dir.File());
  LogCapture log;
  PrefStore store = PrefStore::Open(dir.path());
  EXPECT_EQ(store.GetInt("Estrelas", 0), 21);
  EXPECT_TRUE(log.Contains("restored from the last good copy"));
}

TEST(LastGoodCopy, IsTakenWhenAMapIsCompleted) {
  TempDir dir, other;
  PrefStore store = PrefStore::Open(dir.path());
  store.SetInt("Estrelas", 3);
  ASSERT_TRUE(store.MapCompleted());
  // Flush comes before the next write so that the copy is finished while the balance is still 3.
  ASSERT_TRUE(store.Flush());
  store.SetInt("Estrelas", 4);
  // Placed under the backup name in an empty folder, the copy is read through an ordinary Open.
  // The first store is still open, so a later copy made on closing cannot blur the result.
  fs::copy_file(BackupOf(dir.File()), BackupOf(other.File()));
  EXPECT_EQ(PrefStore::Open(other.path()).GetInt("Estrelas", 0), 3);
}

// ---- A "-wal" log is replayed only into the store it was written to ----

struct LogCase {
  const char* name;
  // Leaves in `d` a store holding Estrelas = 5 and beside it a log; returns the log's bytes.
  std::string (*make)(const TempDir& d);
  int expected;  // Estrelas after the open
  // True if the log must be set aside and reported; false if it must be replayed without a word.
  bool foreign;
};
void PrintTo(const LogCase& c, std::ostream* os) {
  *os << c.name;
}

const LogCase kLogs[] = {
    {"OwnLogOfAKilledRun",
     [](const TempDir& d) {
       KilledSession(d.path(), [](PrefStore& s) {
         s.SetInt("Estrelas", 5);
         s.MapCompleted();
         s.Flush();  // a log started after the checkpoint
         s.SetInt("Estrelas", 8);
       });
       return ReadBytes(WalOf(d.File()));
     },
     8, false},
    {"AnotherPlayersLog",
     [](const TempDir& d) {
       { PrefStore::Open(d.path()).SetInt("Estrelas", 5); }
       TempDir other;
       KilledSession(other.path(), [](PrefStore& s) { s.SetInt("Estrelas", 999); });
       // Both players use the same table layout, so the contents alone look plausible: replaying
       // this log would turn 5 into 999.
       fs::copy_file(WalOf(other.File()), WalOf(d.File()));
       return ReadBytes(WalOf(d.File()));
     },
     5, true},
    {"OlderCopyBesideANewerLog",
     [](const TempDir& d) {
       { PrefStore::Open(d.path()).SetInt("Estrelas", 5); }
       // Read while no store is open. The next session moves the file on to 6 and the killed one
       // logs 7, so the log no longer fits these bytes.
       const std::string older = ReadBytes(d.File());
       { PrefStore::Open(d.path()).SetInt("Estrelas", 6); }
       KilledSession(d.path(), [](PrefStore& s) { s.SetInt("Estrelas", 7); });
       WriteBytes(d.File(), older);  // the player puts back a copy of an older store
       // The "-shm" file is only SQLite's index into the log and is rebuilt from it, so the case
       // does not depend on a leftover one.
       fs::remove(d.File().string() + "-shm");
       return ReadBytes(WalOf(d.File()));
     },
     5, true},
    {"LogOfAnotherDatabase",
     [](const TempDir& d) {
       { PrefStore::Open(d.path()).SetInt("Estrelas", 5); }
       TempDir other;
       sqlite3* db = nullptr;
       sqlite3_open(other.File().c_str(), &db);
       sqlite3_exec(db,
                    "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t (a, b);"
                    "INSERT INTO t VALUES (1, randomblob(3000)), (2, randomblob(3000));",
                    nullptr, nullptr, nullptr);
       // Copied before sqlite3_close, since the last connection to close normally checkpoints the
       // log and deletes it. Automatic checkpoints are off for the same reason: the frames have to
       // stay in the log.
       fs::copy_file(WalOf(other.File()), WalOf(d.File()));
       sqlite3_close(db);
       return ReadBytes(WalOf(d.File()));
     },
     5, true},
};

class StoreLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(StoreLog, IsAppliedOnlyToItsOwnStore) {
  TempDir dir;
  const std::string log = GetParam().make(dir);
  ASSERT_FALSE(HasFatalFailure());
  // Without a log the expected value would come back anyway and the case would prove nothing.
  ASSERT_FALSE(log.empty()) << "the case leaves a log to replay";

  LogCapture capture;
  std::optional<PrefStore> store = PrefStore::Open(dir.path());
  EXPECT_EQ(store->GetInt("Estrelas", 0), GetParam().expected);
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (e.path().filename().string().starts_with("prefs.sqlite-wal.foreign-")) aside.push_back(e.path());
  }
  if (GetParam().foreign) {
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == log) << "the foreign log is kept as it was";
    EXPECT_TRUE(capture.Contains("belongs to another database"));
    EXPECT_TRUE(capture.Contains(aside[0].string()));
  } else {
    EXPECT_TRUE(aside.empty());
    EXPECT_FALSE(capture.Contains("[Prefs]")) << "the store's own log is nothing to report";
  }
  // A write and a second open show that the store starts a working log of its own, and that the
  // foreign one does not come back later.
  EXPECT_TRUE(store->SetInt("Modelo", 3));
  store.reset();
  store = PrefStore::Open(dir.path());
  EXPECT_EQ(store->GetInt("Estrelas", 0), GetParam().expected);
  EXPECT_EQ(store->GetInt("Modelo", 1), 3);
  EXPECT_TRUE(MovedAside(dir.path()).empty()) << "the store itself was sound";
}

INSTANTIATE_TEST_SUITE_P(Logs, StoreLog, ::testing::ValuesIn(kLogs),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Damage inside a record, which the file's own checks do not see ----

struct RecordDamage {
  const char* name;
  const char* key;   // the record to damage
  // For "Estrelas", 8 characters long and found at p, offset 0 is byte p + 8 and offset -1 is byte
  // p + 7, the final 's'. This works because SQLite stores a record's column values back to back.
  int offset;        // from the end of the key's text: 0 is the value's first byte, -1 the key's last
  bool keepCopy;
  int estrelas;      // after the open
  std::string mapas;
};
void PrintTo(const RecordDamage& c, std::ostream* os) {
  *os << c.name;
}

// Every damaged value differs from the original by one bit: offset 2 in "9100000" makes "9110000",
// and -1 turns the key into "Estrelar". In the last case 0 is just the default passed to GetInt,
// meaning the key is gone.
const RecordDamage kRecordDamage[] = {
    {"StarBalanceFromTheCopy", "Estrelas", 0, true, 40, "9100000"},
    {"MapRecordFromTheCopy", "MAPAS", 2, true, 40, "9100000"},
    {"KeyNameFromTheCopy", "Estrelas", -1, true, 40, "9100000"},
    {"WithoutCopyTheKeyIsDropped", "Estrelas", 0, false, 0, "9100000"},
};

class DamagedRecord : public ::testing::TestWithParam<RecordDamage> {};

TEST_P(DamagedRecord, IsFoundAndTakenFromTheLastGoodCopy) {
  const RecordDamage& c = GetParam();
  TempDir dir;
  {
    PrefStore store = PrefStore::Open(dir.path());
    store.SetInt("Estrelas", 40);
    store.SetString("MAPAS", "9100000");
    store.SetInt("Modelo", 2);
  }
  if (!c.keepCopy) fs::remove(BackupOf(dir.File()));
  std::string bytes = ReadBytes(dir.File());
  const size_t at = bytes.find(c.key);
  ASSERT_NE(at, std::string::npos);
  // A second occurrence could be a stale leftover in the file, and flipping a bit there would
  // damage nothing the store reads.
  ASSERT_EQ(bytes.find(c.key, at + 1), std::string::npos) << "one record to damage";
  // Flipping a bit keeps every length and offset in the page valid, so only the content changes.
  bytes[at + strlen(c.key) + c.offset] ^= 0x01;
  WriteBytes(dir.File(), bytes);
  ASSERT_EQ(QuickCheck(dir.File()), "ok") << "SQLite's check does not see this damage";

  LogCapture log;
  PrefStore store = PrefStore::Open(dir.path());
  EXPECT_EQ(store.GetInt("Estrelas", 0), c.estrelas);
  // The default differs from the stored "9100000", so a lost key cannot pass for a kept one.
  EXPECT_EQ(store.GetString("MAPAS", "1000000"), c.mapas);
  EXPECT_EQ(store.GetInt("Modelo", 1), 2) << "the sound keys are untouched";
  EXPECT_TRUE(log.Contains("damaged entries")) << "the damage is reported";
  EXPECT_TRUE(log.Contains(c.keepCopy ? "taken from the last good copy: \"" : "dropped"));
  EXPECT_TRUE(MovedAside(dir.path()).empty()) << "the store itself is kept";
}

INSTANTIATE_TEST_SUITE_P(Records, DamagedRecord, ::testing::ValuesIn(kRecordDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OlderStore, IsReadAndMarked) {
  TempDir dir;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File().c_str(), &db), SQLITE_OK);
  // Written with SQLite directly, so the rows carry none of the marks that PrefStore adds.
  sqlite3_exec(db,
               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
               "INSERT INTO prefs VALUES ('Estrelas', 7), ('MAPAS', '5100');",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  {
    LogCapture log;
    PrefStore store = PrefStore::Open(dir.path());
    EXPECT_EQ(store.GetInt("Estrelas", 0), 7);
    EXPECT_EQ(store.GetString("MAPAS"), "5100");
    EXPECT_FALSE(log.Contains("[Prefs]"));
  }
  // Marked now: a damaged record of it is found.
  std::string bytes = ReadBytes(dir.File());
  // 8 is the length of "Estrelas", so this hits the value's first byte. The flip turns 7 into 5, a
  // believable balance that only the mark can expose.
  bytes[bytes.find("Estrelas") + 8] ^= 0x02;
  WriteBytes(dir.File(), bytes);
  // With the copy gone, the damaged key has no replacement to be taken from.
  fs::remove(BackupOf(dir.File()));
  LogCapture log;
  PrefStore store = PrefStore::Open(dir.path());
  EXPECT_TRUE(log.Contains("damaged entries \"Estrelas\""));
  EXPECT_EQ(store.GetString("MAPAS"), "5100");
}

// ---- A store that cannot be written still shows the player's progress ----

enum class Blocked { readOnlyFolder, fullDisk };
struct BlockedCase {
  const char* name;
  Blocked how;
};
void PrintTo(const BlockedCase& c, std::ostream* os) {
  *os << c.name;
}

class BlockedStore : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedStore, OpensReadOnlyAndWarnsOnce) {
  TempDir dir;
  // Declared after `dir`, so it is destroyed first, while the folder it sits in still exists.
  SmallDisk disk(dir.path() / "disk", 512 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "a small disk of its own needs root (tmpfs)";
  const fs::path data = dir.path() / "disk" / "data";
  { PrefStore::Open(data).SetString("MAPAS", "9700"); }
  if (GetParam().how == Blocked::readOnlyFolder) {
    // The last session was killed: its newest writes are in the log only.
    KilledSession(data, [](PrefStore& s) { s.SetInt("Estrelas", 13); });
  } else {
    // The temporary store is closed at the end of this statement, before the disk is filled.
    PrefStore::Open(data).SetInt("Estrelas", 13);
  }
  // Taken after the last writer is gone and before the disk is blocked, so later differences can
  // come only from the store under test.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(data)) files[e.path().filename()] = ReadBytes(e.path());

  if (GetParam().how == Blocked::readOnlyFolder) {
    ASSERT_TRUE(disk.MakeReadOnly());
  } else {
    disk.Fill();
  }
  {
    LogCapture log;
    PrefStore store = PrefStore::Open(data);
    EXPECT_EQ(store.GetInt("Estrelas", 0), 13);
    EXPECT_EQ(store.GetString("MAPAS"), "9700");
    EXPECT_FALSE(store.writable());
    EXPECT_FALSE(store.SetInt("Estrelas", 14)) << "a write that will not be kept is no success";
    EXPECT_FALSE(store.SetString("MAPAS", "9900"));
    // A refused write still changes the value in memory; the false result speaks only of what is
    // kept on disk.
    EXPECT_EQ(store.GetInt("Estrelas", 0), 14) << "the session plays on";
    const auto warnings = std::count_if(log.Lines().begin(), log.Lines().end(), [](const auto& l) {
      return l.find("new progress will not be kept") != std::string::npos;
    });
    // The open and two failed writes together give one warning, not one each.
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(store.MapCompleted());
  }
  if (GetParam().how == Blocked::readOnlyFolder) {
    // Comparing the files seen earlier is enough, as a read-only disk cannot gain new ones.
    for (const auto& [name, bytes] : files)
      EXPECT_TRUE(ReadBytes(data / name) == bytes) << name << " is untouched";
  } else {
    fs::remove(dir.path() / "disk" / "filler");
    PrefStore store = PrefStore::Open(data);
    EXPECT_TRUE(store.writable()) << "with room again the store is written again";
    // 13 and not 14: the refused write lived only in the earlier session's memory and must not
    // turn up after a restart.
    EXPECT_EQ(store.GetInt("Estrelas", 0), 13);
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, BlockedStore,
                         ::testing::Values(BlockedCase{"ReadOnlyFolder", Blocked::readOnlyFolder},
                                           BlockedCase{"FullDisk", Blocked::fullDisk}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hop

/*
 * Drives PrefStore against real files in throwaway folders and judges it mostly by what a later
 * open of the same folder reads back. Tables of scripted operations cover ordinary use, forked
 * children that are killed or exit without closing anything cover crashes, and failures come from
 * a second SQLite connection holding the write lock or from something placed where a file or
 * folder is needed. Two side channels are checked along the way: the captured "[Prefs]" log and
 * the list of files moved aside, both expected to stay empty when nothing went wrong. Where a
 * child writes, the parent opens the folder again only after waitpid has reaped it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <variant>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefTestSupport.h"

namespace hop {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace testing_prefs;

// ---- Operation sequences, with the store closed and opened again between sessions ----

struct SetInt {
  std::string key;
  int value;
};
struct SetString {
  std::string key, value;
};
struct Delete {
  std::string key;
};
struct DeleteAll {};
struct Reopen {};
struct ExpectInt {  // GetInt(key, def) == expected; without def: GetInt(key)
  std::string key;
  // Empty selects the call without a default, which is expected to give 0 for a key holding no
  // int, as in ExpectInt{"PR0", {}, 0}.
  std::optional<int> def;
  int expected;
};
struct ExpectString {
  std::string key, def, expected;
};
struct ExpectHas {
  std::string key;
  bool expected;
};
using Op =
    std::variant<SetInt, SetString, Delete, DeleteAll, Reopen, ExpectInt, ExpectString, ExpectHas>;

// One row of the table. The name becomes part of the gtest case name, so it has to be unique and
// made of letters, digits or underscores.
struct Sequence {
  const char* name;
  std::vector<Op> ops;
};

// gtest finds this through argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Sequence& s, std::ostream* os) {
  *os << s.name;
}

const std::string kMapas = "100000000000000000000";
// The quote in each would end a SQL literal early if the text were pasted into a statement; the
// row that uses them also checks that Estrelas is still there afterwards.
const std::string kSqlKey = "'; DROP TABLE prefs; --";
const std::string kSqlValue = "x'); DELETE FROM prefs; --";

// Checks after a Reopen read what reached the disk, checks before one read the live store. The
// strings above must stay above: all of these are built at program start in the order written. A
// stored type is never converted: "12" saved as a string makes GetInt("Estrelas", 7) return 7, and
// a later SetInt replaces it, so GetString then falls back to "d". The keys "Estrela_" and "%"
// would match Estrelas if lookups used LIKE, and the s suffix on "a\0b" keeps the part after the
// null.
const Sequence kSequences[] = {
    {"FreshStoreReadsDefaults",
     {ExpectInt{"Estrelas", 0, 0}, ExpectInt{"Modelo", 1, 1}, ExpectInt{"PR0", {}, 0},
      ExpectString{"MAPAS", kMapas, kMapas}, ExpectString{"install", "", ""},
      ExpectHas{"Estrelas", false}}},
    {"IntsSurviveReopen",
     {SetInt{"Estrelas", 12}, SetInt{"MAIORMAPA", 3}, Reopen{}, ExpectInt{"Estrelas", 0, 12},
      ExpectInt{"MAIORMAPA", {}, 3}, ExpectHas{"MAIORMAPA", true}}},
    {"LastWriteWinsAcrossSessions",
     {SetInt{"UltimoMapa", 1}, SetInt{"UltimoMapa", 2}, Reopen{}, ExpectInt{"UltimoMapa", 1, 2},
      SetInt{"UltimoMapa", 3}, Reopen{}, ExpectInt{"UltimoMapa", 1, 3}}},
    {"StringsSurviveReopenAndEmptyIsAValue",
     {SetString{"MAPAS", "597000000000000000000"}, SetString{"install", ""}, Reopen{},
      ExpectString{"MAPAS", kMapas, "597000000000000000000"}, ExpectString{"install", "absent", ""},
      ExpectHas{"install", true}}},
    {"TypeMismatchReadsDefault",
     {SetString{"Estrelas", "12"}, SetInt{"MODELOS", 5}, Reopen{}, ExpectInt{"Estrelas", 7, 7},
      ExpectInt{"Estrelas", {}, 0}, ExpectString{"MODELOS", "100000", "100000"},
      ExpectHas{"MODELOS", true}, SetInt{"Estrelas", 4}, Reopen{}, ExpectInt{"Estrelas", 0, 4},
      ExpectString{"Estrelas", "d", "d"}}},
    {"ExtremeValues",
     {SetInt{"lo", INT_MIN}, SetInt{"hi", INT_MAX}, SetString{"install", "-8585128493722415104"},
      Reopen{}, ExpectInt{"lo", 0, INT_MIN}, ExpectInt{"hi", 0, INT_MAX},
      ExpectString{"install", "", "-8585128493722415104"}}},
    {"DeleteKeyRemovesOnlyThatKey",
     {SetInt{"PR0", 1}, SetInt{"PR1", 1}, Delete{"PR0"}, Delete{"never-written"}, Reopen{},
      ExpectHas{"PR0", false}, ExpectInt{"PR0", 9, 9}, ExpectInt{"PR1", {}, 1}}},
    {"DeleteAllGivesFreshStateAndLaterWritesLast",
     {SetInt{"Estrelas", 40}, SetString{"MODELOS", "110000"}, DeleteAll{},
      ExpectInt{"Estrelas", 0, 0}, Reopen{}, ExpectHas{"Estrelas", false},
      ExpectString{"MODELOS", "100000", "100000"}, SetInt{"Estrelas", 300}, Reopen{},
      ExpectInt{"Estrelas", 0, 300}}},
    {"SqlLookingKeysAndValuesAreData",
     {SetInt{"Estrelas", 5}, SetString{kSqlKey, kSqlValue},
      SetInt{"Robert'); DROP TABLE prefs;--", 7}, Reopen{}, ExpectString{kSqlKey, "", kSqlValue},
      ExpectInt{"Robert'); DROP TABLE prefs;--", 0, 7}, ExpectInt{"Estrelas", 0, 5},
      ExpectHas{"Estrela_", false}, ExpectHas{"%", false}}},
    {"KeysMatchExactly",
     {SetInt{"Ação", 1}, SetInt{"ação", 2}, SetString{"texto", "¡Más!\nlinha"}, SetInt{"a\0b"s, 3},
      Reopen{}, ExpectInt{"Ação", 0, 1}, ExpectInt{"ação", 0, 2},
      ExpectString{"texto", "", "¡Más!\nlinha"}, ExpectInt{"a\0b"s, 0, 3}, ExpectHas{"a", false},
      ExpectHas{"AÇÃO", false}}},
};

class PrefSequence : public ::testing::TestWithParam<Sequence> {};

// Replays one row on a single folder. A failed check names its step counted from 0, so "step 2" in
// IntsSurviveReopen is the Reopen.
TEST_P(PrefSequence, ReadsBackAcrossReopens) {
  TempDir dir;
  LogCapture log;
  std::optional<PrefStore> store = PrefStore::Open(dir.path());
  // Stops before the script if the store is not on disk, where reading back after a reopen would
  // prove nothing.
  ASSERT_TRUE(store->persistent());
  int step = 0;
  for (const Op& op : GetParam().ops) {
    SCOPED_TRACE("step " + std::to_string(step++));
    // The lambda is compiled once per operation type, so the branches need if constexpr: with a
    // plain if, o.value would not compile for Delete. A new operation type needs its own branch,
    // since one without a branch compiles and does nothing.
    std::visit(
        [&](const auto& o) {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, SetInt>) {
            EXPECT_TRUE(store->SetInt(o.key, o.value));
          } else if constexpr (std::is_same_v<T, SetString>) {
            EXPECT_TRUE(store->SetString(o.key, o.value));
          } else if constexpr (std::is_same_v<T, Delete>) {
            EXPECT_TRUE(store->DeleteKey(o.key));
          } else if constexpr (std::is_same_v<T, DeleteAll>) {
            EXPECT_TRUE(store->DeleteAll());
          } else if constexpr (std::is_same_v<T, Reopen>) {
            // The old store is destroyed first. Assigning straight away would run Open while the
            // old one still had the same file open.
            store.reset();
            store = PrefStore::Open(dir.path());
          } else if constexpr (std::is_same_v<T, ExpectInt>) {
            EXPECT_EQ(o.def ? store->GetInt(o.key, *o.def) : store->GetInt(o.key), o.expected)
                << o.key;
          } else if constexpr (std::is_same_v<T, ExpectString>) {
            EXPECT_EQ(store->GetString(o.key, o.def), o.expected) << o.key;
          } else if constexpr (std::is_same_v<T, ExpectHas>) {
            EXPECT_EQ(store->HasKey(o.key), o.expected) << o.key;
          }
        },
        op);
  }
  EXPECT_FALSE(log.Contains("[Prefs]")) << "a clean run logs nothing";
  // Closed before the folder is listed, so that whatever closing does to the files is covered too.
  store.reset();
  EXPECT_TRUE(MovedAside(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Sequences, PrefSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Durability: a writer killed without warning loses nothing it reported as written ----

TEST(PrefStoreDurability, EveryReportedWriteSurvivesSigkill) {
  // The rounds share this folder and the set of reported numbers, so later rounds also check that
  // rows from earlier ones outlive another kill.
  TempDir dir;
  std::mt19937 rng(std::random_device{}());
  std::set<int> reported;
  int next = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child reports through the write end alone; its copy of the read end is of no use to
      // it.
      close(fds[0]);
      PrefStore store = PrefStore::Open(dir.path());
      // The upper bound is only a stop for a runaway child: the parent kills it after at most 120
      // counted reports, and a child that got to the end would fail the signal check below.
      for (int i = next; i < next + 100000; ++i) {
        // The value is derived from the key, so n3 must hold 21 and a mixed-up row shows. Both
        // writes must have returned true before the number goes into the pipe, which makes each
        // report vouch for both.
        if (!store.SetInt("n" + std::to_string(i), i * 7)) _exit(3);
        if (!store.SetString("last", std::to_string(i))) _exit(3);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      // _exit skips destructors. Returning instead would run the child's copy of ~TempDir and
      // delete the folder the parent still needs.
      _exit(0);
    }
    // While the parent held a write end too, the draining read below would never see end of file
    // and would block for good.
    close(fds[1]);
    // A random count moves the kill to a different point of the write cycle from run to run.
    const int killAfter = std::uniform_int_distribution(1, 120)(rng);
    int value = 0;
    for (int got = 0; got < killAfter && read(fds[0], &value, sizeof value) == sizeof value;) {
      reported.insert(value);
      ++got;
    }
    kill(child, SIGKILL);
    // Reports already in the pipe were made before the kill: they count.
    while (read(fds[0], &value, sizeof value) == sizeof value) reported.insert(value);
    close(fds[0]);
    int status = 0;
    // Waiting here makes sure the writer and its file locks are gone before the folder is opened
    // again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that left through _exit(3) had a store write refused, through _exit(4) a pipe write;
    // either fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped on its own, status " << status;
    ASSERT_FALSE(reported.empty());

    PrefStore store = PrefStore::Open(dir.path());
    ASSERT_TRUE(store.persistent());
    // The default -1 is no multiple of 7, so a lost row cannot pass for n0, which holds 0.
    for (int i : reported) ASSERT_EQ(store.GetInt("n" + std::to_string(i), -1), i * 7) << i;
    const int last = *reported.rbegin();
    const int stored = std::stoi(store.GetString("last", "-1"));
    // The child can die between writing "last" and reporting it. If 41 was the last report, "last"
    // is 41 or 42; 43 would need report 42 to have gone out first.
    EXPECT_TRUE(stored == last || stored == last + 1) << stored << " after report " << last;
    // The row after the last report may exist already. The next child writes it again with the
    // same value, so the overlap does no harm.
    next = last + 1;
  }
  EXPECT_TRUE(MovedAside(dir.path()).empty());
}

// ---- The store thread: the disk's work comes right after a call, the write itself never ----

fs::path BackupOf(const fs::path& file) {
  // Appends to the full file name and keeps its extension, giving the place where the last good
  // copy is expected.
  return file.string() + ".backup";
}

// The last calls of a game that then dies without closing anything, on a store holding
// Estrelas = 2 and MAPAS.
struct LastCalls {
  const char* name;
  bool (*calls)(PrefStore&);  // false when a call failed
  int estrelas;               // after the reopen
  bool mapas;
};
void PrintTo(const LastCalls& c, std::ostream* os) {
  *os << c.name;
}

// Each row gives the state expected after the reopen, including what its calls leave alone:
// ADelete still has Estrelas at 2. The lambdas capture nothing, which lets them convert to the
// plain function pointer.
const LastCalls kLastCalls[] = {
    {"ASetter", [](PrefStore& s) { return s.SetInt("Estrelas", 7); }, 7, true},
    {"ADelete", [](PrefStore& s) { return s.DeleteKey("MAPAS"); }, 2, false},
    {"ASetterWhileTheThreadCheckpoints",
     [](PrefStore& s) { return s.MapCompleted() && s.SetInt("Estrelas", 9); }, 9, true},
    {"SettersPastTheCheckpointOfALongLog",
     [](PrefStore& s) {
       bool ok = s.MapCompleted();
       // With ok on the right of &&, the write is made even after an earlier one failed; the other
       // order would skip the rest.
       for (int i = 0; i < 300; ++i) ok = s.SetString("k" + std::to_string(i), "v") && ok;
       return s.SetInt("Estrelas", 11) && ok;
     },
     11, true},
};

class DiesRightAfter : public ::testing::TestWithParam<LastCalls> {};

// Makes the calls in a child that exits at once, reopens the folder in the parent to check the
// result, then restores both starting values so that the next round begins from the same state.
TEST_P(DiesRightAfter, TheCallsAreKept) {
  TempDir dir;
  {
    // Closed by the end of this scope, ahead of the fork: a SQLite connection must not be carried
    // into a child process, and a running thread would not exist there.
    PrefStore store = PrefStore::Open(dir.path());
    ASSERT_TRUE(store.SetInt("Estrelas", 2));
    ASSERT_TRUE(store.SetString("MAPAS", "510000"));
  }
  // Where the process dies in the thread's work varies: a few rounds see more of it.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Never deleted, so no destructor gets to close the store or wait for its thread before
      // _exit ends the process.
      PrefStore* store = new PrefStore(PrefStore::Open(dir.path()));
      _exit(GetParam().calls(*store) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a call failed: " << status;

    // In place before Open, so that messages about recovering the log left behind are caught as
    // well.
    LogCapture log;
    PrefStore store = PrefStore::Open(dir.path());
    EXPECT_EQ(store.GetInt("Estrelas", 0), GetParam().estrelas);
    EXPECT_EQ(store.HasKey("MAPAS"), GetParam().mapas);
    EXPECT_FALSE(log.Contains("[Prefs]")) << "the log left behind is the store's own, and sound";
    ASSERT_TRUE(store.SetInt("Estrelas", 2));
    ASSERT_TRUE(store.SetString("MAPAS", "510000"));
  }
  EXPECT_TRUE(MovedAside(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Calls, DiesRightAfter, ::testing::ValuesIn(kLastCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// The thread's checkpoint held up by another connection's write lock for a while: the last
// good copy is written only after it.
struct Waiter {
  const char* name;
  // Called while the other connection still has the lock, and must not return before the store's
  // pending work is done. The Flush row ignores otherFolder.
  void (*wait)(PrefStore& store, const fs::path& otherFolder);
};
void PrintTo(const Waiter& w, std::ostream* os) {
  *os << w.name;
}

class ThreadWork : public ::testing::TestWithParam<Waiter> {};

TEST_P(ThreadWork, IsDoneWhenTheWaitReturns) {
  TempDir dir, other, copy;
  PrefStore store = PrefStore::Open(dir.path());
  ASSERT_TRUE(store.SetInt("Estrelas", 3));
  ASSERT_TRUE(store.Flush());
  sqlite3* blocker = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File().c_str(), &blocker), SQLITE_OK);
  // IMMEDIATE takes the write lock now; a plain BEGIN would wait for the first write.
  ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The main thread is about to block in the wait, so the lock has to be let go from another one.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
  });

  ASSERT_TRUE(store.MapCompleted());
  GetParam().wait(store, other.path());
  // Copied right after the wait, so one that returned too early is judged by the backup as it
  // stood then. A missing backup makes copy_file throw, which fails the test.
  fs::copy_file(BackupOf(dir.File()), BackupOf(copy.File()));
  // Joined before the close, since the ROLLBACK runs on the same connection.
  release.join();
  sqlite3_close(blocker);
  // This folder holds nothing but the backup, so the 3 can only come from there.
  EXPECT_EQ(PrefStore::Open(copy.path()).GetInt("Estrelas", 0), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ThreadWork,
    ::testing::Values(Waiter{"Flush", [](PrefStore& s, const fs::path&) { EXPECT_TRUE(s.Flush()); }},
                      Waiter{"OpeningAnotherStore",
                             [](PrefStore&, const fs::path& folder) { (void)PrefStore::Open(folder); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadWork, AFailureIsReportedByTheNextCallAndDoneAgain) {
  TempDir dir, copy;
  PrefStore store = PrefStore::Open(dir.path());
  ASSERT_TRUE(store.SetInt("Estrelas", 3));
  // A directory under this name stops the file from being created even for root, whom permission
  // bits would not hold back.
  const fs::path blocked = dir.File().string() + ".backup-new";
  fs::create_directory(blocked);  // where the copy is written first

  LogCapture log;
  EXPECT_TRUE(store.MapCompleted()) << "nothing has failed yet";
  EXPECT_FALSE(store.Flush());
  EXPECT_TRUE(log.Contains("[Prefs] the last good copy was not updated"));
  fs::remove(blocked);
  // Emptied so that the last log check sees the second attempt alone.
  log.Clear();
  EXPECT_TRUE(store.Flush()) << "the copy is made again, and now it can be";
  EXPECT_FALSE(log.Contains("[Prefs]"));
  fs::copy_file(BackupOf(dir.File()), BackupOf(copy.File()));
  EXPECT_EQ(PrefStore::Open(copy.path()).GetInt("Estrelas", 0), 3);
}

// ---- Failures are reported, never passed off as saved ----

TEST(PrefStoreFailure, WriteBlockedByAnotherWriterFailsAndLogs) {
  TempDir dir;
  PrefStore store = PrefStore::Open(dir.path());
  ASSERT_TRUE(store.SetInt("Estrelas", 1));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    EXPECT_FALSE(store.SetInt("Estrelas", 2));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_TRUE(log.Contains("[Prefs] writing \"Estrelas\" failed"));
    // The old 1 shows that the refused 2 was not kept in memory either and that the failed
    // DeleteAll removed nothing.
    EXPECT_EQ(store.GetInt("Estrelas", 0), 1) << "reads still work while another writes";
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // The same store object must recover once the lock is gone, without being reopened.
  EXPECT_TRUE(store.SetInt("Estrelas", 3));
  EXPECT_EQ(store.GetInt("Estrelas", 0), 3);
}

TEST(PrefStoreFailure, UnusableDataFolderFallsBackToMemoryAndSaysSo) {
  TempDir dir;
  // No folder can be made below a regular file, whoever runs the test.
  const fs::path blocker = dir.path() / "not-a-folder";
  WriteBytes(blocker, "a file where the data folder should be");

  LogCapture log;
  PrefStore store = PrefStore::Open(blocker / "data");
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(log.Contains("settings of this session will not be saved"));
  EXPECT_FALSE(store.SetInt("Estrelas", 5)) << "a write that will not last is no success";
  EXPECT_EQ(store.GetInt("Estrelas", 0), 5) << "the session still plays on";
  // Whatever stands in the way must keep its bytes: falling back may not replace or remove it.
  EXPECT_EQ(ReadBytes(blocker), "a file where the data folder should be");
}

TEST(PrefStoreOpen, CreatesAMissingDataFolder) {
  TempDir dir;
  // Two levels are missing, so creating just the last folder would not be enough.
  const fs::path nested = dir.path() / "a" / "b";
  {
    PrefStore store = PrefStore::Open(nested);
    ASSERT_TRUE(store.SetInt("Modelo", 2));
  }
  EXPECT_TRUE(fs::exists(nested / PrefStore::kFileName));
  EXPECT_EQ(PrefStore::Open(nested).GetInt("Modelo", 1), 2);
}

// ---- The game's facade and the data folder ----

TEST(PlayerPrefs, ReachesTheStoreOfTheOpenedFolder) {
  // The facade is used through static calls, so the open store is shared by the whole process and
  // each part ends with Close.
  TempDir dir;
  PlayerPrefs::Open(dir.path());
  EXPECT_TRUE(PlayerPrefs::SetInt("VIBRAR", 0));
  EXPECT_TRUE(PlayerPrefs::SetString("MODELOS", "110000"));
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::IsOpen());

  PlayerPrefs::Open(dir.path());
  // The defaults here differ from the stored values, so a lost row would show as 1 or "100000".
  EXPECT_EQ(PlayerPrefs::GetInt("VIBRAR", 1), 0);
  EXPECT_EQ(PlayerPrefs::GetString("MODELOS", "100000"), "110000");
  EXPECT_TRUE(PlayerPrefs::DeleteAll());
  EXPECT_FALSE(PlayerPrefs::HasKey("VIBRAR"));
  PlayerPrefs::Close();
}

TEST(DataFolder, OptionWinsElseTheUsersApplicationFolder) {
  TempDir dir;
  EXPECT_EQ(DataFolder(dir.path() / "x"), dir.path() / "x");
  // Points the default location into the temporary folder, away from the real one of whoever runs
  // the test.
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  const fs::path folder = DataFolder();
  // An empty path counts as no option given.
  EXPECT_EQ(folder, DataFolder(fs::path{}));
  // Resolves symlinks in the temporary path on both sides, and accepts folders that do not exist
  // yet.
  EXPECT_EQ(fs::weakly_canonical(folder),
            fs::weakly_canonical(dir.path() / "HopRally" / "Hop Rally"));
}

}  // namespace
}  // namespace hop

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
#include <variant>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace hop {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "hop-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path File() const { return path_ / PrefStore::kFileName; }

 private:
  fs::path path_;
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "prefs.sqlite.corrupt-YYYYMMDD-HHMMSS", with "-N" when that name was taken.
bool IsMovedAsideName(std::string_view name) {
  constexpr std::string_view prefix = "prefs.sqlite.corrupt-";
  auto digits = [&](size_t from, size_t count) {
    if (name.size() < from + count) return false;
    return std::all_of(name.begin() + from, name.begin() + from + count,
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  const size_t p = prefix.size();
  if (!name.starts_with(prefix) || !digits(p, 8) || name.size() < p + 15 || name[p + 8] != '-' ||
      !digits(p + 9, 6)) {
    return false;
  }
  const std::string_view rest = name.substr(p + 15);
  return rest.empty() || (rest.size() > 1 && rest[0] == '-' && digits(p + 16, rest.size() - 1));
}

std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (IsMovedAsideName(entry.path().filename().string())) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string NowStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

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

struct Sequence {
  const char* name;
  std::vector<Op> ops;
};

void PrintTo(const Sequence& s, std::ostream* os) {
  *os << s.name;
}

const std::string kMapas = "100000000000000000000";
const std::string kSqlKey = "'; DROP TABLE prefs; --";
const std::string kSqlValue = "x'); DELETE FROM prefs; --";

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

TEST_P(PrefSequence, ReadsBackAcrossReopens) {
  TempDir dir;
  LogCapture log;
  std::optional<PrefStore> store = PrefStore::Open(dir.path());
  ASSERT_TRUE(store->persistent());
  int step = 0;
  for (const Op& op : GetParam().ops) {
    SCOPED_TRACE("step " + std::to_string(step++));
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
  store.reset();
  EXPECT_TRUE(MovedAside(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Sequences, PrefSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Durability: a writer killed without warning loses nothing it reported as written ----

TEST(PrefStoreDurability, EveryReportedWriteSurvivesSigkill) {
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
      close(fds[0]);
      PrefStore store = PrefStore::Open(dir.path());
      for (int i = next; i < next + 100000; ++i) {
        if (!store.SetInt("n" + std::to_string(i), i * 7)) _exit(3);
        if (!store.SetString("last", std::to_string(i))) _exit(3);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      _exit(0);
    }
    close(fds[1]);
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
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped on its own, status " << status;
    ASSERT_FALSE(reported.empty());

    PrefStore store = PrefStore::Open(dir.path());
    ASSERT_TRUE(store.persistent());
    for (int i : reported) ASSERT_EQ(store.GetInt("n" + std::to_string(i), -1), i * 7) << i;
    const int last = *reported.rbegin();
    const int stored = std::stoi(store.GetString("last", "-1"));
    EXPECT_TRUE(stored == last || stored == last + 1) << stored << " after report " << last;
    next = last + 1;
  }
  EXPECT_TRUE(MovedAside(dir.path()).empty());
}

// ---- A file that is no usable store is moved aside; the game gets an empty store ----

void WriteStore(const fs::path& dir, int keys) {
  PrefStore store = PrefStore::Open(dir);
  for (int i = 0; i < keys; ++i) {
    ASSERT_TRUE(store.SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26)));
  }
}

void WriteForeignDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TABLE prefs (id INTEGER, name TEXT)", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
}

struct Corruption {
  const char* name;
  void (*make)(const TempDir&);
};
void PrintTo(const Corruption& c, std::ostream* os) {
  *os << c.name;
}

const Corruption kCorruptions[] = {
    {"GarbageBytes",
     [](const TempDir& d) {
       std::mt19937 bytes(7);
       std::string junk(4096, '\0');
       for (char& c : junk) c = static_cast<char>(bytes());
       WriteBytes(d.File(), junk);
     }},
    {"TruncatedHeader",
     [](const TempDir& d) {
       WriteStore(d.path(), 3);
       WriteBytes(d.File(), ReadBytes(d.File()).substr(0, 60));
     }},
    {"TruncatedBody",
     [](const TempDir& d) {
       WriteStore(d.path(), 300);
       const std::string whole = ReadBytes(d.File());
       ASSERT_GT(whole.size(), 16384u);
       WriteBytes(d.File(), whole.substr(0, whole.size() / 3));
     }},
    {"PngFile",
     [](const TempDir& d) {
       WriteBytes(d.File(), "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0"s);
     }},
    {"TextFile", [](const TempDir& d) { WriteBytes(d.File(), "{\"Estrelas\": 5}\n"); }},
    {"ForeignTableLayout", [](const TempDir& d) { WriteForeignDatabase(d.File()); }},
    {"GarbageWithStaleLog",
     [](const TempDir& d) {
       WriteBytes(d.File(), std::string(8192, '\x5a'));
       WriteBytes(d.File().string() + "-wal", std::string(1000, '\x17'));
     }},
};

class CorruptStore : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptStore, IsMovedAsideAndAFreshStoreWorks) {
  TempDir dir;
  GetParam().make(dir);
  ASSERT_FALSE(HasFatalFailure());
  const std::string original = ReadBytes(dir.File());

  LogCapture log;
  const std::string before = NowStamp();
  std::optional<PrefStore> store = PrefStore::Open(dir.path());
  const std::string after = NowStamp();

  const std::vector<fs::path> moved = MovedAside(dir.path());
  ASSERT_EQ(moved.size(), 1u);
  const std::string stamp =
      moved[0].filename().string().substr(strlen("prefs.sqlite.corrupt-"), 15);
  EXPECT_LE(before, stamp);
  EXPECT_GE(after, stamp);
  EXPECT_TRUE(ReadBytes(moved[0]) == original) << "the bad file is kept as it was";
  EXPECT_TRUE(log.Contains("moved aside to " + moved[0].string()));

  ASSERT_TRUE(store->persistent());
  EXPECT_FALSE(store->HasKey("key0")) << "nothing of the bad store comes back";
  EXPECT_EQ(store->GetInt("Estrelas", 0), 0);
  EXPECT_TRUE(store->SetInt("Estrelas", 9));
  store.reset();
  store = PrefStore::Open(dir.path());
  EXPECT_EQ(store->GetInt("Estrelas", 0), 9);
  EXPECT_FALSE(store->HasKey("key0"));
  EXPECT_EQ(MovedAside(dir.path()).size(), 1u) << "the fresh store is not moved again";
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptStore, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CorruptStore, EveryBadCopyIsKeptWhenItHappensTwiceInASecond) {
  TempDir dir;
  WriteBytes(dir.File(), "first bad file");
  { PrefStore store = PrefStore::Open(dir.path()); }
  WriteBytes(dir.File(), "second bad file");
  { PrefStore store = PrefStore::Open(dir.path()); }

  std::set<std::string> contents;
  for (const fs::path& p : MovedAside(dir.path())) contents.insert(ReadBytes(p));
  EXPECT_EQ(contents, (std::set<std::string>{"first bad file", "second bad file"}));
}

TEST(CorruptStore, EmptyFileIsAFreshStoreNotACorruptOne) {
  TempDir dir;
  WriteBytes(dir.File(), "");
  PrefStore store = PrefStore::Open(dir.path());
  EXPECT_TRUE(store.persistent());
  EXPECT_TRUE(store.SetInt("Estrelas", 1));
  EXPECT_TRUE(MovedAside(dir.path()).empty());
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
    EXPECT_EQ(store.GetInt("Estrelas", 0), 1) << "reads still work while another writes";
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_TRUE(store.SetInt("Estrelas", 3));
  EXPECT_EQ(store.GetInt("Estrelas", 0), 3);
}

TEST(PrefStoreFailure, UnusableDataFolderFallsBackToMemoryAndSaysSo) {
  TempDir dir;
  const fs::path blocker = dir.path() / "not-a-folder";
  WriteBytes(blocker, "a file where the data folder should be");

  LogCapture log;
  PrefStore store = PrefStore::Open(blocker / "data");
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(log.Contains("settings of this session will not be saved"));
  EXPECT_FALSE(store.SetInt("Estrelas", 5)) << "a write that will not last is no success";
  EXPECT_EQ(store.GetInt("Estrelas", 0), 5) << "the session still plays on";
  EXPECT_EQ(ReadBytes(blocker), "a file where the data folder should be");
}

TEST(PrefStoreOpen, CreatesAMissingDataFolder) {
  TempDir dir;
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
  TempDir dir;
  PlayerPrefs::Open(dir.path());
  EXPECT_TRUE(PlayerPrefs::SetInt("VIBRAR", 0));
  EXPECT_TRUE(PlayerPrefs::SetString("MODELOS", "110000"));
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::IsOpen());

  PlayerPrefs::Open(dir.path());
  EXPECT_EQ(PlayerPrefs::GetInt("VIBRAR", 1), 0);
  EXPECT_EQ(PlayerPrefs::GetString("MODELOS", "100000"), "110000");
  EXPECT_TRUE(PlayerPrefs::DeleteAll());
  EXPECT_FALSE(PlayerPrefs::HasKey("VIBRAR"));
  PlayerPrefs::Close();
}

TEST(DataFolder, OptionWinsElseTheUsersApplicationFolder) {
  TempDir dir;
  EXPECT_EQ(DataFolder(dir.path() / "x"), dir.path() / "x");
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  const fs::path folder = DataFolder();
  EXPECT_EQ(folder, DataFolder(fs::path{}));
  EXPECT_EQ(fs::weakly_canonical(folder),
            fs::weakly_canonical(dir.path() / "HopRally" / "Hop Rally"));
}

}  // namespace
}  // namespace hop

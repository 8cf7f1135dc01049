// Saved progress under faults, with the real game: it is started headless, writes preference
// keys and plays map 1 to its exit, and is killed or meets a broken data folder.
//
//   prefs_faults GAME cases              the fast fault cases (CTest label reliability)
//   prefs_faults GAME kill [TRIALS] [SEED]
//       kills the game with SIGKILL at random moments, restarts it and checks that every
//       write it acknowledged is there, that "MAPAS" and "Estrelas" hold the old or a new
//       value, never anything else, and that it starts; prints the figures
//   prefs_faults GAME damage [CASES] [SEED]
//       damages a store in one place, in many ways, and counts which keys come back right
//   prefs_faults GAME soak [MINUTES]
//       one long run that plays, dies, reloads and changes scenes; samples the memory in use
//       (RSS) and the open files every 10 s
//
// Exit status: 0 when everything held, 1 when something did not, 77 when a case could not
// be set up here (a small disk of its own needs root).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs/PrefStore.h"
#include "platform/prefs/StoreImage.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string gGame;
fs::path gScripts;  // scripts live apart from the data folders, which a case may lock

struct Folder {
  fs::path path;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "hop-faults-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The game, running: its output is collected as it comes.
class Game {
 public:
  Game(const fs::path& data, const fs::path& script, int scene = 1) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      close(fds[1]);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      const std::string sceneText = std::to_string(scene);
      execl(gGame.c_str(), gGame.c_str(), "--headless", "--scene", sceneText.c_str(), "--seed",
            "7", "--data-dir", data.c_str(), "--script", script.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~Game() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) close(out_);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  pid_t pid() const { return pid_; }
  // Reads what the game printed for up to `ms`; false once it closed its output.
  bool Pump(int ms) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buffer[65536];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    const std::string_view chunk(buffer, static_cast<size_t>(n));
    for (auto& [marker, count] : markers_) {
      for (size_t at = 0; (at = chunk.find(marker, at)) != std::string_view::npos; ++at) ++count;
    }
    output_.append(chunk);
    // A long run prints a lot: keep the last of it.
    if (output_.size() > (8u << 20)) output_.erase(0, output_.size() - (1u << 20));
    return true;
  }
  void Kill() {
    kill(pid_, SIGKILL);
  }
  // Waits for the end; the exit status, or 128 + signal.
  int Wait() {
    while (Pump(50)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    done_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& output() const { return output_; }
  // How often the game has printed each of these so far.
  std::map<std::string, long> markers_{
      {"Completa mapa", 0}, {"RELOAD MAPA", 0}, {"MORREU", 0}, {"MUDA MODELO", 0},
      {"an advert covers the game", 0}};
  const std::map<std::string, long>& markers() const { return markers_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool done_ = false;
  std::string output_;
};

// Lines "KEY = VALUE" that `pref get` printed.
std::vector<std::pair<std::string, std::string>> PrefLines(const std::string& output) {
  std::vector<std::pair<std::string, std::string>> found;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find(" = ");
    if (eq == 0 || eq == std::string::npos) continue;
    const bool word = std::all_of(line.begin(), line.begin() + static_cast<long>(eq),
                                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    if (word) found.emplace_back(line.substr(0, eq), line.substr(eq + 3));
  }
  return found;
}

// Map 1 played to its exit (two jumps, the step) and its stars counted in.
const char* kPlayMap1 = R"(until Controle.modoJogo == menu timeout 5
call MenuMain.BotaoJogar
wait 0.3
until Controle.estado == pronto timeout 10
tap right
until Controle.alinhado == true timeout 5
tap right
until Controle.totalPulos >= 1 timeout 6
until Controle.estado == pronto timeout 10
tap right
until Controle.totalPulos >= 2 timeout 6
until Controle.estado == pronto timeout 10
tap right
until Controle.degrauFrente == true timeout 8
until Controle.estado == pronto timeout 3
wait 0.3
tap right
until Controle.estado == degrau timeout 3
until Controle.estado == pronto timeout 8
tap right
until Controle.modoJogo == finalizando timeout 10
until Controle.estrelas >= 6 timeout 15
)";

// Runs the game to its end with `script`; the output and the status.
std::pair<int, std::string> Run(const fs::path& data, const std::string& script, int scene = 1) {
  static int n = 0;
  const fs::path file = gScripts / ("run" + std::to_string(++n) + ".script");
  WriteBytes(file, script);
  Game game(data, file, scene);
  const int status = game.Wait();
  return {status, game.output()};
}

std::map<std::string, std::string> Verify(const fs::path& data, const std::vector<std::string>& keys,
                                          int& status, std::string& output) {
  std::string script;
  for (const auto& k : keys) script += "pref get " + k + "\n";
  script += "quit\n";
  auto [s, out] = Run(data, script);
  status = s;
  output = out;
  std::map<std::string, std::string> values;
  for (auto& [k, v] : PrefLines(out)) values[k] = v;
  return values;
}

// ---- kill ----

// The harness's values: "t<trial>w<write>" and "c<trial>", in the order they are written.
long Order(const std::string& v) {
  auto number = [&](size_t from, size_t to) -> long {
    if (from >= to || to > v.size()) return -1;
    long n = 0;
    for (size_t i = from; i < to; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(v[i]))) return -1;
      n = n * 10 + (v[i] - '0');
    }
    return n;
  };
  if (v.starts_with("c")) {
    const long t = number(1, v.size());
    return t < 0 ? -1 : t * 100 + 99;
  }
  const size_t w = v.find('w');
  if (!v.starts_with("t") || w == std::string::npos) return -1;
  const long t = number(1, w), n = number(w + 1, v.size());
  return t < 0 || n < 0 ? -1 : t * 100 + n;
}

int Acks(const std::string& output) {
  int n = 0;
  for (auto& [k, v] : PrefLines(output)) n += k.starts_with("k") || k == "counter";
  return n;
}

int Kill(int trials, unsigned seed) {
  Folder work;
  const fs::path data = work.path / "data";
  std::mt19937 rng(seed);

  // A reference run: what map 1 leaves behind.
  const std::string oldMapas = "100000";
  std::string newMapas;
  {
    const fs::path ref = work.path / "reference";
    auto [status, out] = Run(ref, std::string(kPlayMap1) + "pref get MAPAS\nquit\n");
    for (auto& [k, v] : PrefLines(out))
      if (k == "MAPAS") newMapas = v;
    if (status != 0 || newMapas.empty() || newMapas == oldMapas) {
      std::cout << "kill: the reference run of map 1 failed (status " << status << ")\n" << out;
      return 1;
    }
    fs::remove_all(ref);
  }
  double fullSeconds = 0;  // a whole trial, measured on the first one, which is not killed

  std::map<std::string, std::string> acked;  // every write the game reported, by key
  int estrelas = 0;
  int lost = 0, torn = 0, failedStarts = 0, repairs = 0, killedBeforeEnd = 0;
  int ackTotal = 0;
  std::map<std::string, int> phases;
  std::vector<std::string> problems;
  const int writesPerTrial = 12;

  for (int t = 0; t < trials; ++t) {
    // Before the trial: the map record back to its old value, through the store itself.
    {
      hop::PrefStore store = hop::PrefStore::Open(data);
      store.SetString("MAPAS", oldMapas);
      store.SetInt("Estrelas", estrelas);
    }
    std::string script;
    for (int w = 0; w < writesPerTrial; ++w) {
      const std::string key = "k" + std::to_string((t * writesPerTrial + w) % 97);
      const std::string value = "t" + std::to_string(t) + "w" + std::to_string(w);
      script += "pref set " + key + " " + value + "\npref get " + key + "\n";
      if (w == writesPerTrial / 2) script += kPlayMap1;
    }
    script += "pref set counter c" + std::to_string(t) + "\npref get counter\nquit\n";
    const fs::path file = work.path / "trial.script";
    WriteBytes(file, script);

    // Half the kills come at a random moment of the run, half just after a random one of its
    // acknowledgements, where the writes, the map's end and the copies are.
    const bool byTime = t == 0 || rng() % 2 == 0;
    const double killAt =
        t == 0 ? 1e9 : std::uniform_real_distribution<double>(0, fullSeconds * 0.8)(rng);
    const int killAfterAck = std::uniform_int_distribution<int>(1, writesPerTrial + 1)(rng);
    const double extraMs = std::uniform_real_distribution<double>(0, 3)(rng);
    std::string output;
    bool killed = false;
    {
      Game game(data, file);
      const auto start = Clock::now();
      auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
      std::optional<double> ackSeen;
      while (byTime ? seconds() < killAt : !ackSeen || seconds() < *ackSeen + extraMs / 1000) {
        if (!game.Pump(1)) break;
        if (!byTime && !ackSeen && Acks(game.output()) >= killAfterAck) ackSeen = seconds();
      }
      if (t == 0) fullSeconds = seconds();
      game.Kill();
      const int status = game.Wait();
      killed = status == 128 + SIGKILL;
      if (killed) ++killedBeforeEnd;
      output = game.output();
    }
    int acksHere = 0;
    for (auto& [k, v] : PrefLines(output)) {
      if (k.starts_with("k") || k == "counter") {
        acked[k] = v;
        ++acksHere;
      }
    }
    ackTotal += acksHere;
    const bool completed = output.find("Completa mapa") != std::string::npos;
    const int before = writesPerTrial / 2 + 1;  // writes before the map
    const std::string phase = !killed                ? "ran to its end"
                              : acksHere == 0        ? "before the first write"
                              : acksHere < before    ? "writing"
                              : !completed           ? "playing"
                              : acksHere < writesPerTrial + 1 ? "map completed, writing"
                                                     : "after the last write";
    ++phases[phase];

    std::vector<std::string> keys{"MAPAS", "Estrelas"};
    for (auto& [k, v] : acked) keys.push_back(k);
    int status = 0;
    std::string verifyOutput;
    auto values = Verify(data, keys, status, verifyOutput);
    if (status != 0 || !values.contains("MAPAS")) {
      ++failedStarts;
      problems.push_back("trial " + std::to_string(t) + ": the game did not start (status " +
                         std::to_string(status) + ")");
      continue;
    }
    if (verifyOutput.find("[Prefs]") != std::string::npos) ++repairs;
    for (auto& [k, v] : acked) {
      // A later write of the key that was cut off before its acknowledgement may be there.
      if (values[k] != v && !(Order(values[k]) > Order(v) && Order(values[k]) <= Order("c" + std::to_string(t)))) {
        ++lost;
        problems.push_back("trial " + std::to_string(t) + ": " + k + " = " + values[k] +
                           ", acknowledged " + v);
        v = values[k];  // counted once
      }
    }
    if (values["MAPAS"] != oldMapas && values["MAPAS"] != newMapas) {
      ++torn;
      problems.push_back("trial " + std::to_string(t) + ": MAPAS = " + values["MAPAS"]);
    }
    int now = -1;
    try {
      now = std::stoi(values["Estrelas"]);
    } catch (...) {
    }
    if (now < estrelas || now > estrelas + 6) {
      ++torn;
      problems.push_back("trial " + std::to_string(t) + ": Estrelas = " + values["Estrelas"] +
                         " after " + std::to_string(estrelas));
    } else {
      estrelas = now;
    }
    if ((t + 1) % 25 == 0) std::cout << "kill: " << t + 1 << " trials" << std::endl;
  }

  std::cout << "kill: trials " << trials << ", killed before their end " << killedBeforeEnd
            << ", writes acknowledged " << ackTotal << ", acknowledged writes lost " << lost
            << ", torn values " << torn << ", failed starts " << failedStarts
            << ", starts that repaired the store " << repairs << "\n";
  std::cout << "kill: a whole trial runs " << fullSeconds << " s; kills landed:";
  for (auto& [p, n] : phases) std::cout << " " << p << " " << n << ";";
  std::cout << "\n";
  for (size_t i = 0; i < problems.size() && i < 20; ++i) std::cout << "  " << problems[i] << "\n";
  return lost == 0 && torn == 0 && failedStarts == 0 ? 0 : 1;
}

// ---- the fast cases ----

// A small tmpfs of its own (needs root).
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, size_t bytes) : at_(at) {
    fs::create_directories(at);
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool MakeReadOnly() {
    return mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  void Fill() {
    std::ofstream out(at_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), block.size())) {
    }
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// The player's progress before the fault: map 1 completed, then the game closed.
bool Progress(const fs::path& data) {
  auto [status, out] = Run(data, std::string(kPlayMap1) + "quit\n");
  return status == 0;
}

// The star balance in the last good copy beside the store; -1 when it holds none.
long CopiedStars(const fs::path& data) {
  std::ifstream in(data / "prefs.sqlite.backup", std::ios::binary);
  const hop::prefs::Reading copy = hop::prefs::Read({std::istreambuf_iterator<char>(in), {}});
  const auto it = copy.rows.find("Estrelas");
  return it == copy.rows.end() || !it->second.isInt ? -1 : static_cast<long>(it->second.i);
}

// The same, but the game is killed once the map's stars are in and the store's thread has
// written the copy taken when the map was completed: only that copy can hold them.
bool ProgressKilledAfterTheMap(const fs::path& data) {
  const fs::path file = gScripts / "killed-after-the-map.script";
  WriteBytes(file, std::string(kPlayMap1) + "pref get Estrelas\nframes 1000000\nquit\n");
  Game game(data, file);
  while (game.output().find("Estrelas = 6") == std::string::npos) {
    if (!game.Pump(5)) return false;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (CopiedStars(data) != 6) {
    if (Clock::now() > deadline || !game.Pump(5)) return false;
  }
  game.Kill();
  game.Wait();
  return true;
}

struct Case {
  const char* name;
  bool needsRoot;
  // Breaks the data folder; returns the folder the game is to use.
  std::function<fs::path(const fs::path& work, const fs::path& data, std::optional<SmallDisk>&)> make;
  const char* logSays;    // what the game's log must say
  const char* keptAside;  // a name in the folder that starts so: the old file kept
  int estrelas;           // the star balance the game starts with
  bool writable;          // the game can still keep new progress
};

int Cases() {
  const Case cases[] = {
      {"garbage in place of the store", false,
       [](const fs::path&, const fs::path& data, auto&) {
         WriteBytes(data / "prefs.sqlite", std::string(5000, '\x42'));
         return data;
       },
       "is not a usable store", "prefs.sqlite.corrupt-", 6, true},
      {"garbage in place of the store after a kill at the map's end", false,
       [](const fs::path&, const fs::path& data, auto&) {
         fs::remove_all(data);
         if (!ProgressKilledAfterTheMap(data)) return fs::path();
         fs::remove(data / "prefs.sqlite-wal");
         fs::remove(data / "prefs.sqlite-shm");
         WriteBytes(data / "prefs.sqlite", std::string(5000, '\x42'));
         return data;
       },
       "from the last good copy", "prefs.sqlite.corrupt-", 6, true},
      {"a folder in place of the store", false,
       [](const fs::path&, const fs::path& data, auto&) {
         fs::remove(data / "prefs.sqlite");
         fs::create_directory(data / "prefs.sqlite");
         return data;
       },
       "is not a usable store", "prefs.sqlite.corrupt-", 6, true},
      {"another store's -wal beside the store", false,
       [](const fs::path& work, const fs::path& data, auto&) {
         // A game killed in the middle of its own writes leaves its log behind.
         const fs::path other = work / "other";
         fs::create_directories(other);
         {
           hop::PrefStore* s = nullptr;
           const pid_t child = fork();
           if (child == 0) {
             s = new hop::PrefStore(hop::PrefStore::Open(other));
             s->SetInt("Estrelas", 500);
             _exit(0);
           }
           waitpid(child, nullptr, 0);
         }
         fs::copy_file(other / "prefs.sqlite-wal", data / "prefs.sqlite-wal");
         return data;
       },
       "belongs to another database", "prefs.sqlite-wal.foreign-", 6, true},
      {"a read-only data folder", true,
       [](const fs::path& work, const fs::path&, std::optional<SmallDisk>& disk) {
         disk.emplace(work / "disk", 1 << 20);
         if (!disk->mounted()) return fs::path();
         const fs::path data = work / "disk" / "data";
         Progress(data);
         disk->MakeReadOnly();
         return data;
       },
       "new progress will not be kept", nullptr, 6, false},
      {"a full disk", true,
       [](const fs::path& work, const fs::path&, std::optional<SmallDisk>& disk) {
         disk.emplace(work / "disk", 1 << 20);
         if (!disk->mounted()) return fs::path();
         const fs::path data = work / "disk" / "data";
         Progress(data);
         disk->Fill();
         return data;
       },
       "the disk is full", nullptr, 6, false},
  };

  int failed = 0, skipped = 0;
  for (const Case& c : cases) {
    Folder work;
    const fs::path data = work.path / "data";
    std::optional<SmallDisk> disk;
    if (!c.needsRoot && !Progress(data)) {
      std::cout << "FAIL " << c.name << ": map 1 could not be played first\n";
      ++failed;
      continue;
    }
    const fs::path use = c.make(work.path, data, disk);
    if (use.empty()) {
      std::cout << "SKIP " << c.name << ": cannot be set up here (a small disk of its own needs root)\n";
      ++skipped;
      continue;
    }
    auto [status, out] = Run(use, "pref get Estrelas\npref set Modelo 2\nquit\n");
    std::vector<std::string> wrong;
    if (status != 0) wrong.push_back("the game exited with " + std::to_string(status));
    if (out.find(c.logSays) == std::string::npos)
      wrong.push_back(std::string("the log does not say '") + c.logSays + "'");
    std::string estrelas;
    for (auto& [k, v] : PrefLines(out))
      if (k == "Estrelas") estrelas = v;
    if (estrelas != std::to_string(c.estrelas))
      wrong.push_back("Estrelas = '" + estrelas + "', expected " + std::to_string(c.estrelas));
    if (c.keptAside) {
      bool kept = false;
      for (const auto& e : fs::directory_iterator(use))
        kept |= e.path().filename().string().starts_with(c.keptAside);
      if (!kept) wrong.push_back(std::string("nothing kept aside as ") + c.keptAside + "*");
    }
    // A second start: the store is sound again, or still shown as it was.
    disk.reset();
    if (c.needsRoot) {
      // the disk is gone with its files; the first start's checks are the case
    } else {
      auto [again, out2] = Run(use, "pref get Modelo\npref get Estrelas\nquit\n");
      const auto lines = PrefLines(out2);
      const bool kept = std::find(lines.begin(), lines.end(),
                                  std::pair<std::string, std::string>{"Modelo", "2"}) != lines.end();
      if (again != 0) wrong.push_back("the second start exited with " + std::to_string(again));
      if (c.writable && !kept) wrong.push_back("a write after the repair was not kept");
    }
    if (wrong.empty()) {
      std::cout << "ok   " << c.name << "\n";
    } else {
      ++failed;
      std::cout << "FAIL " << c.name << ":";
      for (auto& w : wrong) std::cout << " " << w << ";";
      std::cout << "\n--- game output ---\n" << out << "---\n";
    }
  }
  if (failed) return 1;
  return skipped == static_cast<int>(std::size(cases)) ? 77 : 0;
}

// ---- soak ----

struct Sample {
  double minutes;
  long rssKb;
  int files;
};

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}
int OpenFiles(pid_t pid) {
  std::error_code ec;
  int n = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    ++n;
  }
  return n;
}

int Soak(double minutes, const std::string& extra) {
  Folder work;
  const fs::path data = work.path / "data";
  // One round: map 1 to its exit, the summary's replay button, the pause panel, another
  // character, a death off the start, the pause menu's restart, the start scene, two more
  // maps, an interstitial advert. Timed waits, not conditions: a
  // round that goes otherwise goes on all the same (the completions are counted).
  const std::string round =
      "wait 0.4\ntap right\nwait 0.3\ntap right\nwait 6.5\ntap right\nwait 5.8\ntap right\n"
      "wait 5.5\ncall Menus.BotaoRepetirFase\nwait 0.5\ncall Menus.BotaoPause\nframes 30\n"
      "call Menus.BotaoContinuar\nwait 0.3\ncall Menus.BotaoMudarPersonagem\nframes 10\n"
      "tap left\nwait 0.4\ntap left\nwait 6\ncall Menus.BotaoReiniciar\nwait 1\n"
      "scene 0\nwait 1\nscene 2\nwait 2\nscene 3\n"
      "wait 95\n" + extra +
      // The timed run is Bolota's. Over 90 s of play since the last advert: the map opens
      // with an interstitial, closable after 5 s.
      "pref set Modelo 1\nscene 1\nframes 400\ncall AdPanel.Close\nframes 2\n";
  // As many rounds as a script may hold (a round takes a second or more): the run is stopped
  // when the time is up.
  std::string script;
  const size_t rounds = ((1u << 20) - 100) / round.size();
  for (size_t r = 0; r < rounds; ++r) script += round;
  script += "quit\n";
  const fs::path file = work.path / "soak.script";
  WriteBytes(file, script);

  Game game(data, file);
  std::vector<Sample> samples;
  const auto start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count() / 60; };
  double next = 0;
  bool running = true;
  while (running && elapsed() < minutes) {
    if (elapsed() >= next) {
      samples.push_back({elapsed(), RssKb(game.pid()), OpenFiles(game.pid())});
      next += 10.0 / 60;
      // Keep only the tail of the output: the run prints a lot.
      std::cout << "soak: " << samples.back().minutes << " min, RSS " << samples.back().rssKb
                << " kB, open files " << samples.back().files << std::endl;
    }
    running = game.Pump(200);
  }
  const bool stillRunning = running;
  game.Kill();
  game.Wait();
  const std::string& out = game.output();
  std::cout << "soak: " << samples.size() << " samples over " << elapsed() << " min;";
  for (auto& [marker, count] : game.markers()) std::cout << " \"" << marker << "\" " << count << ";";
  std::cout << (stillRunning ? "" : " THE GAME ENDED EARLY") << "\n";
  if (!stillRunning) std::cout << out.substr(out.size() > 4000 ? out.size() - 4000 : 0) << "\n";
  return stillRunning ? 0 : 1;
}

}  // namespace

// ---- damage ----

// The store itself, without the game: a store with the game's keys is damaged in one place
// (a flipped bit, a run of garbage, a page of zeros) and opened; every key must read its
// value, or its value of the last good copy, and never anything else.
int Damage(int cases, unsigned seed) {
  std::mt19937 rng(seed);
  const std::vector<std::pair<std::string, std::string>> strings{
      {"MAPAS", "975310000000000000000"}, {"MODELOS", "110100"}, {"install", "-8585128493722415104"}};
  const std::vector<std::pair<std::string, int>> ints{
      {"Estrelas", 417}, {"Modelo", 3}, {"MAIORMAPA", 5}, {"UltimoMapa", 4}, {"VIBRAR", 0},
      {"PR0", 1}, {"PR1", 1}, {"Notifica1", 1}, {"ShootNum", 12}};
  const char* kinds[] = {"a flipped bit", "16 bytes of garbage", "a page of zeros"};
  int failed = 0;
  for (bool withCopy : {true, false}) {
    for (int kind = 0; kind < 3; ++kind) {
      int allBack = 0, missing = 0, wrong = 0, movedAside = 0;
      for (int c = 0; c < cases; ++c) {
        Folder folder;
        const fs::path data = folder.path / "data";
        {
          hop::PrefStore store = hop::PrefStore::Open(data);
          for (int k = 0; k < 40; ++k) store.SetString("filler" + std::to_string(k), std::string(90, 'x'));
          for (auto& [k, v] : strings) store.SetString(k, v);
          for (auto& [k, v] : ints) store.SetInt(k, v);
        }
        if (!withCopy) fs::remove(data / "prefs.sqlite.backup");
        std::string bytes;
        {
          std::ifstream in(data / "prefs.sqlite", std::ios::binary);
          bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
        if (kind == 0) {
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
        } else if (kind == 1) {
          for (size_t i = at; i < at + 16 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(rng());
        } else {
          const size_t page = at / 4096 * 4096;
          std::fill(bytes.begin() + page, bytes.begin() + std::min(bytes.size(), page + 4096), '\0');
        }
        WriteBytes(data / "prefs.sqlite", bytes);

        hop::PrefStore store = hop::PrefStore::Open(data);
        bool all = true;
        for (auto& [k, v] : strings) {
          const std::string got = store.GetString(k, "<none>");
          all &= got == v;
          missing += got == "<none>";
          wrong += got != v && got != "<none>";
        }
        for (auto& [k, v] : ints) {
          const bool has = store.HasKey(k);
          const int got = store.GetInt(k, -1);
          all &= got == v;
          missing += !has;
          wrong += has && got != v;
        }
        allBack += all;
        for (const auto& e : fs::directory_iterator(data))
          movedAside += e.path().filename().string().starts_with("prefs.sqlite.corrupt-");
      }
      std::cout << "damage: " << kinds[kind] << (withCopy ? ", with" : ", without")
                << " the last good copy: " << cases << " cases, every key right in " << allBack
                << ", keys missing " << missing << ", keys with a wrong value " << wrong
                << ", stores moved aside " << movedAside << "\n";
      failed += wrong;
      if (withCopy) failed += cases - allBack;
    }
  }
  return failed == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: prefs_faults GAME cases | kill [TRIALS] [SEED] | damage [CASES] [SEED] | "
                 "soak [MINUTES] [EXTRA]\n";
    return 2;
  }
  gGame = argv[1];
  const std::string mode = argv[2];
  signal(SIGPIPE, SIG_IGN);
  Folder scripts;
  gScripts = scripts.path;
  if (mode == "cases") return Cases();
  if (mode == "kill") {
    const int trials = argc > 3 ? std::stoi(argv[3]) : 200;
    const unsigned seed = argc > 4 ? static_cast<unsigned>(std::stoul(argv[4])) : std::random_device{}();
    std::cout << "kill: seed " << seed << "\n";
    return Kill(trials, seed);
  }
  if (mode == "damage") {
    const int cases = argc > 3 ? std::stoi(argv[3]) : 100;
    const unsigned seed = argc > 4 ? static_cast<unsigned>(std::stoul(argv[4])) : 1;
    return Damage(cases, seed);
  }
  if (mode == "soak") {
    std::string extra;
    if (argc > 4) {
      std::ifstream in(argv[4]);
      extra.assign(std::istreambuf_iterator<char>(in), {});
    }
    return Soak(argc > 3 ? std::stod(argv[3]) : 30, extra);
  }
  std::cerr << "unknown mode " << mode << "\n";
  return 2;
}

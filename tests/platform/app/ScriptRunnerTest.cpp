/*
 * Tests the script runner at two levels. The Script tests parse a text in this process and drive
 * an Engine frame by frame through RunScript, with Tapper components recording what input reached
 * the game. The Program tests start the built executable through the shell and judge it by exit
 * status, output and the files it leaves. At both levels 0 means the script passed, 1 that a
 * command failed while running and 2 that the script could not be read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/app/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"

namespace hop::test {

// Counts game taps and keys, and exposes a method for `call`.
class Tapper : public Behaviour {
 public:
  int taps = 0;
  int keys = 0;
  float lastX = 0;
  float quando = -1;  // game time of the last tap
  int chamado = 0;
  // The scene gives its second object "outro" here, which lets a script tell Tapper#2 from the
  // first.
  std::string estado = "pronto";
  void Update() override {
    // True only in the frame the button goes down. A drag therefore counts as one tap, and lastX
    // keeps the place where it began.
    if (Input::GetMouseButtonDown(0)) {
      ++taps;
      lastX = Input::mousePosition().x;
      quando = Time::time();
    }
    if (Input::GetKeyDown(Key::end)) ++keys;
  }
  void Chama(int n) { chamado = n; }
  // Scripts and scene JSON reach the members by these strings, so renaming one here breaks the
  // texts that use it.
  static void Reflect(TypeBuilder<Tapper>& t) {
    t.Field("taps", &Tapper::taps)
        .Field("keys", &Tapper::keys)
        .Field("lastX", &Tapper::lastX)
        .Field("quando", &Tapper::quando)
        .Field("chamado", &Tapper::chamado)
        .Field("estado", &Tapper::estado)
        .Method("Chama", &Tapper::Chama);
  }
};
HOP_COMPONENT(Tapper)

namespace {

// Mirrors what the program would return. For an unreadable script, out holds the parse error
// instead of printed lines.
struct ScriptResult {
  int exit = 0;
  std::string out;
};

// Runs a script against a one-object scene in this process.
ScriptResult RunScript(const std::string& text, float atraso = 0, unsigned long long seed = 0) {
  // Keeps saved values in memory, so the tests neither read nor change preferences on disk.
  PlayerPrefs::OpenInMemory();
  Engine engine;
  EXPECT_TRUE(
      engine.LoadSceneJson(R"({"objects": [{"name": "T", "components": [{"type": "Tapper"}]},
                                                   {"name": "U", "components": [{"type": "Tapper", "estado": "outro"}]}]})"));
  std::string error;
  auto runner = ScriptRunner::Parse(text, "t.script", error);
  // A script is parsed whole before the first frame, so a bad line anywhere means none of it runs.
  if (!runner) return {ScriptRunner::kExitUnreadable, error};
  std::ostringstream out;
  runner->out = &out;
  runner->SetTapJitter(atraso, seed);
  // The limit keeps a script that never finishes from hanging the test. It allows 100000 frames,
  // about 28 minutes of game time.
  for (int guard = 0; guard < 100000; ++guard) {
    // Input opens its new frame first, then the script has its turn, so a tap it sends is there
    // when engine.Frame runs Update. The script gets a second turn after the frame, and either
    // turn can end the run.
    Input::BeginFrame(1.0f / 60);
    if (runner->BeforeFrame(engine) != ScriptRunner::Status::running) break;
    engine.Frame(1.0f / 60);
    if (runner->AfterFrame(engine) != ScriptRunner::Status::running) break;
  }
  PlayerPrefs::Close();
  return {runner->status() == ScriptRunner::Status::failed ? ScriptRunner::kExitFailed : 0,
          out.str()};
}

TEST(Script, TapsKeysWaitsAndFields) {
  ScriptResult r = RunScript(R"(
    # two taps, a key, then checks
    tap left
    tap 500 100
    key End
    frames 3
    wait 0.5
    expect Tapper.taps == 2
    expect Tapper.lastX == 500
    expect Tapper.keys == 1
    expect Tapper#2.estado == outro
    expect time.time >= 0.5
    print Tapper.estado
    call Tapper.Chama 7
    expect Tapper.chamado == 7
    pref set Estrelas 12
    pref set Nome ana
    pref get Estrelas
    pref get Nome
    pref delete-all
    pref get Estrelas
    print scene.count
  )");
  EXPECT_EQ(r.exit, 0) << r.out;
  EXPECT_NE(r.out.find("Tapper.estado = pronto\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Estrelas = 12\nNome = ana\nEstrelas = <none>\n"), std::string::npos)
      << r.out;
}

// Late taps: each goes down 0 to 0.4 s after its line is reached, one seed repeats its draws,
// and other seeds draw other delays.
TEST(Script, TapsComeLateByTheirSeedsDraw) {
  const std::string script = "wait 1\ntap right\nprint Tapper.quando\nwait 1\ntap left\n"
                             "print Tapper.quando\nexpect Tapper.taps == 2\n";
  // Runs the script once and returns the game times of its two taps, read back from the printed
  // lines. The 16 skips "Tapper.quando = ", and stod stops at the line's end.
  auto atrasos = [&](unsigned long long seed, float atraso = 0.4f) {
    const ScriptResult r = RunScript(script, atraso, seed);
    EXPECT_EQ(r.exit, 0) << r.out;
    std::vector<double> quando;
    for (size_t i = r.out.find("Tapper.quando = "); i != std::string::npos;
         i = r.out.find("Tapper.quando = ", i + 1))
      quando.push_back(std::stod(r.out.substr(i + 16)));
    EXPECT_EQ(quando.size(), 2u) << r.out;
    return quando;
  };
  // With no delay allowed this gives the base time: one second of waiting plus one frame, about
  // 1.0167.
  const auto noTempo = atrasos(1, 0);  // a tap goes down in the frame after its line
  ASSERT_EQ(noTempo.size(), 2u);
  EXPECT_NEAR(noTempo[0], 1 + 1.0 / 60, 1e-3);
  std::vector<std::vector<double>> vistos;
  for (unsigned long long seed = 1; seed <= 5; ++seed) {
    const auto q = atrasos(seed);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_GE(q[0], 1 - 1e-6);
    // The latest first tap is the base time plus the full 0.4 s, with one frame of slack for
    // rounding to frames: about 1.434.
    EXPECT_LE(q[0], noTempo[0] + 0.4 + 1.0 / 60 + 1e-3);
    // The second wait starts only after the first tap has gone down, so a late first tap never
    // shortens the gap.
    EXPECT_GE(q[1] - q[0], 1 - 1e-6);
    EXPECT_LE(q[1] - q[0], 1.4 + 3.0 / 60 + 1e-3);
    EXPECT_EQ(q, atrasos(seed)) << "seed " << seed << " repeats";
    vistos.push_back(q);
  }
  std::sort(vistos.begin(), vistos.end());
  // unique drops only neighbouring repeats, hence the sort. Taps fall on whole frames, about 24 of
  // them in 0.4 s, so two seeds may land on the same pair; four different pairs out of five are
  // enough.
  EXPECT_GE(std::unique(vistos.begin(), vistos.end()) - vistos.begin(), 4);
}

TEST(Script, DragPressesMovesAndReleases) {
  ScriptResult r =
      RunScript("drag 10 10 200 10 0.25\nexpect Tapper.taps == 1\nexpect Tapper.lastX == 10\n");
  EXPECT_EQ(r.exit, 0) << r.out;
}

TEST(Script, FailuresGiveStatusOneWithLineAndValue) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"frames 1\nexpect Tapper.taps == 3\n", "t.script:2: expect failed: Tapper.taps = 0"},
      {"until Tapper.taps > 0 timeout 0.2\n", "t.script:1: until timed out: Tapper.taps = 0"},
      {"expect Nada.x == 1\n", "t.script:1: expect failed: Nada.x = <none>"},
      {"call Tapper.Voar\n", "t.script:1: call failed: no active Tapper.Voar"},
  };
  for (const Case& c : cases) {
    ScriptResult r = RunScript(c.script);
    EXPECT_EQ(r.exit, ScriptRunner::kExitFailed) << c.script;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST(Script, UnreadableScriptsGiveStatusTwoWithTheLine) {
  const char* cases[][2] = {
      {"frames 1\nfly away\n", "t.script:2: unknown command 'fly'"},
      {"tap middle\n", "t.script:1: tap takes left, right or X Y"},
      {"until Tapper.taps = 1 timeout 2\n",
       "t.script:1: until takes FIELD OP VALUE timeout SECONDS"},
      {"\n\nkey NoSuchKey\n", "t.script:3: unknown key"},
      {"frames -2\n", "t.script:1: frames takes a count"},
  };
  for (auto& c : cases) {
    ScriptResult r = RunScript(c[0]);
    EXPECT_EQ(r.exit, ScriptRunner::kExitUnreadable);
    EXPECT_EQ(r.out, c[1]);
  }
}

// The expect sees frame 30 exactly, so no frame passes between an until that is met and the next
// line. The last line would fail if quit did not end the script before it.
TEST(Script, QuitEndsEarlyAndUntilWaitsForTheValue) {
  ScriptResult r = RunScript(
      "until time.frame >= 30 timeout 5\nexpect time.frame == 30\nquit\nexpect Tapper.taps == "
      "99\n");
  EXPECT_EQ(r.exit, 0) << r.out;
}

// The program itself: options, scenes from the build, exit statuses and the dump.
struct Program : ::testing::Test {
  // The process id and test name keep tests that run side by side out of each other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("hop-app-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Writes the script, runs the program on it without a window and returns its exit status. Both
  // output streams go to one file, which is copied to out if given. The data folder survives from
  // one call to the next within a test.
  int Exec(const std::string& args, const std::string& script, std::string* out = nullptr) {
    const auto scriptPath = dir / "s.script";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program opens it.
    std::ofstream(scriptPath) << script;
    const std::string cmd = std::string(HOPRALLY_EXE) + " --headless --data-dir " +
                            (dir / "data").string() + " --script " + scriptPath.string() + " " +
                            args + " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    if (out) {
      std::ifstream in(dir / "out.txt");
      *out = std::string(std::istreambuf_iterator<char>(in), {});
    }
    // system returns a wait status, not the exit code itself; on Linux an exit of 2 arrives as
    // 512.
    return WEXITSTATUS(status);
  }
};

TEST_F(Program, ExitStatusesAndDump) {
  std::string out;
  EXPECT_EQ(Exec("", "frames 2\nprint scene.count\nquit\n", &out), 0) << out;
  EXPECT_NE(out.find("scene.count = "), std::string::npos) << out;
  // A count cannot be -1, so this expect is sure to fail and give status 1.
  EXPECT_EQ(Exec("", "frames 1\nexpect scene.count == -1\n", &out), 1) << out;
  EXPECT_EQ(Exec("", "bogus\n", &out), 2) << out;
  EXPECT_NE(out.find("s.script:1: unknown command 'bogus'"), std::string::npos) << out;

  const auto dump = (dir / "d.json").string();
  EXPECT_EQ(Exec("", "frames 1\ndump " + dump + "\n"), 0);
  std::ifstream in(dump);
  const auto j = nlohmann::json::parse(in);
  EXPECT_TRUE(j["objects"].is_array());
}

TEST_F(Program, SceneCommandLoadsByBuildIndex) {
  std::string out;
  EXPECT_EQ(Exec("", "frames 2\nscene 2\nexpect scene.index == 2\nprint time.scale\n", &out), 0) << out;
  EXPECT_NE(out.find("time.scale = 1"), std::string::npos) << out;
}

// Two separate processes share only the data folder, so the value must reach the disk before the
// first one exits.
TEST_F(Program, PrefsPersistBetweenRuns) {
  std::string out;
  EXPECT_EQ(Exec("", "pref set UltimoMapa 3\n"), 0);
  EXPECT_EQ(Exec("", "pref get UltimoMapa\n", &out), 0);
  EXPECT_NE(out.find("UltimoMapa = 3"), std::string::npos) << out;
}

// The map tools ask the program which component types exist.
TEST_F(Program, ListTypesPrintsTheRegisteredComponentTypes) {
  std::string out;
  ASSERT_EQ(Exec("--list-types", "", &out), 0) << out;
  // The newlines on both sides make each name match a whole line, not part of a longer name. The
  // one put before the output lets the first line match as well.
  for (const char* tipo : {"\nControle\n", "\nMenus\n", "\nBoxCollider\n", "\nMusica\n"})
    EXPECT_NE(("\n" + out).find(tipo), std::string::npos) << tipo << out;
}

// "9" adds 300 stars, "0" deletes every saved key and Space collapses the ragdoll: a player's
// keyboard reaches none of them; --dev or a script's `dev` line turns them on.
TEST_F(Program, DevelopmentKeysAnswerOnlyInDevelopmentMode) {
  // The saved key is set first so that its deletion can be seen, and the keys are pressed after 30
  // frames in the scene. Key 0 comes last, just before the value is read back.
  const std::string teclas =
      "pref set MAIORMAPA 4\nframes 30\nkey 9\nframes 2\nprint Controle.estrelas\n"
      "key Space\nframes 2\nprint Puppet.state\nkey 0\nframes 2\npref get MAIORMAPA\n";
  const struct {
    const char* args;
    const char* antes;
    bool dev;
  } casos[] = {{"", "", false}, {"--dev", "", true}, {"", "dev\n", true}};
  for (const auto& c : casos) {
    // Each case starts without saved data, so nothing from the case before it can affect the star
    // count or the saved key.
    std::filesystem::remove_all(dir / "data");
    std::string out;
    ASSERT_EQ(Exec(std::string("--scene 1 ") + c.args, c.antes + teclas, &out), 0) << out;
    const auto tem = [&](const char* linha) { return out.find(linha) != std::string::npos; };
    // Each line must appear exactly when development mode is on. The last check is the reverse: in
    // normal play the saved 4 has to survive.
    EXPECT_EQ(tem("Controle.estrelas = 300"), c.dev) << c.args << c.antes << "\n" << out;
    EXPECT_EQ(tem("Puppet.state = dead"), c.dev) << c.args << c.antes << "\n" << out;
    EXPECT_EQ(tem("MAIORMAPA = <none>"), c.dev) << c.args << c.antes << "\n" << out;
    EXPECT_EQ(tem("MAIORMAPA = 4"), !c.dev) << c.args << c.antes << "\n" << out;
  }
}

}  // namespace
}  // namespace hop::test

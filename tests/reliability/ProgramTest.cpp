// The program refuses what it cannot run, and the star balance saturates, in the real game.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace hop::test {
namespace fs = std::filesystem;

// Runs the real game executable headless through the shell and judges it by its exit status and
// printed text. Each test gets its own temporary folder, which holds the game's data, the script
// and the captured output, and is removed afterwards. Runs within one test share the data folder,
// so a later run can read back what an earlier one stored.
struct Program : ::testing::Test {
  // The process id and test name keep tests that run at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() /
                 ("hop-program-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  // The arguments reach the shell unquoted, so spaces split them. Each run overwrites out.txt, and
  // stderr is sent there after stdout so that error messages are captured too.
  int Run(const std::string& args, std::string* out = nullptr) {
    std::string cmd = HOPRALLY_EXE;
    for (const std::string& part :
         {std::string(" --headless --data-dir "), (dir / "data").string(), " " + args,
          " > " + (dir / "out.txt").string(), std::string(" 2>&1")})
      cmd.append(part);
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    if (out) *out = text;
    return WEXITSTATUS(status);
  }
  std::string Script(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. A second call replaces the first script.
    std::ofstream(dir / "s.script") << text;
    return (dir / "s.script").string();
  }
};

TEST_F(Program, OptionsOutOfRangeAreRefusedBeforeTheGameStarts) {
  const char* refused[] = {
      "--frames 9223372036854775808", "--frames 1000000001", "--frames -1",
      "--size 100000x960",            "--size 0x0",          "--size 540x960x",
      "--size 99999999999999999999x5", "--fps 0",            "--fps 1001",
      "--scene 99999999999",
  };
  for (const char* args : refused) {
    std::string out;
    const int status = Run(args, &out);
    EXPECT_NE(status, 0) << args;
    EXPECT_NE(status, 2) << args << ": a refused option is not a refused script";
    EXPECT_EQ(out.find("<START>"), std::string::npos) << args << ": the game started\n" << out;
  }
  // Valid values must still pass, or a game that never starts would satisfy the loop above.
  EXPECT_EQ(Run("--frames 2 --size 64x64"), 0);
}

TEST_F(Program, AScriptThatCannotBeReadExitsTwo) {
  const std::string folder = dir.string(), missing = (dir / "none.script").string();
  const std::pair<const std::string*, const char*> cases[] = {
      {&folder, "is a folder"},
      {&missing, "cannot read"},
  };
  for (auto [script, message] : cases) {
    std::string out;
    EXPECT_EQ(Run("--script " + *script, &out), 2) << *script << "\n" << out;
    EXPECT_NE(out.find(*script + ":0: cannot read the script"), std::string::npos) << out;
    EXPECT_NE(out.find(message), std::string::npos) << out;
  }
  std::string out;
  // This device never ends, so the read has to stop at the size limit rather than wait for the end
  // of the file.
  EXPECT_EQ(Run("--script /dev/zero", &out), 2) << out;
  EXPECT_NE(out.find("is larger than 1048576 bytes"), std::string::npos) << out;
}

TEST_F(Program, AQuotedDigitStringIsStoredAsAString) {
  std::string out;
  EXPECT_EQ(Run("--frames 3 --script " + Script("pref set Codigo \"0123\"\npref set Conta 42\n"
                                                 "pref set Nome \"ana maria\"\nframes 1\n")),
            0);
  EXPECT_EQ(Run("--frames 3 --script " +
                    Script("expect text.x == x\npref get Codigo\npref get Conta\npref get Nome\n"),
                &out),
            0)
      << out;
  // The leading zero shows that the quoted digits were not turned into the number 123.
  EXPECT_NE(out.find("Codigo = 0123\nConta = 42\nNome = ana maria\n"), std::string::npos) << out;
}

// Stored near the ends of the integers, the balance stops there instead of wrapping.
TEST_F(Program, TheStarBalanceSaturates) {
  std::string out;
  // Spending a negative amount adds stars: 2147483600 + 100 would be 2147483700, so the balance
  // stops at 2147483647. The amount -2147483648 has no positive counterpart in 32 bits, so
  // negating it first would overflow.
  const int status = Run("--scene 1 --script " + Script(R"(pref set Estrelas 2147483600
wait 0.3
expect Controle.estrelas == 2147483600
call Controle.GastouEstrelas -100
expect Controle.estrelas == 2147483647
call Controle.GastouEstrelas -2147483648
expect Controle.estrelas == 2147483647
pref set Estrelas -2147483600
call Controle.GastouEstrelas 2147483647
expect Controle.estrelas == -2147483648
pref get Estrelas
)"),
                         &out);
  EXPECT_EQ(status, 0) << out;
  // The limit must also reach the stored preference, not just the balance in memory.
  EXPECT_NE(out.find("Estrelas = -2147483648"), std::string::npos) << out;
}

}  // namespace hop::test

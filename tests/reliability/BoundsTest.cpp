// Reading data never trusts its size, its depth or where its links lead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsSettings.h"

namespace hop::test {
namespace fs = std::filesystem;

// A scratch folder that lives as long as one test. The process id and test name in its path keep
// parallel runs apart.
struct Folder {
  fs::path root = fs::temp_directory_path() /
                  ("hop-bounds-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() { fs::create_directories(root / "assets/templates"); }
  ~Folder() {
    // The asset root is reset before the folder it may point to is deleted.
    Assets::ResetRoot();
    fs::remove_all(root);
  }
  void Write(const fs::path& p, const std::string& text) const {
    // Opening a file for writing does not create its folders, so they are made first.
    fs::create_directories((root / p).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read.
    std::ofstream(root / p) << text;
  }
};

// Nested(2) gives "[[]]", a valid document whatever the depth, so a refusal can only come from the
// nesting.
std::string Nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(Depth, RefusedBeforeParsingAtAnyDepthAndAllowedUpToTheLimit) {
  std::string why;
  // The limit itself is still allowed; one level more is the first case refused below.
  EXPECT_TRUE(ParseJson(Nested(kMaxJsonDepth), why)) << why;
  // Brackets inside strings are text, not nesting.
  EXPECT_TRUE(ParseJson("[\"" + std::string(1000, '[') + "\\\"{\"]", why)) << why;
  // Millions of levels could exhaust the stack of a recursive parser, so the depth has to be
  // checked before parsing begins.
  for (int depth : {kMaxJsonDepth + 1, 100'000, 5'000'000}) {
    // Cleared so that the message checked is from this round.
    why.clear();
    EXPECT_FALSE(ParseJson(Nested(depth), why)) << depth;
    EXPECT_EQ(why, "nests deeper than 64 levels");
  }
  // A scene and a template file take the same bound, named with the file.
  Folder f;
  f.Write("assets/templates/deep.json", "{\"children\": " + Nested(200'000) + "}");
  Assets::SetRoot((f.root / "assets").string());
  Engine engine;
  // The second argument is the name that the error puts in front of its message.
  EXPECT_FALSE(engine.LoadSceneJson("{\"objects\": " + Nested(200'000) + "}", "scenes/x.json"));
  EXPECT_EQ(engine.lastError(), "scenes/x.json: nests deeper than 64 levels");
  EXPECT_FALSE(Assets::LoadJson("templates/deep.json", &why));
  EXPECT_EQ(why, "templates/deep.json: nests deeper than 64 levels");
}

TEST(Confine, SymbolicLinksOutOfAssetsAreRefusedAndLinksWithinAreFollowed) {
  Folder f;
  f.Write("outside.json", R"({"secret": 1})");
  f.Write("assets/templates/real.json", R"({"name": "R"})");
  fs::create_symlink(f.root / "outside.json", f.root / "assets/templates/out.json");
  // The link leads to the parent of assets, so "up/outside.json" gets out without any ".." in its
  // text. Checking the path's spelling would not catch it; the links have to be resolved.
  fs::create_directory_symlink(f.root, f.root / "assets/up");
  // A relative link target is resolved from the link's own folder, so this one stays inside.
  fs::create_symlink("real.json", f.root / "assets/templates/alias.json");
  Assets::SetRoot((f.root / "assets").string());
  std::string why;
  EXPECT_FALSE(Assets::ReadText("templates/out.json", &why));
  // The message gives the path as it was asked for, not where the link leads.
  EXPECT_EQ(why, "path 'templates/out.json' leads out of assets/");
  EXPECT_FALSE(Assets::LoadJson("up/outside.json", &why));
  EXPECT_EQ(why, "path 'up/outside.json' leads out of assets/");
  EXPECT_TRUE(Assets::LoadJson("templates/alias.json", &why)) << why;
  // The root itself may be reached through a link.
  fs::create_directory_symlink(f.root / "assets", f.root / "linked");
  // The root must be resolved as well as the file. Otherwise the file's real path would not begin
  // with the linked root and would seem to lie outside.
  Assets::SetRoot((f.root / "linked").string());
  EXPECT_TRUE(Assets::ReadText("templates/real.json", &why)) << why;
}

TEST(Confine, ReadsAreBoundedAndFoldersRefused) {
  Folder f;
  std::string why;
  EXPECT_FALSE(ReadFileBounded(f.root.string(), 100, why));
  EXPECT_NE(why.find("is a folder"), std::string::npos) << why;
  // This device never ends, so the limit must hold while reading and cannot rest on a size asked
  // for beforehand. 1 << 16 is the 65536 in the message.
  EXPECT_FALSE(ReadFileBounded("/dev/zero", 1 << 16, why));
  EXPECT_NE(why.find("is larger than 65536 bytes"), std::string::npos) << why;
  f.Write("a.txt", std::string(100, 'x'));
  // The limit is inclusive: 100 bytes pass with a limit of 100 and are refused with 99.
  EXPECT_EQ(ReadFileBounded((f.root / "a.txt").string(), 100, why).value_or(""),
            std::string(100, 'x'));
  EXPECT_FALSE(ReadFileBounded((f.root / "a.txt").string(), 99, why));
}

TEST(Counters, SaturateAtTheEndsOfTheirType) {
  struct Case {
    // Results past either end stay at that end. 0 - INT_MIN would be one more than INT_MAX, so
    // subtracting by adding the negated value would overflow on the negation. -5 - INT_MAX falls 4
    // below INT_MIN and stops there.
    int a, b, sum, diff;
  } cases[] = {
      {1, 2, 3, -1},
      {INT_MAX, 1, INT_MAX, INT_MAX - 1},
      {INT_MAX - 5, 300, INT_MAX, INT_MAX - 305},
      {INT_MIN, -1, INT_MIN, INT_MIN + 1},
      {0, INT_MIN, INT_MIN, INT_MAX},  // spending the smallest integer
      {-5, INT_MAX, INT_MAX - 5, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(SaturatingSub(c.a, c.b), c.diff) << c.a << " - " << c.b;
  }
  // The type is named so that the literal 1 is taken as a long long too.
  EXPECT_EQ(SaturatingAdd<long long>(LLONG_MAX, 1), LLONG_MAX);
}

}  // namespace hop::test

namespace hop::test {

// The settings files go through the same reader: a bad value is refused with the path of its
// field, and a good file reads as before.
TEST(DataFiles, PhysicsSettingsAreReadByTheReflectionTable) {
  struct Case {
    const char* json;
    // Compared as the whole message: the path of the field, down to the key or index such as
    // "layers.32" or "ignore[0]", then the reason.
    const char* error;
  } cases[] = {
      {R"({"substeps": 0})", "substeps: expected a whole number from 1 to 64"},
      {R"({"substeps": 9223372036854775807})", "substeps: the number is out of range"},
      {R"({"gravity": [0, 1e300, 0]})", "gravity: the number is out of range"},
      {R"({"sleepLinearVelocity": "x"})", "sleepLinearVelocity: expected a number"},
      {R"({"layers": {"32": "Fora"}})", "layers.32: not a layer number 0..31"},
      {R"({"layers": {"3": "A", "4": "A"}})", "layers: layers 3 and 4 share the name 'A'"},
      {R"({"ignore": [["Default"]]})", "ignore[0]: expected a pair of layers"},
      {R"({"ignore": [["Default", "Nada"]]})", "ignore[0]: unknown layer 'Nada'"},
      {R"({"gravidade": [0, 0, 0]})", "gravidade: unknown field"},
  };
  for (const Case& c : cases) {
    PhysicsSettings s;
    std::string why;
    // Each text is valid JSON, so the refusal comes from reading the settings. 1e300, for example,
    // fits a double but not a float.
    EXPECT_FALSE(PhysicsSettings::FromJson(nlohmann::json::parse(c.json), s, why)) << c.json;
    EXPECT_EQ(why, c.error) << c.json;
  }
  PhysicsSettings s;
  std::string why;
  // The ignored pair mixes a name and a number. The JSON library's default object sorts its keys,
  // so "ignore" comes before "layers" when walked in order, yet the name must still be found.
  ASSERT_TRUE(PhysicsSettings::FromJson(
      nlohmann::json::parse(R"({"substeps": 2, "layers": {"9": "Chao", "10": "Bola"},
                               "ignore": [["Chao", 10]], "gravity": [0, -5, 0]})"),
      s, why))
      << why;
  EXPECT_EQ(s.substeps, 2);
  EXPECT_EQ(s.NameToLayer("Bola"), 10);
  // Only the listed pair is switched off; layer 9 still collides with itself.
  EXPECT_FALSE(s.Collide(9, 10));
  EXPECT_TRUE(s.Collide(9, 9));
  EXPECT_EQ(s.gravity.y, -5.0f);
}

}  // namespace hop::test

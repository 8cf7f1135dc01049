// The clip pack: the build's pack gives every shipped clip exactly as its JSON reads, and a
// pack that is stale or damaged is passed over for the JSON.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "AnimFixture.h"
#include "platform/anim/ClipPack.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "support/TempAssets.h"

namespace hop {
namespace {

// Compares the bytes rather than using ==, so 0.0 and -0.0 count as different and a NaN matches
// its own copy. This is the equality that a bit-for-bit claim needs.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Same length and the same bytes; an empty curve's data may be null, which memcmp may not see.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The sizes are checked with ASSERT, which returns from this helper only; the caller carries on
// with the next curve. what names the curve in the message.
template <class T>
void ExpectSameCurve(const Curve<T>& a, const Curve<T>& b, const std::string& what) {
  ASSERT_EQ(a.times.size(), b.times.size()) << what;
  ASSERT_EQ(a.values.size(), b.values.size()) << what;
  EXPECT_TRUE(SameBits(a.times, b.times)) << what << " times";
  EXPECT_TRUE(SameBits(a.values, b.values)) << what << " values";
}

// The number of events is a fatal check because the loop below indexes both lists by the same i.
// Bones are matched by index, and kHumanoid only lends the name for the message.
void ExpectSameClip(const Clip& a, const Clip& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_TRUE(SameBits(a.length, b.length));
  EXPECT_EQ(a.loop, b.loop);
  for (std::size_t i = 0; i < kBoneCount; ++i)
    ExpectSameCurve(a.rotations[i], b.rotations[i], std::string(kHumanoid[i].name));
  ExpectSameCurve(a.rootOffset, b.rootOffset, "rootOffset");
  ExpectSameCurve(a.rootPosition, b.rootPosition, "rootMotion.position");
  ExpectSameCurve(a.rootYaw, b.rootYaw, "rootMotion.yaw");
  ASSERT_EQ(a.events.size(), b.events.size());
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    EXPECT_TRUE(SameBits(a.events[i].time, b.events[i].time)) << "event " << i;
    EXPECT_EQ(a.events[i].name, b.events[i].name) << "event " << i;
  }
}

// Reports a failure and returns an empty Clip, since ASSERT cannot be used in a function that
// returns a value. Callers go on with that empty clip, so later mismatches may simply follow from
// the first failure.
Clip Parse(const std::string& text, const std::string& path) {
  std::string why;
  const std::optional<nlohmann::json> json = ParseJson(text, why);
  EXPECT_TRUE(json) << path << ": " << why;
  std::optional<Clip> clip = json ? Clip::FromJson(*json, path) : std::nullopt;
  EXPECT_TRUE(clip) << path;
  return clip ? std::move(*clip) : Clip{};
}

TEST(ClipPack, TheBuildsPackGivesEveryShippedClipBitForBit) {
  // An earlier test may have left clips in the cache, and LoadClip below would then answer from
  // there. The call at the end does the same for the tests that follow.
  ClearAnimationCache();
  std::string why;
  const std::optional<ClipPack> pack = ClipPack::Load(why);
  ASSERT_TRUE(pack) << "no clip pack: " << why;
  std::size_t shipped = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Assets::FullPath("anim/clips"))) {
    if (entry.path().extension() != ".json") continue;
    ++shipped;
    const std::string path = "anim/clips/" + entry.path().filename().string();
    SCOPED_TRACE(path);
    const std::optional<std::string> text = Assets::ReadText(path);
    ASSERT_TRUE(text);
    const Clip parsed = Parse(*text, path);
    // Find takes the text of the JSON as well as its path, so that a pack made from another text
    // is not used. The clip is then checked twice against the parsed JSON: straight from the pack,
    // and through LoadClip as the program would get it.
    const std::optional<Clip> packed = pack->Find(path, *text);
    ASSERT_TRUE(packed) << "the pack does not hold the current file";
    ExpectSameClip(*packed, parsed);
    const std::shared_ptr<const Clip> loaded = LoadClip(path);
    ASSERT_TRUE(loaded);
    ExpectSameClip(*loaded, parsed);
  }
  // The loop has shown that every shipped clip is in the pack, so equal counts rule out extra
  // entries.
  EXPECT_EQ(pack->size(), shipped) << "the pack holds clips that are not shipped";
  ClearAnimationCache();
}

// A throwaway assets/ with one clip and a pack beside it. The pack's clip differs from what
// the JSON reads (it says length 2, the JSON 1), so a load shows which of the two it used.
class ClipPackFallback : public testing::Test {
 protected:
  // Every case loads the same path, so a clip cached by one test would hide what the next one
  // wrote to disk.
  void SetUp() override { ClearAnimationCache(); }
  void TearDown() override { ClearAnimationCache(); }

  static constexpr const char* kPath = "anim/clips/A.json";
  std::string json_ = test::HoldClip("A", 1.0f, true, 30.0f).dump();
  Clip packed_ = Parse(test::HoldClip("A", 2.0f, true, 45.0f).dump(), "packed");
  test::TempAssets assets_;

  // Records json_ as the source text whatever clip is passed. The pack therefore counts as current
  // while the file on disk equals json_, even though its clip says something else.
  [[nodiscard]] std::string Pack(const Clip& clip) const {
    return ClipPack::Write({{kPath, json_, &clip}});
  }
};

TEST_F(ClipPackFallback, AStaleOrDamagedPackGivesWayToTheJson) {
  // Two values go with the two times, so the falling order of the times is the only thing wrong
  // with this clip.
  Clip broken = packed_;
  broken.rotations[0].times = {0.5f, 0.25f};
  broken.rotations[0].values = {glm::vec3(0.0f), glm::vec3(1.0f)};
  // change edits the pack bytes and the JSON text in place before both are written out; length
  // then tells which of the two LoadClip used.
  struct Case {
    const char* what;
    std::function<void(std::string& pack, std::string& json)> change;
    float length;  // 2 from the pack, 1 from the JSON
  };
  const std::string current = Pack(packed_);
  const std::vector<Case> cases = {
      {"current", [](std::string&, std::string&) {}, 2.0f},
      {"the JSON edited since",
       [](std::string&, std::string& json) {
         // Only the pitch changes, from 30 to 31. The pack itself stays well formed and is merely
         // out of date, while the length remains 1 as the sign that the JSON was read.
         json = test::HoldClip("A", 1.0f, true, 31.0f).dump();
       },
       1.0f},
      {"cut short", [](std::string& pack, std::string&) { pack.resize(pack.size() - 4); }, 1.0f},
      {"overlong", [](std::string& pack, std::string&) { pack += "more"; }, 1.0f},
      {"another version", [](std::string& pack, std::string&) { pack[8] = 2; }, 1.0f},
      {"not a pack", [](std::string& pack, std::string&) { pack = "{}"; }, 1.0f},
      {"a clip with times out of order",
       [&](std::string& pack, std::string&) { pack = Pack(broken); }, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAnimationCache();
    std::string pack = current;
    std::string json = json_;
    c.change(pack, json);
    assets_.Write(kPath, json);
    assets_.Write(std::string(kClipPackPath), pack);
    LogCapture log;
    const std::shared_ptr<const Clip> clip = LoadClip(kPath);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->length, c.length);
    // The JSON was used although nobody had edited it, so the pack must have been rejected as
    // damaged. Only then is the message expected; the current pack and the merely stale one must
    // both stay silent.
    const bool damaged = c.length == 1.0f && json == json_;
    EXPECT_EQ(log.Contains("reading the clips from their JSON"), damaged);
  }
}

TEST_F(ClipPackFallback, APackCutAnywhereIsRefused) {
  const std::string pack = Pack(packed_);
  std::string why;
  // The whole pack has to read well first, or the refusals below could have some other cause than
  // the cut.
  ASSERT_TRUE(ClipPack::Read(pack, why)) << why;
  // Its size in the header made to match, so that each cut reaches the records.
  constexpr std::size_t kSizeAt = 16;
  // Stops one byte short of the full size, because the uncut pack is accepted.
  for (std::size_t size = 0; size < pack.size(); ++size) {
    std::string cut = pack.substr(0, size);
    const auto told = static_cast<std::uint64_t>(size);
    // The size field is 8 bytes at offset 16, so it fits only in cuts of 24 bytes or more. On a
    // shorter one the copy would write past the end of the string.
    if (size >= kSizeAt + sizeof told) std::memcpy(cut.data() + kSizeAt, &told, sizeof told);
    EXPECT_FALSE(ClipPack::Read(cut, why)) << size;
  }
}

}  // namespace
}  // namespace hop

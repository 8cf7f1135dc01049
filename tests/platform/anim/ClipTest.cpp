/*
 * Tests Clip on its own: reading from JSON, sampling poses, summing root motion, finding events in
 * a span of time, and writing back to JSON. Clips are written inline as JSON and go through
 * Clip::FromJson, so each test also relies on the parser. Times handed to a clip may run past its
 * length, and many checks are about what happens there, wrapping for loops and holding or stopping
 * for one-shots. A table of faulty documents checks that the parser gives no clip and logs the
 * file, the field and the reason.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/Clip.h"
#include "platform/core/Log.h"

namespace hop {
namespace {

using nlohmann::json;

// A failed parse is recorded and an empty clip returned, so the caller never dereferences an empty
// optional.
Clip Parse(const json& j) {
  std::optional<Clip> clip = Clip::FromJson(j, "test");
  EXPECT_TRUE(clip.has_value());
  return clip.value_or(Clip{});
}

// Samples with the clip's own loop flag, so a time past the end wraps or holds as the clip says.
// Angles above 180 become negative, which keeps values near zero comparable: 359 reads as -1.
float SpinePitch(const Clip& clip, float t) {
  Pose pose;
  clip.Sample(t, clip.loop, pose);
  const float x = ToEulerDegrees(pose[Bone::spine]).x;
  return x > 180.0f ? x - 360.0f : x;
}

TEST(Clip, SamplesTheKeysAndCurvesSmoothlyBetweenThem) {
  const Clip clip = Parse({{"name", "Nod"},
                           {"length", 3},
                           {"bones",
                            {{"spine",
                              {{"times", {0, 1, 2, 3}},
                               {"euler", {{0, 0, 0}, {10, 0, 0}, {30, 0, 0}, {30, 0, 0}}}}}}}});
  EXPECT_NEAR(SpinePitch(clip, 1.0f), 10.0f, 1e-3f);
  EXPECT_NEAR(SpinePitch(clip, 2.0f), 30.0f, 1e-3f);
  EXPECT_NEAR(SpinePitch(clip, 5.0f), 30.0f, 1e-3f);  // holds its end
  // No kink at a key: the slope just before equals the slope just after.
  const float h = 1e-3f;
  // Slopes in degrees per second, taken over 1 ms on either side of the key at 1 s. Straight lines
  // between the keys would give 10 before it and 20 after it; a smooth curve has the same slope on
  // both sides.
  const float before = (SpinePitch(clip, 1.0f) - SpinePitch(clip, 1.0f - h)) / h;
  const float after = (SpinePitch(clip, 1.0f + h) - SpinePitch(clip, 1.0f)) / h;
  EXPECT_NEAR(before, after, 0.2f);
  EXPECT_NEAR(before, 15.0f, 0.2f);  // Catmull-Rom slope: (30 - 0) / 2
}

TEST(Clip, LoopingCurvesWrapAroundWithoutAJump) {
  const Clip clip = Parse(
      {{"name", "Sway"},
       {"length", 1},
       {"loop", true},
       {"bones",
        {{"spine", {{"times", {0, 0.5, 1}}, {"euler", {{0, 0, 0}, {20, 0, 0}, {0, 0, 0}}}}}}}});
  EXPECT_NEAR(SpinePitch(clip, 1.25f), SpinePitch(clip, 0.25f), 1e-3f);
  // Samples 1 ms before and after the seam; a curve that failed to join its end to its start would
  // jump here. The next check lands on the key at 0.5 of the third cycle.
  EXPECT_NEAR(SpinePitch(clip, 0.999f), SpinePitch(clip, 1.001f), 0.05f);
  EXPECT_NEAR(SpinePitch(clip, 2.5f), 20.0f, 1e-3f);
}

// One metre forward per second while turning 90 degrees per one-second cycle.
Clip Turner() {
  return Parse({{"name", "Turn"},
                {"length", 1},
                {"loop", true},
                {"rootMotion",
                 {{"times", {0, 0.5, 1}},
                  {"position", {{0, 0, 0}, {0, 0, 0.5}, {0, 0, 1}}},
                  {"yaw", {0, 45, 90}}}}});
}

TEST(Clip, RootMotionOfManyFramesAddsUpToTheWhole) {
  const Clip clip = Turner();
  // Frames of uneven length; each delta is in the frame of its start, so it is turned by
  // the yaw gathered so far.
  const float steps[] = {0.016f, 0.05f, 0.2f, 0.033f, 0.4f, 0.011f, 0.7f, 0.09f};
  // The steps add up to 1.5 s, so three rounds cover 4.5 cycles. Some frames, such as the one of
  // 0.7 s, run across the end of a cycle.
  glm::vec3 position(0.0f);
  float yaw = 0.0f;
  float t = 0.0f;
  for (int round = 0; round < 3; ++round) {
    for (float dt : steps) {
      const RootMotion d = clip.Delta(t, t + dt, true);
      // The position has to be added before the yaw. The other way round, each step would be
      // turned by the heading at its end and the path would drift from the whole.
      position += glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) * d.position;
      yaw += d.yaw;
      t += dt;
    }
  }
  const RootMotion whole = clip.Delta(0.0f, t, true);
  EXPECT_NEAR(glm::distance(position, whole.position), 0.0f, 1e-4f);
  EXPECT_NEAR(yaw, whole.yaw, 1e-3f);
  // The yaw is not wrapped at 360: 4.5 s give 405 degrees.
  EXPECT_NEAR(whole.yaw, 90.0f * t, 1e-2f);
  // Four cycles turn a full circle: the path closes.
  EXPECT_NEAR(glm::length(clip.Delta(0.0f, 4.0f, true).position), 0.0f, 1e-4f);
}

TEST(Clip, RootMotionOfAOneShotStopsAtItsEnd) {
  Clip clip = Turner();
  // The clip is marked as looping, but the false passed here decides, so 5 s cover no more than
  // one cycle. From 0.5 s on, only the second half of the turn is left: 90 - 45 = 45 degrees.
  EXPECT_NEAR(clip.Delta(0.0f, 5.0f, false).position.z, 1.0f, 1e-5f);
  EXPECT_NEAR(clip.Delta(0.5f, 5.0f, false).yaw, 45.0f, 1e-4f);
  EXPECT_NEAR(clip.Total().position.z, 1.0f, 1e-5f);
}

TEST(Clip, EventsFireOncePerCrossingOfTheirTime) {
  const Clip clip = Parse(
      {{"name", "Steps"},
       {"length", 1},
       {"loop", true},
       {"events", {{{"time", 0.5}, {"name", "SomPasso"}}, {{"time", 0}, {"name", "Inicio"}}}}});
  std::vector<std::string> seen;
  auto record = [&](const ClipEvent& e) { seen.push_back(e.name); };
  // The end of the span is left out, so that the next span, starting at 0.5, reports the step and
  // no event comes twice.
  clip.EventsIn(0.0f, 0.5f, true, record);  // [0, 0.5): the start, not the step
  EXPECT_EQ(seen, std::vector<std::string>{"Inicio"});
  seen.clear();
  // Crosses 0.5, 1, 1.5, 2 and 2.5. The events come in order of time, although the JSON lists the
  // one at 0.5 before the one at 0.
  clip.EventsIn(0.5f, 2.6f, true, record);  // two cycles and a bit
  EXPECT_EQ(seen,
            (std::vector<std::string>{"SomPasso", "Inicio", "SomPasso", "Inicio", "SomPasso"}));
}

TEST(Clip, WritesWhatItReads) {
  const Clip clip = Turner();
  const Clip back = Parse(clip.ToJson());
  EXPECT_EQ(back.name, "Turn");
  EXPECT_TRUE(back.loop);
  // Two and a half cycles bring position, yaw and looping into one number, so losing any of them
  // in the JSON would shift it.
  EXPECT_NEAR(back.Delta(0.0f, 2.5f, true).position.x, clip.Delta(0.0f, 2.5f, true).position.x,
              1e-4f);
}

// One row of the error table: a label, the faulty document and the text expected after the file
// name.
struct BadClip {
  const char* what;
  json clip;
  const char* expected;  // "field: message" as logged
};

// Must stay in the namespace of BadClip, where GoogleTest looks it up to label a failing row.
void PrintTo(const BadClip& c, std::ostream* os) {
  *os << c.what;
}

class ClipErrors : public testing::TestWithParam<BadClip> {};

TEST_P(ClipErrors, NameTheFileAndTheField) {
  // Has to be in place before FromJson, which logs while it parses.
  LogCapture capture;
  EXPECT_FALSE(Clip::FromJson(GetParam().clip, "anim/clips/Bad.json").has_value());
  const std::string expected = std::string("anim/clips/Bad.json: ") + GetParam().expected;
  EXPECT_TRUE(capture.Contains(expected))
      << "expected: " << expected
      << "\n got: " << (capture.Lines().empty() ? "" : capture.Lines()[0]);
}

// Builds one bone's entry and checks nothing, so a row can give it counts or orders that do not
// fit.
json Track(json times, json euler) {
  return {{"times", times}, {"euler", euler}};
}

// Positions in the expected paths count from zero: in 0, 0.5, 0.4 the fault is reported at
// times[2], the key that fails to rise above the one before it. With a length of 1, the key at 2
// and the event at 1.5 both lie outside the clip. Each row should break one rule only, so that the
// message it expects is the one logged.
INSTANTIATE_TEST_SUITE_P(
    Clip, ClipErrors,
    testing::Values(
        BadClip{"no length", {{"name", "X"}}, "length: missing"},
        BadClip{"zero length", {{"name", "X"}, {"length", 0}}, "length: must be above 0"},
        BadClip{
            "misspelt field", {{"name", "X"}, {"length", 1}, {"lop", true}}, "lop: unknown field"},
        BadClip{"text for a number", {{"name", "X"}, {"length", "1"}}, "length: expected a number"},
        BadClip{"unknown bone",
                {{"name", "X"}, {"length", 1}, {"bones", {{"tail", Track({0}, {{0, 0, 0}})}}}},
                "bones.tail: no such bone"},
        BadClip{"times out of order",
                {{"name", "X"},
                 {"length", 1},
                 {"bones", {{"thighL", Track({0, 0.5, 0.4}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})}}}},
                "bones.thighL.times[2]: times must be strictly increasing"},
        BadClip{"key past the end",
                {{"name", "X"},
                 {"length", 1},
                 {"bones", {{"thighL", Track({0, 2}, {{0, 0, 0}, {0, 0, 0}})}}}},
                "bones.thighL.times[1]: time outside [0, length]"},
        BadClip{"fewer values than times",
                {{"name", "X"}, {"length", 1}, {"bones", {{"thighL", Track({0, 1}, {{0, 0, 0}})}}}},
                "bones.thighL.euler: has 1 values for 2 times"},
        BadClip{"two angles",
                {{"name", "X"},
                 {"length", 1},
                 {"bones", {{"thighL", Track({0, 1}, {{0, 0, 0}, {0, 0}})}}}},
                "bones.thighL.euler[1]: expected [x, y, z]"},
        BadClip{"root motion with nothing",
                {{"name", "X"}, {"length", 1}, {"rootMotion", {{"times", {0}}}}},
                "rootMotion: needs position or yaw"},
        BadClip{"event after the end",
                {{"name", "X"}, {"length", 1}, {"events", {{{"time", 1.5}, {"name", "SomPasso"}}}}},
                "events[0].time: outside [0, length]"}));

}  // namespace
}  // namespace hop

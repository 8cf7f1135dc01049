#include "platform/app/FrameStats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hop {
namespace {

// 60 frames a second: one slow frame in the first second (start-up work, not a hitch), one
// slow frame later (a hitch), and one just under twice the median (not a hitch).
FrameStats ThreeSeconds() {
  FrameStats s;
  for (int i = 1; i <= 180; ++i) {
    double ms = 2.0;
    if (i == 10) ms = 40.0;
    if (i == 100) ms = 9.0;
    if (i == 150) ms = 3.9;
    s.Add(ms, i / 60.0);
  }
  return s;
}

TEST(FrameStats, SummaryCountsHitchesOnlyAfterTheFirstSecond) {
  const FrameStats::Summary s = ThreeSeconds().Summarise();
  EXPECT_EQ(s.frames, 180);
  EXPECT_DOUBLE_EQ(s.gameSeconds, 3.0);
  EXPECT_DOUBLE_EQ(s.medianMs, 2.0);
  EXPECT_DOUBLE_EQ(s.maxMs, 40.0);
  EXPECT_NEAR(s.wallSeconds, (177 * 2.0 + 40 + 9 + 3.9) / 1000.0, 1e-6);
  EXPECT_EQ(s.hitches, std::vector<long long>{100});
}

TEST(FrameStats, ReportHasEveryFrameThenTheSummary) {
  const auto file = std::filesystem::path(testing::TempDir()) / "frame-stats-test.txt";
  ASSERT_TRUE(ThreeSeconds().Write(file));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  EXPECT_NE(text.str().find("\n100 9.000\n"), std::string::npos);
  EXPECT_NE(text.str().find("# median_ms 2.000\n"), std::string::npos);
  EXPECT_NE(text.str().find("# hitches 100\n"), std::string::npos);
}

TEST(FrameStats, EmptyRunSummarisesToZeros) {
  const FrameStats::Summary s = FrameStats().Summarise();
  EXPECT_EQ(s.frames, 0);
  EXPECT_TRUE(s.hitches.empty());
}

}  // namespace
}  // namespace hop

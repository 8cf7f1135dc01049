/*
 * Checks the pixel side of rendering without a window: PNG files, row flipping, the cache folder,
 * the anti-aliased painter and the pictures made by name. The PNG round trip and the cache test
 * work in a fresh folder from TempDir and remove it as their last step. The cache data folder and
 * the KeepPixels switch are set through static or free functions and outlive a test, so the tests
 * that change them set them again before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/CacheFolder.h"
#include "platform/render/Image.h"
#include "platform/render/Picture.h"

namespace hop {
namespace {

// The process id keeps parallel runs apart. The folder is wiped first because a failed ASSERT
// leaves a test before its own clean-up; a second call with the same name in one process therefore
// empties the first caller's folder.
std::filesystem::path TempDir(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   (std::string("hop-render-") + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Png, RoundTripKeepsSizeAndPixelsAndReplacesTheFile) {
  const auto dir = TempDir("png");
  Image image(7, 5, {10, 20, 30, 255});  // odd width: rows are not 4-byte aligned in RGB
  image.Set(0, 0, {255, 0, 0, 255});
  image.Set(6, 4, {0, 0, 255, 128});
  const auto file = dir / "shot.png";
  // A smaller picture goes to the same path first, so the 7 by 5 size read back below proves that
  // the second write replaced it.
  ASSERT_TRUE(WritePng(file, Image(3, 3, {1, 2, 3, 255})));
  ASSERT_TRUE(WritePng(file, image));
  const Image back = ReadPng(file);
  ASSERT_EQ(back.width(), 7);
  ASSERT_EQ(back.height(), 5);
  EXPECT_EQ(back.At(0, 0), Rgba8(255, 0, 0, 255));  // the top row stays on top
  EXPECT_EQ(back.At(6, 4), Rgba8(0, 0, 255, 128));
  EXPECT_EQ(back.At(3, 2), Rgba8(10, 20, 30, 255));

  // Without alpha, the corner pixel's 128 comes back as 255 while its colours stay. A row is then
  // 7 × 3 = 21 bytes, the unaligned case.
  ASSERT_TRUE(WritePng(dir / "rgb.png", image, false));
  EXPECT_EQ(ReadPng(dir / "rgb.png").At(6, 4), Rgba8(0, 0, 255, 255));
  std::filesystem::remove_all(dir);
}

TEST(Png, RefusesEmptyPicturesAndUnwritablePaths) {
  LogCapture log;
  EXPECT_FALSE(WritePng(std::filesystem::temp_directory_path() / "hop-empty.png", Image()));
  EXPECT_FALSE(WritePng("/nonexistent-folder/x/y.png", Image(2, 2)));
  EXPECT_TRUE(ReadPng("/nonexistent-folder/none.png").empty());
  EXPECT_TRUE(log.Contains("empty"));
}

TEST(Image, FlipRowsSwapsTopAndBottom) {
  Image image(2, 3);
  // With three rows, row 0 trades places with row 2 and row 1 stays; x must not change, so a
  // mirrored picture would fail too.
  image.Set(1, 0, {9, 9, 9, 9});
  image.FlipRows();
  EXPECT_EQ(image.At(1, 2), Rgba8(9, 9, 9, 9));
  EXPECT_EQ(image.At(1, 0), Rgba8(0, 0, 0, 0));
}

TEST(CacheFolder, IsCreatedInsideTheDataFolderOnDemand) {
  const auto dir = TempDir("cache");
  SetCacheDataFolder(dir / "data");
  const auto folder = TemporaryCacheFolder();
  EXPECT_EQ(folder, dir / "data" / "cache");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  SetCacheDataFolder({});
  std::filesystem::remove_all(dir);
}

// Coverage of drawn shapes: the anti-aliased painter fills what it should.
TEST(Picture, ShapesCoverTheirAreaWithSoftEdges) {
  Image image(64, 64);
  Painter(image).Circle({32, 32}, 20.3f, {255, 255, 255, 255});
  // Adding alpha as a fraction counts a half-covered pixel as half, so the sum estimates the area:
  // 3.14159 × 20.3² is about 1295 pixels, with about 13 allowed either way.
  double covered = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) covered += image.At(x, y).a / 255.0;
  EXPECT_NEAR(covered, 3.14159 * 20.3 * 20.3, 3.14159 * 20.3 * 20.3 * 0.01);
  // The circle's right edge lies at 32 + 20.3 = 52.3, within pixel 52.
  EXPECT_GT(image.At(52, 32).a, 0);  // the rim is partly covered
  EXPECT_LT(image.At(52, 32).a, 255);
}

TEST(Picture, NamedPicturesAreMadeOnceAndUnknownNamesWarn) {
  for (const char* name : {"star", "lock", "arrowLeft", "button", "emoji/love", "status/dead",
                           "softDot", "checker", "grass", "water"}) {
    const TextureRef picture = NamedPicture(name);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture, NamedPicture(name)) << name;
    EXPECT_EQ(picture->name, name);
    int opaque = 0, clear = 0;
    for (int y = 0; y < picture->height(); ++y)
      for (int x = 0; x < picture->width(); ++x)
        (picture->image().At(x, y).a > 200 ? opaque : clear) += 1;
    EXPECT_GT(opaque, 0) << name << " is empty";
  }
  LogCapture log;
  EXPECT_FALSE(NamedPicture("emoji/nope"));
  EXPECT_TRUE(log.Contains("emoji/nope"));
}

// What a headless program paints: sizes alone, and every drawing call is harmless.
TEST(Picture, WithoutPixelsPicturesKeepTheirSizeAndPaintNothing) {
  Image::KeepPixels(false);
  Image star = DrawStar(64);
  Image plain(8, 4, {255, 0, 0, 255});
  plain.FlipRows();
  // Turning the switch back on does not give pixels to pictures made while it was off, as the
  // checks on star show.
  Image::KeepPixels(true);
  EXPECT_EQ(star.width(), 64);
  EXPECT_EQ(star.height(), 64);
  EXPECT_FALSE(star.hasPixels());
  EXPECT_EQ(star.byteSize(), 0u);
  // The red fill was not kept, so reading a pixel inside the picture gives zeros.
  EXPECT_EQ(plain.At(3, 2), Rgba8(0, 0, 0, 0));
  EXPECT_TRUE(Image(2, 2).hasPixels());
}

}  // namespace
}  // namespace hop

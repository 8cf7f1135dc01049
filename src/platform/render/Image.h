#pragma once
// An RGBA8 picture in memory: what procedural drawing paints into, what textures are made from
// and what screen capture returns. Rows run top to bottom (row 0 is the top edge), as in PNG;
// colours are straight (not premultiplied) alpha.
#include <cstdint>
#include <filesystem>
#include <glm/vec4.hpp>
#include <vector>

namespace hop {

using Rgba8 = glm::u8vec4;

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgba8 fill = {0, 0, 0, 0});

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] bool empty() const { return width_ == 0 || height_ == 0; }
  // False for a picture that keeps its size alone (see KeepPixels).
  [[nodiscard]] bool hasPixels() const { return !pixels_.empty(); }

  // A headless program draws nothing, so its pictures keep their sizes alone: reads give
  // transparent black, writes and painting do nothing. For images made after the call.
  static void KeepPixels(bool keep);

  // x from the left, y from the top; no bounds check beyond an assertion.
  [[nodiscard]] Rgba8 At(int x, int y) const;
  void Set(int x, int y, Rgba8 colour);
  void Fill(Rgba8 colour);

  [[nodiscard]] std::uint8_t* data() { return pixels_.data(); }
  [[nodiscard]] const std::uint8_t* data() const { return pixels_.data(); }
  [[nodiscard]] std::size_t byteSize() const { return pixels_.size(); }

  // Frees the pixels and keeps the size, as a picture made without pixels.
  void DropPixels() { pixels_ = {}; }

  // Reverses the row order: GL reads pixels bottom row first.
  void FlipRows();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// PNG encoding. `withAlpha` false writes 24-bit RGB (screen captures have no use for alpha).
[[nodiscard]] std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha = true);
// Writes (replacing) the file; false, with a logged reason, when the image is empty or the
// file cannot be written. Parent folders must exist.
bool WritePng(const std::filesystem::path& file, const Image& image, bool withAlpha = true);
// Reads any PNG as RGBA; an empty image, with a logged reason, when it cannot.
[[nodiscard]] Image ReadPng(const std::filesystem::path& file);

}  // namespace hop

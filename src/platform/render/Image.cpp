/*
 * Holds pixels as one flat array of four bytes each and converts them to and from PNG through stb.
 * A process-wide switch makes new images keep their size without pixels, so an empty buffer is a
 * normal state that At, Set, Fill and FlipRows accept.
 */
#include "platform/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cassert>
#include <cstring>
#include <fstream>

#include "platform/core/Log.h"

namespace hop {

namespace {
// Read only by the sizing constructor, so images that already exist keep their pixels when it
// changes.
bool keepPixels = true;
}

void Image::KeepPixels(bool keep) {
  keepPixels = keep;
}

// Negative sizes become 0. The size is stored before the switch is tested, so an image without
// pixels still reports its width and height.
Image::Image(int width, int height, Rgba8 fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {
  if (!keepPixels) return;
  pixels_.resize(std::size_t(width_) * height_ * 4);
  Fill(fill);
}

Rgba8 Image::At(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width_ && y < height_);
  if (pixels_.empty()) return {0, 0, 0, 0};
  // Rows are stored one after another without padding: in an image 10 wide, (3, 2) starts at byte
  // (2 * 10 + 3) * 4 = 92.
  const std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba8 colour) {
  assert(x >= 0 && y >= 0 && x < width_ && y < height_);
  if (pixels_.empty()) return;
  std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 4];
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
  p[3] = colour.a;
}

void Image::Fill(Rgba8 colour) {
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = colour.r;
    pixels_[i + 1] = colour.g;
    pixels_[i + 2] = colour.b;
    pixels_[i + 3] = colour.a;
  }
}

void Image::FlipRows() {
  if (pixels_.empty()) return;
  const std::size_t row = std::size_t(width_) * 4;
  std::vector<std::uint8_t> swap(row);
  // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle row
  // stays in place.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* a = &pixels_[top * row];
    std::uint8_t* b = &pixels_[bottom * row];
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
}

std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha) {
  std::vector<std::uint8_t> out;
  if (image.empty()) return out;
  const std::uint8_t* source = image.data();
  std::vector<std::uint8_t> rgb;
  int channels = 4;
  // Alpha is dropped and not blended, so a transparent pixel keeps its stored colour. Two pixels
  // shrink from 8 bytes to 6.
  if (!withAlpha) {
    channels = 3;
    rgb.resize(std::size_t(image.width()) * image.height() * 3);
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
      rgb[j] = source[i];
      rgb[j + 1] = source[i + 1];
      rgb[j + 2] = source[i + 2];
    }
    source = rgb.data();
  }
  // Appends, so the output is complete however many pieces the encoder delivers. If encoding fails
  // nothing is appended, and WritePng takes the empty result as an error.
  auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    auto* begin = static_cast<std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
  };
  stbi_write_png_to_func(sink, &out, image.width(), image.height(), channels, source,
                         image.width() * channels);
  return out;
}

bool WritePng(const std::filesystem::path& file, const Image& image, bool withAlpha) {
  if (image.empty()) {
    LogWarning("[Render] not writing {}: the image is empty", file.string());
    return false;
  }
  const std::vector<std::uint8_t> bytes = EncodePng(image, withAlpha);
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  if (bytes.empty() ||
      !stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
    LogWarning("[Render] could not write {}", file.string());
    return false;
  }
  return true;
}

Image ReadPng(const std::filesystem::path& file) {
  int width = 0, height = 0, channels = 0;
  // The final 4 asks stb for RGBA whatever the file holds, which matches the layout of Image. The
  // buffer belongs to stb and is freed once copied.
  stbi_uc* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    LogWarning("[Render] could not read {}: {}", file.string(), stbi_failure_reason());
    return {};
  }
  Image image(width, height);
  std::memcpy(image.data(), pixels, image.byteSize());
  stbi_image_free(pixels);
  return image;
}

}  // namespace hop

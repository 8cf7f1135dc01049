#pragma once
// A picture the renderer can draw with. The texture keeps its pixels in memory (the game's
// pictures are small and generated) and the render device uploads them on first use and again
// after Update; a headless run never uploads anything. A program with one window for its
// whole run may have the pixels freed once uploaded (DropPixelsOnUpload): nothing there reads
// them again, while tools and tests that draw into several windows in turn keep them.
#include <memory>
#include <string>

#include "platform/render/GpuHandle.h"
#include "platform/render/Image.h"

namespace hop {

enum class TextureFilter { linear, nearest };
enum class TextureWrap { clamp, repeat };

struct TextureOptions {
  TextureFilter filter = TextureFilter::linear;
  TextureWrap wrap = TextureWrap::clamp;
  bool mipmaps = false;
};

class Texture {
 public:
  explicit Texture(Image image, TextureOptions options = {})
      : image_(std::move(image)), options_(options) {}
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  [[nodiscard]] static std::shared_ptr<Texture> Make(Image image, TextureOptions options = {}) {
    return std::make_shared<Texture>(std::move(image), options);
  }

  [[nodiscard]] int width() const { return image_.width(); }
  [[nodiscard]] int height() const { return image_.height(); }
  [[nodiscard]] const Image& image() const { return image_; }
  [[nodiscard]] const TextureOptions& options() const { return options_; }
  // Bumped by Update; the device re-uploads when its copy is older.
  [[nodiscard]] std::uint64_t version() const { return version_; }

  // The name game data knows it by (a named picture), empty for made-up pictures.
  std::string name;

  // For textures uploaded after the call. Off by default.
  static void DropPixelsOnUpload(bool drop) { dropOnUpload_ = drop; }
  // Called by the render device once the pixels are on the GPU.
  void Uploaded() const {
    if (dropOnUpload_) image_.DropPixels();
  }

  void Update(Image image) {
    image_ = std::move(image);
    ++version_;
  }

  mutable GpuHandle gpu{GpuKind::texture};  // owned by the render device

 private:
  static inline bool dropOnUpload_ = false;
  mutable Image image_;  // mutable so the device may free the pixels it has uploaded
  TextureOptions options_;
  std::uint64_t version_ = 1;
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace hop

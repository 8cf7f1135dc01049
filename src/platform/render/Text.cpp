/*
 * Breaks text into measured lines and paints them into an image with SDL_ttf. Layout and Rasterize
 * are two steps of one job: the second takes the first's lines and size and must be given the same
 * style, or the glyphs will not match the measured widths. Both get their font from a shared cache
 * that starts the library on first use. If starting fails, layouts and images come back empty.
 */
#include "platform/render/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/core/Log.h"

namespace hop {
namespace {

// Debian's fonts-dejavu-core; HOP_FONT_DIR overrides the folder.
std::filesystem::path FontFile(bool bold) {
  const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  std::vector<std::filesystem::path> folders;
  if (const char* dir = std::getenv("HOP_FONT_DIR")) folders.emplace_back(dir);
  folders.emplace_back("/usr/share/fonts/truetype/dejavu");
  folders.emplace_back("/usr/share/fonts/TTF");
  folders.emplace_back("/usr/share/fonts/dejavu");
  for (const auto& folder : folders) {
    // With an error code, a folder that cannot be read counts as not found instead of throwing.
    std::error_code ignored;
    if (std::filesystem::exists(folder / name, ignored)) return folder / name;
  }
  return {};
}

// Byte length of the UTF-8 sequence starting with `lead`.
std::size_t Utf8Length(unsigned char lead) {
  // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
  // continuation byte counts as one, so a caller stepping through bad text still moves on.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

}  // namespace

struct Fonts::Impl {
  // Startup is attempted once; later calls return the first result, so a missing font is not
  // searched for and logged again.
  bool tried = false;
  bool ok = false;
  // The two font files, read once: a size first asked for mid-frame (a best-fit text tries
  // several) is opened from memory, in under half the time of opening the file.
  std::string files[2];
  std::map<std::pair<int, bool>, TTF_Font*> open;

  ~Impl() {
    // Fonts must be closed before TTF_Quit shuts the library down.
    for (auto& [key, font] : open) TTF_CloseFont(font);
    if (ok) TTF_Quit();
  }

  bool Start() {
    if (tried) return ok;
    tried = true;
    if (TTF_Init() != 0) {
      LogError("[Render] SDL_ttf does not start: {}", TTF_GetError());
      return false;
    }
    for (bool bold : {false, true}) {
      const std::filesystem::path file = FontFile(bold);
      std::ifstream in(file, std::ios::binary);
      files[bold] = {std::istreambuf_iterator<char>(in), {}};
      if (file.empty() || files[bold].empty()) {
        LogError("[Render] DejaVu fonts not found (install fonts-dejavu-core or set HOP_FONT_DIR)");
        // Balances TTF_Init here; ok stays false, so the destructor does not quit a second time.
        TTF_Quit();
        return false;
      }
    }
    ok = true;
    return true;
  }

  TTF_Font* Font(int size, bool bold) {
    if (!Start()) return nullptr;
    size = std::clamp(size, 1, 1024);
    auto key = std::make_pair(size, bold);
    if (auto found = open.find(key); found != open.end()) return found->second;
    const std::string& bytes = files[bold];
    // The stream reads the bytes in place, so files must stay unchanged while the font is open.
    // The 1 hands the stream to SDL_ttf to close.
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, size);
    if (font == nullptr) {
      LogWarningOnce("render.font.open",
                     fmt::format("[Render] cannot open the font: {}", TTF_GetError()));
      return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open.emplace(key, font);
    return font;
  }

  static float Width(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0.0f;
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return float(w);
  }
};

Fonts& Fonts::Get() {
  static Fonts fonts;
  return fonts;
}

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {}
Fonts::~Fonts() = default;

bool Fonts::available() {
  return impl_->Start();
}

// The size is rounded to a whole number, so 23.6 opens the 24 font; Rasterize rounds the same way
// to get the same one.
TextLayout Fonts::Layout(std::string_view utf8, const TextStyle& style) {
  TextLayout layout;
  TTF_Font* font = impl_->Font(int(std::lround(style.size)), style.bold);
  if (font == nullptr) return layout;
  layout.fontHeight = float(TTF_FontHeight(font));
  layout.lineHeight = float(TTF_FontLineSkip(font)) * style.lineSpacing;
  const float wrap = style.wrapWidth;

  auto push = [&](std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Measured after trailing spaces are cut, so they do not shift centred or right-aligned lines.
    const float w = Impl::Width(font, line);
    layout.lines.push_back({std::move(line), w});
  };

  std::size_t start = 0;
  // Start may equal the size, so empty text still gives one empty line and a final newline gives
  // an empty last line.
  while (start <= utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view paragraph = utf8.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    if (wrap <= 0.0f || Impl::Width(font, std::string(paragraph)) <= wrap) {
      push(std::string(paragraph));
    } else {
      // Greedy: whole words while they fit; a word wider than the line is cut by characters.
      std::string line;
      std::size_t i = 0;
      while (i < paragraph.size()) {
        std::size_t wordEnd = paragraph.find(' ', i);
        if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
        const std::string word(paragraph.substr(i, wordEnd - i));
        // With room for five equal characters, "aa bb cccccc" becomes "aa bb", "ccccc" and "c":
        // the six-letter word fits no line, so the current line is pushed and the word is cut.
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (Impl::Width(font, candidate) <= wrap) {
          line = candidate;
        } else if (!line.empty() && Impl::Width(font, word) <= wrap) {
          push(line);
          line = word;
        } else {
          if (!line.empty()) {
            push(line);
            line.clear();
          }
          std::string piece;
          for (std::size_t c = 0; c < word.size();) {
            const std::size_t n = Utf8Length(static_cast<unsigned char>(word[c]));
            const std::string next = piece + word.substr(c, n);
            // A piece takes at least one character even when that alone is wider than the wrap
            // width; otherwise an empty line would be pushed first.
            if (!piece.empty() && Impl::Width(font, next) > wrap) {
              push(piece);
              piece = word.substr(c, n);
            } else {
              piece = next;
            }
            c += n;
          }
          // The last piece stays open, so the next word can join it.
          line = piece;
        }
        // Steps over one space. A further space yields an empty word, which keeps double spaces
        // inside a line but drops those at the start of a wrapped paragraph.
        i = wordEnd + 1;
      }
      push(line);
    }
    if (end == utf8.size()) break;
    start = end + 1;
  }
  for (const auto& line : layout.lines) layout.size.x = std::max(layout.size.x, line.width);
  // The last line needs only the font's height: three lines with line height 20 and font height 18
  // make 58.
  layout.size.y = float(layout.lines.size() - 1) * layout.lineHeight + layout.fontHeight;
  return layout;
}

Image Fonts::Rasterize(const TextLayout& layout, const TextStyle& style) {
  TTF_Font* font = impl_->Font(int(std::lround(style.size)), style.bold);
  const int width = int(std::ceil(layout.size.x));
  const int height = int(std::ceil(layout.size.y));
  if (font == nullptr || width <= 0 || height <= 0) return {};
  // Clear pixels are white too, so smoothing between pixels does not darken glyph edges; callers
  // tint the white picture.
  Image image(width, height, {255, 255, 255, 0});
  const SDL_Color white{255, 255, 255, 255};
  for (std::size_t l = 0; l < layout.lines.size(); ++l) {
    const TextLayout::Line& line = layout.lines[l];
    if (line.text.empty()) continue;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.text.c_str(), white);
    if (rendered == nullptr) continue;
    // SDL_ttf gives ARGB8888 with a padded pitch; RGBA32 is R, G, B, A in memory.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) continue;
    // In a layout 100 wide, a line of 40 starts at 30 when centred and at 60 when right-aligned.
    int x0 = 0;
    if (style.align == TextAlign::center)
      x0 = int(std::lround((layout.size.x - line.width) * 0.5f));
    else if (style.align == TextAlign::right)
      x0 = int(std::lround(layout.size.x - line.width));
    const int y0 = int(std::lround(float(l) * layout.lineHeight));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
      const int ty = y0 + y;
      // Rendered glyphs can reach past the measured box, so rows and columns outside the image are
      // skipped.
      if (ty < 0 || ty >= height) continue;
      const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
      for (int x = 0; x < rgba->w; ++x) {
        const int tx = x0 + x;
        if (tx < 0 || tx >= width) continue;
        const std::uint8_t a = row[x * 4 + 3];
        // Keeps the stronger alpha where tight line spacing makes lines overlap, so a line's clear
        // pixels do not erase the one above.
        if (a > image.At(tx, ty).a) image.Set(tx, ty, {255, 255, 255, a});
      }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
  }
  return image;
}

}  // namespace hop

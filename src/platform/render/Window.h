#pragma once
// The game's window and its GL context (GLES 3.0 level: an ES 3.0 context where the driver
// offers one, else desktop GL 3.3 core, which also compiles the ES shaders). Works on a
// desktop, under Xvfb and with SDL_VIDEODRIVER=offscreen (EGL, no X server).
//
// The app owns one Window and pumps its events each frame; closing the window or SDL's quit
// event sets quitRequested(). Sizes: size() is in window (input) coordinates, drawableSize()
// in pixels, which differ on high-DPI screens; the renderer draws at drawableSize().
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace hop {

struct WindowOptions {
  std::string title = "Hop Rally";
  glm::ivec2 size{540, 960};  // portrait by default; landscape works the same
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // for tools and tests that only want pictures
};

class Window {
 public:
  // Null, with the reason logged, when SDL video or a GL context cannot be had.
  [[nodiscard]] static std::unique_ptr<Window> Create(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  [[nodiscard]] glm::ivec2 size() const;
  [[nodiscard]] glm::ivec2 drawableSize() const;
  // Drawable pixels per window unit (1 on ordinary screens).
  [[nodiscard]] float pixelScale() const;

  [[nodiscard]] bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // Looks at one event: quit and close set the quit flag. True when the event concerned only
  // the window (nobody else needs it).
  bool HandleEvent(const SDL_Event& event);
  // Polls every pending event, handles the window's own and passes each to `forward`.
  void PollEvents(const std::function<void(const SDL_Event&)>& forward = {});

  void SwapBuffers();
  void SetTitle(const std::string& title);
  void SetSize(glm::ivec2 size);

  [[nodiscard]] SDL_Window* sdlWindow() const { return window_; }
  [[nodiscard]] bool isGles() const { return gles_; }
  [[nodiscard]] const std::string& glVersion() const { return glVersion_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool quitRequested_ = false;
  bool gles_ = false;
  std::string glVersion_;
};

}  // namespace hop

/*
 * Opens an SDL window with a GL context and answers for its size, events and buffer swaps. Create
 * walks a list of context requests, making a new window for each until one yields a context, then
 * records what the driver gave. PollEvents drains SDL's queue through HandleEvent, which only
 * raises the quit flag; stopping is left to whoever reads it. The destructor copes with whatever
 * stage Create reached, so a failed Create can simply return.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace hop {
namespace {

struct ContextRequest {
  int profile, major, minor;
  const char* label;
};

// GLES 3.0 first (phones, WebGL 2 and Mesa's EGL all have it), desktop 3.3 core after.
constexpr ContextRequest kRequests[] = {
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"},
};

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LogError("[Render] no video: {}", SDL_GetError());
    return nullptr;
  }
  // Made only once the video subsystem is up: from here on each early return runs the destructor,
  // whose SDL_QuitSubSystem pairs with the init above.
  std::unique_ptr<Window> window(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  for (const ContextRequest& request : kRequests) {
    // SDL keeps attributes between windows, so the second request would otherwise start from the
    // first one's values. They must be set before SDL_CreateWindow, which chooses the pixel format
    // from them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, request.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, request.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, request.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A GPU draws into the renderer's multisampled targets; the software rasteriser (one
    // sample per pixel) draws straight into the window, so the window has a depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    window->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.size.x, options.size.y, flags);
    if (window->window_ == nullptr) {
      LogError("[Render] cannot open a window: {}", SDL_GetError());
      return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (window->context_ != nullptr) break;
    LogWarning("[Render] no {} context: {}", request.label, SDL_GetError());
    // The window goes too, since its pixel format was chosen for the request that failed. The null
    // pointer keeps the destructor from destroying it again.
    SDL_DestroyWindow(window->window_);
    window->window_ = nullptr;
  }
  if (window->context_ == nullptr) {
    LogError("[Render] no usable GL context");
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->window_, window->context_);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // This query and the glGetString calls need a current context, so they come after
  // SDL_GL_MakeCurrent.
  window->gles_ = !epoxy_is_desktop_gl();
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  window->glVersion_ = version ? version : "?";
  Log("[Render] {} window {}x{} on {} ({}, {})", SDL_GetCurrentVideoDriver(), options.size.x,
      options.size.y, renderer ? renderer : "?", window->glVersion_,
      window->gles_ ? "ES" : "desktop");
  return window;
}

Window::~Window() {
  // Context, window, subsystem: each needs the next one alive. Either pointer may be null after a
  // failed Create.
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
  glm::ivec2 s;
  SDL_GetWindowSize(window_, &s.x, &s.y);
  return s;
}

glm::ivec2 Window::drawableSize() const {
  glm::ivec2 s;
  SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
  return s;
}

float Window::pixelScale() const {
  const glm::ivec2 logical = size();
  // A 540-unit window with 1080 drawable pixels gives 2; a width of 0 gives 1 instead of dividing
  // by zero.
  return logical.x > 0 ? float(drawableSize().x) / float(logical.x) : 1.0f;
}

bool Window::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    quitRequested_ = true;
    return true;
  }
  if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(window_)) {
    if (event.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested_ = true;
    return true;
  }
  return false;
}

void Window::PollEvents(const std::function<void(const SDL_Event&)>& forward) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    HandleEvent(event);
    if (forward) forward(event);
  }
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
}

void Window::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

void Window::SetSize(glm::ivec2 s) {
  SDL_SetWindowSize(window_, s.x, s.y);
}

}  // namespace hop

#pragma once
// Pointer, touches, keys and axes: a plain state the app feeds each frame and game code reads.
//
// One frame, in this order:
//   1. the app calls Input::BeginFrame(dt), which ends the previous frame's edges;
//   2. it feeds the frame's SDL events (HandleEvent) and automation input (Inject*);
//   3. the UI's pointer pass hit-tests Input::RawPointer() and calls ClaimPointerForUI() when
//      a press lands on an active button or toggle: after the events, before the engine runs
//      the frame's fixed steps;
//   4. behaviours read the queries (fixed-step, per-frame and late calls all see the same
//      edges, so a press seen in a fixed step is seen by every fixed step of that frame).
//
// Mouse and touch make one primary pointer (mouse button 0, or the first finger down). The
// touch list holds fingers only; a mouse gives no touches. A release that arrives in the
// frame of its press is held back to the next frame, so every press is held for at least one
// frame and a press and release fed together (a scripted tap) is still seen as a press.
//
// Coordinates are pixels with the origin at the bottom left, y up; SDL's window coordinates
// (top left, y down, in window points) are converted with the sizes given to SetScreenSize.
//
// A press claimed by the UI belongs to the UI: the game queries (GetMouseButton*, touches)
// do not report it, from its press to its release. RawPointer() still does.
#include <array>
#include <glm/vec2.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Application.h"

union SDL_Event;

namespace hop {

enum class TouchPhase { began, moved, stationary, ended, cancelled };

struct Touch {
  int fingerId = 0;               // small, reused after the finger's touch has ended
  glm::vec2 position{0.0f};       // pixels
  glm::vec2 deltaPosition{0.0f};  // pixels moved since the previous frame
  TouchPhase phase = TouchPhase::began;
};

// The keys the game reads. `enter` is the Return key.
// clang-format off
enum class Key {
  end, enter, backspace, space, escape, f12, leftShift,
  digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
  a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
  left, right, up, down,
};
// clang-format on
inline constexpr int kKeyCount = static_cast<int>(Key::down) + 1;

// Names as scripts write them: "End", "Return", "Backspace", "Space", "Escape", "F12",
// "LeftShift", "0".."9", "a".."z", "Left", "Right", "Up", "Down"; letters and names in any
// case.
[[nodiscard]] std::optional<Key> KeyFromName(std::string_view name);
[[nodiscard]] std::string_view KeyName(Key key);

// The primary pointer as it really is, for the UI's hit tests.
struct PointerState {
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame
  bool held = false;
  bool claimed = false;      // the press being held belongs to the UI
  glm::vec2 position{0.0f};  // pixels
  glm::vec2 delta{0.0f};     // pixels moved since the previous frame
};

// How "Horizontal" and "Vertical" follow their keys, in axis units per second.
struct AxisSettings {
  float sensitivity = 3.0f;  // toward ±1 while a key is held
  float gravity = 3.0f;      // back toward 0 when none is
  bool snap = true;          // reversing jumps to 0 first
  float mouseScale = 0.1f;   // "Mouse X"/"Mouse Y" per pixel of pointer movement
};

class InputState {
 public:
  // ---- fed by the app ----
  // `dt`: unscaled seconds of the frame that begins.
  void BeginFrame(float dt);
  // The drawable size in pixels and the window size in SDL's window coordinates (0: the same
  // as the pixels, as when there is no high-DPI scaling).
  void SetScreenSize(int pixelWidth, int pixelHeight, int windowWidth = 0, int windowHeight = 0);
  [[nodiscard]] glm::ivec2 screenSize() const { return {pixelWidth_, pixelHeight_}; }
  // Mouse buttons and motion, touch fingers, keys, focus loss (cancels touches and presses),
  // game controllers arriving and leaving. Other events are ignored.
  void HandleEvent(const SDL_Event& event);

  // Automation: the pointer as a mouse, at pixel positions (origin bottom left).
  void InjectPointerDown(float x, float y);
  void InjectPointerMove(float x, float y);
  void InjectPointerUp(float x, float y);
  void InjectKeyDown(Key key);
  void InjectKeyUp(Key key);
  // False, with a warning, for a name KeyFromName does not know.
  bool InjectKeyDown(std::string_view name);
  bool InjectKeyUp(std::string_view name);

  // ---- the UI ----
  [[nodiscard]] const PointerState& RawPointer() const { return pointer_; }
  // The current press (mouse button 0 or the finger that drives the pointer) is the UI's
  // until it is released. Called in the frame of the press; without a press, does nothing.
  void ClaimPointerForUI();

  // ---- game code ----
  // Buttons: 0 primary (left, or the first finger), 1 secondary (right), 2 middle.
  [[nodiscard]] bool GetMouseButtonDown(int button) const;
  [[nodiscard]] bool GetMouseButtonUp(int button) const;
  [[nodiscard]] bool GetMouseButton(int button) const;
  [[nodiscard]] glm::vec2 mousePosition() const { return pointer_.position; }

  // Fingers on the screen this frame, and those lifted this frame (ended, cancelled), in the
  // order they went down. Touches claimed by the UI are left out.
  [[nodiscard]] int touchCount() const;
  [[nodiscard]] const Touch& GetTouch(int index) const;

  [[nodiscard]] bool GetKeyDown(Key key) const { return keys_[Index(key)].down; }
  [[nodiscard]] bool GetKeyUp(Key key) const { return keys_[Index(key)].up; }
  [[nodiscard]] bool GetKey(Key key) const { return keys_[Index(key)].held; }

  // "Horizontal" (Left/Right, A/D) and "Vertical" (Down/Up, S/W), smoothed in [-1, 1];
  // "Mouse X" and "Mouse Y": the pointer's movement this frame × mouseScale. Read after all
  // events of the frame are fed. Unknown names warn once and read 0.
  [[nodiscard]] float GetAxis(std::string_view name);
  // -1, 0 or 1 for the key axes; the mouse axes as GetAxis.
  [[nodiscard]] float GetAxisRaw(std::string_view name) const;
  // "Jump": Space.
  [[nodiscard]] bool GetButtonDown(std::string_view name) const;
  [[nodiscard]] bool GetButtonUp(std::string_view name) const;
  [[nodiscard]] bool GetButton(std::string_view name) const;

  AxisSettings axisSettings;

  // Unscaled seconds and frames counted by BeginFrame since the start (or the last Reset).
  [[nodiscard]] double time() const { return time_; }
  [[nodiscard]] int frameCount() const { return frameCount_; }
  // The open game controller's SDL instance id, or -1.
  [[nodiscard]] int controllerId() const { return controllerId_; }

 private:
  // Input reduced to what the state needs, from SDL or from automation.
  struct Event {
    enum class Kind { press, release, move, fingerDown, fingerMove, fingerUp, keyDown, keyUp };
    Kind kind;
    int button = 0;
    long long finger = 0;
    glm::vec2 position{0.0f};
    Key key = Key::end;
  };
  struct Edge {
    bool down = false, up = false, held = false;
  };
  struct Finger {
    long long sdlId = 0;
    Touch touch;
    bool claimed = false;
  };
  enum class PointerSource { none, mouse, finger };

  static int Index(Key key) { return static_cast<int>(key); }
  void Feed(const Event& event);
  void Apply(const Event& event);
  [[nodiscard]] bool ReleasesPressOfThisFrame(const Event& event) const;
  [[nodiscard]] bool SameSource(const Event& a, const Event& b) const;
  void Press(int button, glm::vec2 position, PointerSource source);
  void Release(int button, glm::vec2 position);
  void MovePointer(glm::vec2 position);
  void FingerDown(long long sdlId, glm::vec2 position);
  void FingerMove(long long sdlId, glm::vec2 position);
  void FingerUp(long long sdlId, glm::vec2 position);
  void CancelAll();
  [[nodiscard]] Finger* FindFinger(long long sdlId);
  [[nodiscard]] glm::vec2 FromWindow(float x, float y) const;
  [[nodiscard]] glm::vec2 FromNormalized(float x, float y) const;
  void StepAxes();
  void OpenController(int deviceIndex);
  void CloseController(int instanceId);

  PointerState pointer_;                // button 0
  bool upWasClaimed_ = false;           // this frame's release ended a press of the UI
  std::array<Edge, 2> otherButtons_{};  // 1 secondary, 2 middle
  PointerSource primarySource_ = PointerSource::none;
  long long primaryFinger_ = 0;
  std::vector<Finger> fingers_;
  std::array<Edge, kKeyCount> keys_{};
  std::vector<Event> deferred_;

  int pixelWidth_ = 0, pixelHeight_ = 0;
  float windowScaleX_ = 1.0f, windowScaleY_ = 1.0f;

  float dt_ = 0.0f;
  bool axesStepped_ = true;
  float horizontal_ = 0.0f, vertical_ = 0.0f;
  mutable bool gameSawPress_ = false;

  double time_ = 0.0;
  int frameCount_ = 0;
  int controllerId_ = -1;
};

// The running engine's input state, with the same operations, for the app, the UI and game
// code; a new engine starts with no key or button down.
class Input {
 public:
  [[nodiscard]] static InputState& State();

  static void BeginFrame(float dt) { State().BeginFrame(dt); }
  static void SetScreenSize(int pixelWidth, int pixelHeight, int windowWidth = 0,
                            int windowHeight = 0) {
    State().SetScreenSize(pixelWidth, pixelHeight, windowWidth, windowHeight);
  }
  [[nodiscard]] static glm::ivec2 screenSize() { return State().screenSize(); }
  static void HandleEvent(const SDL_Event& event) { State().HandleEvent(event); }
  static void InjectPointerDown(float x, float y) { State().InjectPointerDown(x, y); }
  static void InjectPointerMove(float x, float y) { State().InjectPointerMove(x, y); }
  static void InjectPointerUp(float x, float y) { State().InjectPointerUp(x, y); }
  static bool InjectKeyDown(std::string_view name) { return State().InjectKeyDown(name); }
  static bool InjectKeyUp(std::string_view name) { return State().InjectKeyUp(name); }

  [[nodiscard]] static const PointerState& RawPointer() { return State().RawPointer(); }
  static void ClaimPointerForUI() { State().ClaimPointerForUI(); }

  [[nodiscard]] static bool GetMouseButtonDown(int button) {
    return State().GetMouseButtonDown(button);
  }
  [[nodiscard]] static bool GetMouseButtonUp(int button) {
    return State().GetMouseButtonUp(button);
  }
  [[nodiscard]] static bool GetMouseButton(int button) { return State().GetMouseButton(button); }
  [[nodiscard]] static glm::vec2 mousePosition() { return State().mousePosition(); }
  [[nodiscard]] static int touchCount() { return State().touchCount(); }
  [[nodiscard]] static const Touch& GetTouch(int index) { return State().GetTouch(index); }
  [[nodiscard]] static bool GetKeyDown(Key key) { return State().GetKeyDown(key); }
  // A development key: down this frame, and only in development mode (Application).
  [[nodiscard]] static bool GetDevKeyDown(Key key) {
    return Application::developmentMode() && State().GetKeyDown(key);
  }
  // A development key held, only in development mode.
  [[nodiscard]] static bool GetDevKey(Key key) {
    return Application::developmentMode() && State().GetKey(key);
  }
  [[nodiscard]] static bool GetKeyUp(Key key) { return State().GetKeyUp(key); }
  [[nodiscard]] static bool GetKey(Key key) { return State().GetKey(key); }
  [[nodiscard]] static float GetAxis(std::string_view name) { return State().GetAxis(name); }
  [[nodiscard]] static float GetAxisRaw(std::string_view name) { return State().GetAxisRaw(name); }
  [[nodiscard]] static bool GetButtonDown(std::string_view name) {
    return State().GetButtonDown(name);
  }
  [[nodiscard]] static bool GetButtonUp(std::string_view name) { return State().GetButtonUp(name); }
  [[nodiscard]] static bool GetButton(std::string_view name) { return State().GetButton(name); }
};

}  // namespace hop

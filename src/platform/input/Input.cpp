/*
 * Turns SDL events and injected ones into per-frame input state that game code polls. Both kinds
 * become an Event and go through Feed, which either applies it at once or holds it for the next
 * frame, so that a press and its release are not folded into one frame. BeginFrame must run once
 * per frame before new events: it clears the one-frame edges and then replays what was held. One
 * pointer is shared by the mouse and the first finger, and the UI can claim its press to hide it
 * from the game queries.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hop {
namespace {

// clang-format off
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "End", "Return", "Backspace", "Space", "Escape", "F12", "LeftShift",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "Left", "Right", "Up", "Down",
};
// clang-format on

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // The four-iterator form also compares lengths, so a prefix does not match. Only ASCII letters
  // are folded.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Keys outside this set give nullopt, and HandleEvent drops them.
std::optional<Key> FromSdlKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_END:
      return Key::end;
    case SDLK_RETURN:
      return Key::enter;
    case SDLK_BACKSPACE:
      return Key::backspace;
    case SDLK_SPACE:
      return Key::space;
    case SDLK_ESCAPE:
      return Key::escape;
    case SDLK_F12:
      return Key::f12;
    case SDLK_LSHIFT:
      return Key::leftShift;
    case SDLK_LEFT:
      return Key::left;
    case SDLK_RIGHT:
      return Key::right;
    case SDLK_UP:
      return Key::up;
    case SDLK_DOWN:
      return Key::down;
    default:
      break;
  }
  // Relies on digits and letters being consecutive both in SDL's codes and in Key: SDLK_3 is
  // digit0 plus 3.
  if (sym >= SDLK_0 && sym <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::digit0) + (sym - SDLK_0));
  }
  if (sym >= SDLK_a && sym <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::a) + (sym - SDLK_a));
  return std::nullopt;
}

// SDL's buttons 1 left, 2 middle, 3 right; ours 0 primary, 1 secondary, 2 middle.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      // Extra mouse buttons have no slot in the state; HandleEvent ignores them on this value.
      return -1;
  }
}

// Stops at the target without overshooting: 0.9 toward 1 with a step of 0.3 gives 1, not 1.2.
float MoveToward(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

bool IsMouse(const auto& e) {
  using K = std::decay_t<decltype(e.kind)>;
  return e.kind == K::press || e.kind == K::release || e.kind == K::move;
}
bool IsFinger(const auto& e) {
  using K = std::decay_t<decltype(e.kind)>;
  return e.kind == K::fingerDown || e.kind == K::fingerMove || e.kind == K::fingerUp;
}
bool IsKey(const auto& e) {
  using K = std::decay_t<decltype(e.kind)>;
  return e.kind == K::keyDown || e.kind == K::keyUp;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  for (int i = 0; i < kKeyCount; ++i) {
    // The position in kKeyNames is the Key value, so the table and the enum must keep the same
    // order.
    if (SameNameIgnoringCase(kKeyNames[static_cast<size_t>(i)], name)) return static_cast<Key>(i);
  }
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  return kKeyNames[static_cast<size_t>(key)];
}

// ---- frame and feeding ----

void InputState::BeginFrame(float dt) {
  // Has to come before dt_ is replaced, because the step belongs to the old frame's duration.
  if (!axesStepped_) StepAxes();  // the frame that ends, when nobody read the axes in it
  dt_ = dt;
  axesStepped_ = false;
  time_ += dt;
  ++frameCount_;

  pointer_.down = pointer_.up = false;
  pointer_.delta = {};
  upWasClaimed_ = false;
  for (Edge& b : otherButtons_) b.down = b.up = false;
  for (Edge& k : keys_) k.down = k.up = false;
  // An ended touch has been readable until now. It goes before the loop below, which would
  // otherwise turn it into a stationary one, and its id becomes free again.
  std::erase_if(fingers_, [](const Finger& f) {
    return f.touch.phase == TouchPhase::ended || f.touch.phase == TouchPhase::cancelled;
  });
  for (Finger& f : fingers_) {
    f.touch.phase = TouchPhase::stationary;
    f.touch.deltaPosition = {};
  }
  gameSawPress_ = false;

  // Taken out of deferred_ first, because Feed may defer some of these again. With press, release,
  // press, release in one frame, the first press shows now, the first release and second press in
  // the next frame, and the last release in the one after.
  std::vector<Event> held = std::move(deferred_);
  deferred_.clear();
  for (const Event& e : held) Feed(e);
}

void InputState::SetScreenSize(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
  // Window units to pixels: 1600 pixels over a window 800 wide gives 2. A window size of zero or
  // less falls back to 1 and avoids the division.
  windowScaleX_ = windowWidth > 0 ? static_cast<float>(pixelWidth) / windowWidth : 1.0f;
  windowScaleY_ = windowHeight > 0 ? static_cast<float>(pixelHeight) / windowHeight : 1.0f;
}

glm::vec2 InputState::FromWindow(float x, float y) const {
  if (pixelHeight_ <= 0) LogWarningOnce("input.size", "[Input] pointer input before SetScreenSize");
  // SDL counts y down from the top and this state counts up from the bottom. With 600 pixels and a
  // scale of 1, y 0 becomes 599 and y 599 becomes 0.
  return {x * windowScaleX_, static_cast<float>(pixelHeight_ - 1) - y * windowScaleY_};
}

// SDL normalizes a finger by the window size less one pixel, so 0 and 1 are the edge pixels.
glm::vec2 InputState::FromNormalized(float x, float y) const {
  if (pixelHeight_ <= 0) LogWarningOnce("input.size", "[Input] touch input before SetScreenSize");
  return {x * static_cast<float>(pixelWidth_ - 1),
          static_cast<float>(pixelHeight_ - 1) * (1.0f - y)};
}

void InputState::HandleEvent(const SDL_Event& event) {
  using K = Event::Kind;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a finger
      const int button = ButtonIndex(event.button.button);
      if (button < 0) return;
      Feed({event.type == SDL_MOUSEBUTTONDOWN ? K::press : K::release, button, 0,
            FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y))});
      return;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      Feed({K::move, 0, 0,
            FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y))});
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse
      const K kind = event.type == SDL_FINGERDOWN ? K::fingerDown
                     : event.type == SDL_FINGERUP ? K::fingerUp
                                                  : K::fingerMove;
      Feed({kind, 0, static_cast<long long>(event.tfinger.fingerId),
            FromNormalized(event.tfinger.x, event.tfinger.y)});
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Key repeats are dropped; a key that stays down is already reported as held.
      if (event.key.repeat) return;
      const std::optional<Key> key = FromSdlKey(event.key.keysym.sym);
      if (!key) return;
      Feed({event.type == SDL_KEYDOWN ? K::keyDown : K::keyUp, 0, 0, {}, *key});
      return;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelAll();
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      CancelAll();
      return;
    // SDL reports an added device by its index and a removed one by its instance id, hence the
    // different parameters of the two calls.
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(event.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      return;
    default:
      return;
  }
}

// Injected positions are already in pixels with y up, so they skip FromWindow. They take the same
// path through Feed as real mouse events of the primary button.
void InputState::InjectPointerDown(float x, float y) {
  Feed({Event::Kind::press, 0, 0, {x, y}});
}
void InputState::InjectPointerMove(float x, float y) {
  Feed({Event::Kind::move, 0, 0, {x, y}});
}
void InputState::InjectPointerUp(float x, float y) {
  Feed({Event::Kind::release, 0, 0, {x, y}});
}
void InputState::InjectKeyDown(Key key) {
  Feed({Event::Kind::keyDown, 0, 0, {}, key});
}
void InputState::InjectKeyUp(Key key) {
  Feed({Event::Kind::keyUp, 0, 0, {}, key});
}

// An unknown name is logged and feeds nothing; the result tells the caller so.
bool InputState::InjectKeyDown(std::string_view name) {
  const std::optional<Key> key = KeyFromName(name);
  if (!key) {
    LogWarning("[Input] unknown key \"{}\"", name);
    return false;
  }
  InjectKeyDown(*key);
  return true;
}

bool InputState::InjectKeyUp(std::string_view name) {
  const std::optional<Key> key = KeyFromName(name);
  if (!key) {
    LogWarning("[Input] unknown key \"{}\"", name);
    return false;
  }
  InjectKeyUp(*key);
  return true;
}

// Events of one source keep their order: once one waits for the next frame, the later ones wait
// behind it.
bool InputState::SameSource(const Event& a, const Event& b) const {
  // Moves and all mouse buttons count as one source, so a move made after a deferred release
  // cannot overtake it. Fingers and keys are independent of each other by id.
  if (IsMouse(a) && IsMouse(b)) return true;
  if (IsFinger(a) && IsFinger(b)) return a.finger == b.finger;
  if (IsKey(a) && IsKey(b)) return a.key == b.key;
  return false;
}

bool InputState::ReleasesPressOfThisFrame(const Event& e) const {
  switch (e.kind) {
    case Event::Kind::release:
      // Buttons 1 and 2 sit at 0 and 1 in otherButtons_; the primary button lives in pointer_.
      return e.button == 0 ? pointer_.down : otherButtons_[static_cast<size_t>(e.button - 1)].down;
    case Event::Kind::fingerUp: {
      auto it = std::find_if(fingers_.begin(), fingers_.end(),
                             [&](const Finger& f) { return f.sdlId == e.finger; });
      return it != fingers_.end() && it->touch.phase == TouchPhase::began;
    }
    case Event::Kind::keyUp:
      return keys_[static_cast<size_t>(Index(e.key))].down;
    default:
      return false;
  }
}

// A release in the same frame as its press waits, so the game gets a frame in which the press is
// held. Anything later from that source queues behind it, even if it could be applied now.
void InputState::Feed(const Event& e) {
  const bool queued = std::any_of(deferred_.begin(), deferred_.end(),
                                  [&](const Event& d) { return SameSource(d, e); });
  if (queued || ReleasesPressOfThisFrame(e)) {
    deferred_.push_back(e);
    return;
  }
  Apply(e);
}

void InputState::Apply(const Event& e) {
  // While a finger drives the pointer, the mouse's moves and primary button are ignored, so the
  // two cannot pull it apart. The other mouse buttons still work.
  const bool fingerOwnsPointer = primarySource_ == PointerSource::finger;
  switch (e.kind) {
    case Event::Kind::press:
      if (e.button == 0 && fingerOwnsPointer) return;
      Press(e.button, e.position, PointerSource::mouse);
      return;
    case Event::Kind::release:
      if (e.button == 0 && fingerOwnsPointer) return;
      Release(e.button, e.position);
      return;
    case Event::Kind::move:
      if (!fingerOwnsPointer) MovePointer(e.position);
      return;
    case Event::Kind::fingerDown:
      FingerDown(e.finger, e.position);
      return;
    case Event::Kind::fingerMove:
      FingerMove(e.finger, e.position);
      return;
    case Event::Kind::fingerUp:
      FingerUp(e.finger, e.position);
      return;
    case Event::Kind::keyDown: {
      Edge& k = keys_[static_cast<size_t>(Index(e.key))];
      // A second down without an up between them makes no new edge.
      if (!k.held) k.held = k.down = true;
      return;
    }
    case Event::Kind::keyUp: {
      Edge& k = keys_[static_cast<size_t>(Index(e.key))];
      // An up for a key that is not held is ignored, as when CancelAll let go of it earlier.
      if (k.held) {
        k.held = false;
        k.up = true;
      }
      return;
    }
  }
}

// ---- pointer and fingers ----

void InputState::Press(int button, glm::vec2 position, PointerSource source) {
  // The other buttons have edges only: no position, claim or source.
  if (button != 0) {
    Edge& b = otherButtons_[static_cast<size_t>(button - 1)];
    if (!b.held) b.held = b.down = true;
    return;
  }
  pointer_.position = position;  // a press elsewhere is a jump, not a movement
  // A press while already held updates the position but neither restarts the press nor changes its
  // source or claim.
  if (pointer_.held) return;
  pointer_.held = pointer_.down = true;
  pointer_.claimed = false;
  primarySource_ = source;
}

void InputState::Release(int button, glm::vec2 position) {
  if (button != 0) {
    Edge& b = otherButtons_[static_cast<size_t>(button - 1)];
    if (b.held) {
      b.held = false;
      b.up = true;
    }
    return;
  }
  pointer_.position = position;
  if (!pointer_.held) return;
  pointer_.held = false;
  pointer_.up = true;
  // The claim is copied before it is cleared, so GetMouseButtonUp can hide the end of a press the
  // UI took.
  upWasClaimed_ = pointer_.claimed;
  pointer_.claimed = false;
  primarySource_ = PointerSource::none;
}

void InputState::MovePointer(glm::vec2 position) {
  // Adds up over the frame: moves from 10 to 14 and on to 20 give a delta of 10.
  pointer_.delta += position - pointer_.position;
  pointer_.position = position;
}

InputState::Finger* InputState::FindFinger(long long sdlId) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(),
                         [&](const Finger& f) { return f.sdlId == sdlId; });
  return it == fingers_.end() ? nullptr : &*it;
}

void InputState::FingerDown(long long sdlId, glm::vec2 position) {
  if (FindFinger(sdlId)) return;
  int id = 0;  // the smallest id no listed touch uses
  // With ids 0 and 2 listed, the new touch gets 1. Ended touches count as listed until BeginFrame
  // removes them.
  while (std::any_of(fingers_.begin(), fingers_.end(),
                     [&](const Finger& f) { return f.touch.fingerId == id; })) {
    ++id;
  }
  fingers_.push_back({sdlId, Touch{id, position, {0.0f, 0.0f}, TouchPhase::began}, false});
  // Only a finger that lands while the pointer is free takes it over. Later fingers are touches
  // alone and do not inherit the pointer when the first one lifts.
  if (!pointer_.held) {
    Press(0, position, PointerSource::finger);
    primaryFinger_ = sdlId;
  }
}

void InputState::FingerMove(long long sdlId, glm::vec2 position) {
  Finger* f = FindFinger(sdlId);
  if (!f || f->touch.phase == TouchPhase::ended || f->touch.phase == TouchPhase::cancelled) return;
  if (position == f->touch.position) return;
  f->touch.deltaPosition += position - f->touch.position;
  f->touch.position = position;
  // A new touch stays "began" for its whole frame even if it moves, so the game cannot miss its
  // start; the movement is still in deltaPosition.
  if (f->touch.phase != TouchPhase::began) f->touch.phase = TouchPhase::moved;
  if (primarySource_ == PointerSource::finger && primaryFinger_ == sdlId) MovePointer(position);
}

void InputState::FingerUp(long long sdlId, glm::vec2 position) {
  Finger* f = FindFinger(sdlId);
  if (!f || f->touch.phase == TouchPhase::ended || f->touch.phase == TouchPhase::cancelled) return;
  f->touch.deltaPosition += position - f->touch.position;
  f->touch.position = position;
  // Kept in the list so the game can read the ended phase during this frame; BeginFrame removes
  // it.
  f->touch.phase = TouchPhase::ended;
  if (primarySource_ == PointerSource::finger && primaryFinger_ == sdlId) Release(0, position);
}

// Focus lost or sent to the background: nothing that is held now will see its release.
void InputState::CancelAll() {
  for (Finger& f : fingers_) {
    if (f.touch.phase != TouchPhase::ended) f.touch.phase = TouchPhase::cancelled;
  }
  // No up edge is set, so the game sees the button stop being held without a release. The same
  // goes for the other buttons and the keys.
  pointer_.held = false;
  pointer_.claimed = false;
  primarySource_ = PointerSource::none;
  for (Edge& b : otherButtons_) b.held = false;
  for (Edge& k : keys_) k.held = false;
  // Held-back events belong to presses that were just let go, so they must not be replayed in the
  // next frame.
  deferred_.clear();
}

// Affects a press that is held now, and lasts until its release. Does nothing when the pointer is
// up.
void InputState::ClaimPointerForUI() {
  if (!pointer_.held) return;
  if (gameSawPress_) {
    LogWarningOnce("input.claim-order",
                   "[Input] the UI claimed a press game code had already read: run the UI's "
                   "pointer pass before the frame's behaviours");
  }
  pointer_.claimed = true;
  if (primarySource_ == PointerSource::finger) {
    // The finger behind the pointer is hidden too, or the game would still see the press through
    // GetTouch.
    if (Finger* f = FindFinger(primaryFinger_)) f->claimed = true;
  }
}

// ---- game queries ----

bool InputState::GetMouseButtonDown(int button) const {
  if (button == 0) {
    const bool down = pointer_.down && !pointer_.claimed;
    // Remembered even though the query is const, so that ClaimPointerForUI can warn when it comes
    // too late.
    gameSawPress_ = gameSawPress_ || down;
    return down;
  }
  // The range test comes first and keeps other button numbers out of the array; they read as
  // false.
  return (button == 1 || button == 2) && otherButtons_[static_cast<size_t>(button - 1)].down;
}

bool InputState::GetMouseButtonUp(int button) const {
  if (button == 0) return pointer_.up && !upWasClaimed_;
  return (button == 1 || button == 2) && otherButtons_[static_cast<size_t>(button - 1)].up;
}

bool InputState::GetMouseButton(int button) const {
  if (button == 0) return pointer_.held && !pointer_.claimed;
  return (button == 1 || button == 2) && otherButtons_[static_cast<size_t>(button - 1)].held;
}

int InputState::touchCount() const {
  return static_cast<int>(
      std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.claimed; }));
}

const Touch& InputState::GetTouch(int index) const {
  for (const Finger& f : fingers_) {
    // The index counts unclaimed touches only, in step with touchCount, and may mean another
    // finger in the next frame. Follow a finger by its fingerId.
    if (f.claimed) continue;
    if (index-- == 0) return f.touch;
  }
  // Stops builds with asserts on. Otherwise the caller gets a cancelled touch with id -1, which
  // belongs to no finger.
  assert(!"GetTouch index out of range");
  static const Touch none{-1, {0.0f, 0.0f}, {0.0f, 0.0f}, TouchPhase::cancelled};
  LogWarningOnce("input.touch-range", "[Input] GetTouch index out of range");
  return none;
}

void InputState::StepAxes() {
  axesStepped_ = true;
  const AxisSettings& a = axisSettings;
  // With no key held the value falls to 0 at the gravity rate; otherwise it goes toward the target
  // at the sensitivity rate. With snap, a reversal starts from 0: at 0.6 with target -1 and a step
  // of 0.05, the result is -0.05 rather than 0.55.
  auto step = [&](float value, float target) {
    if (target == 0.0f) return MoveToward(value, 0.0f, a.gravity * dt_);
    if (a.snap && value * target < 0.0f) value = 0.0f;
    return MoveToward(value, target, a.sensitivity * dt_);
  };
  horizontal_ = std::clamp(step(horizontal_, GetAxisRaw("Horizontal")), -1.0f, 1.0f);
  vertical_ = std::clamp(step(vertical_, GetAxisRaw("Vertical")), -1.0f, 1.0f);
}

float InputState::GetAxisRaw(std::string_view name) const {
  auto held = [&](Key key) { return GetKey(key) ? 1.0f : 0.0f; };
  auto pair = [&](Key minus1, Key minus2, Key plus1, Key plus2) {
    // Opposite keys cancel to 0, and two keys for the same direction still count as 1.
    return std::max(held(plus1), held(plus2)) - std::max(held(minus1), held(minus2));
  };
  if (name == "Horizontal") return pair(Key::left, Key::a, Key::right, Key::d);
  if (name == "Vertical") return pair(Key::down, Key::s, Key::up, Key::w);
  if (name == "Mouse X") return pointer_.delta.x * axisSettings.mouseScale;
  if (name == "Mouse Y") return pointer_.delta.y * axisSettings.mouseScale;
  // The name is part of the once-only key, so each unknown axis is reported one time.
  LogWarningOnce("input.axis." + std::string(name),
                 "[Input] unknown axis \"" + std::string(name) + "\"");
  return 0.0f;
}

float InputState::GetAxis(std::string_view name) {
  // The first read in a frame does the step and later ones return the same value. If nobody reads,
  // BeginFrame catches up, so the smoothing does not depend on who asks.
  if (!axesStepped_) StepAxes();
  if (name == "Horizontal") return horizontal_;
  if (name == "Vertical") return vertical_;
  return GetAxisRaw(name);
}

namespace {

std::optional<Key> ButtonKey(std::string_view name) {
  if (name == "Jump") return Key::space;
  LogWarningOnce("input.button." + std::string(name),
                 "[Input] unknown button \"" + std::string(name) + "\"");
  return std::nullopt;
}

}  // namespace

bool InputState::GetButtonDown(std::string_view name) const {
  const auto key = ButtonKey(name);
  return key && GetKeyDown(*key);
}
bool InputState::GetButtonUp(std::string_view name) const {
  const auto key = ButtonKey(name);
  return key && GetKeyUp(*key);
}
bool InputState::GetButton(std::string_view name) const {
  const auto key = ButtonKey(name);
  return key && GetKey(*key);
}

// ---- game controllers (for rumble) ----

void InputState::OpenController(int deviceIndex) {
  // One controller at a time: an id of 0 or more means one is open, and further devices are
  // ignored.
  if (controllerId_ >= 0 || !SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    LogWarning("[Input] cannot open game controller {}: {}", deviceIndex, SDL_GetError());
    return;
  }
  // The device index can change as devices come and go, so the instance id is kept; it is also
  // what the removal event carries.
  controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  const char* name = SDL_GameControllerName(controller);
  Log("[Input] game controller: {}", name ? name : "?");
}

void InputState::CloseController(int instanceId) {
  if (instanceId != controllerId_) return;
  if (SDL_GameController* c = SDL_GameControllerFromInstanceID(instanceId)) {
    SDL_GameControllerClose(c);
  }
  // Lets the next added controller be opened.
  controllerId_ = -1;
}

InputState& Input::State() {
  return Engine::Get().Context<InputState>();
}

}  // namespace hop

/*
 * Feeds hand-made SDL events to an InputState and checks what game code and the UI read back as
 * touches, pointer, keys and axes. BeginFrame opens a frame, the events fed after it belong to
 * that frame, and queries then show the result, so the order of calls within a test matters. Down
 * and up edges last for one frame, and a press and release that arrive together are spread over
 * two. The UI can claim a press, which hides it from the game queries but not from RawPointer. The
 * last test covers the vibration record, which takes its times from the same input clock.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <random>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"

namespace hop {
namespace {

constexpr int kWidth = 540, kHeight = 960;
// With an axis speed of 3 per second, this step moves an axis by 0.3 a frame, which keeps the
// expected values short.
constexpr float kDt = 0.1f;

// ---- real SDL events, as the window would deliver them ----

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  // One touch device for all fingers, so fingers differ by fingerId alone.
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The field which tells a real mouse, 0 here, from the mouse events SDL makes out of touches,
// which carry SDL_TOUCH_MOUSEID.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // The relative fields stay zero, so the axis tests below pass only if movement is worked out
  // from successive positions.
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  // Only the key code is filled in and the scancode stays zero, so keys have to be recognised by
  // their code.
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event FocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

// Pixel position of a normalized finger position (SDL divides by the size less one).
glm::vec2 FingerPixels(float x, float y) {
  // For example, (0.25, 0.5) gives 0.25 * 539 = 134.75 and 0.5 * 959 = 479.5, with y counted from
  // the bottom.
  return {x * (kWidth - 1), (1.0f - y) * (kHeight - 1)};
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size comes first because finger and mouse positions are converted to pixels with it.
    in.SetScreenSize(kWidth, kHeight);
    // Opens frame 1, so a test can feed events straight away and calls Frame only to move on.
    in.BeginFrame(kDt);
  }
  void Frame() { in.BeginFrame(kDt); }
  void Feed(const SDL_Event& e) { in.HandleEvent(e); }

  InputState in;
};

// Allows a thousandth of a pixel for float rounding in the scaling and the flip.
void ExpectAt(glm::vec2 actual, glm::vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// ---- touches ----

TEST_F(InputTest, TouchGoesThroughItsPhasesFrameByFrame) {
  Feed(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::began);
  // SDL's id 77 is replaced by a small id that starts at 0.
  EXPECT_EQ(in.GetTouch(0).fingerId, 0);
  ExpectAt(in.GetTouch(0).position, FingerPixels(0.25f, 0.5f));
  ExpectAt(in.GetTouch(0).deltaPosition, {0, 0});

  Frame();
  Feed(Finger(SDL_FINGERMOTION, 77, 0.40f, 0.45f));
  Feed(Finger(SDL_FINGERMOTION, 77, 0.50f, 0.25f));
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::moved);
  // Both motions fall in one frame, so the delta runs from the last frame's position to the newest
  // one: 134.75 pixels right and 239.75 up. Keeping only the last motion would give less.
  ExpectAt(in.GetTouch(0).deltaPosition, FingerPixels(0.5f, 0.25f) - FingerPixels(0.25f, 0.5f));

  Frame();
  // No event was fed; beginning a frame is enough to turn moved into stationary and clear the
  // delta.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::stationary);
  ExpectAt(in.GetTouch(0).deltaPosition, {0, 0});

  Frame();
  Feed(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
  ASSERT_EQ(in.touchCount(), 1) << "a lifted finger is listed in the frame it ends";
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::ended);
  ExpectAt(in.GetTouch(0).position, FingerPixels(0.5f, 0.25f));

  Frame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, FocusLossCancelsTouchesAndThePress) {
  Feed(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  // Moves past the began frame, so the focus loss hits a press that is already held.
  Frame();
  Feed(FocusLost());
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::cancelled);
  EXPECT_FALSE(in.GetMouseButton(0));
  // Code that acts on release, such as a click, must not fire when the window merely loses focus.
  EXPECT_FALSE(in.GetMouseButtonUp(0)) << "a cancelled press is not a release";
  Feed(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f));  // the late release of a cancelled touch
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::cancelled);
  Frame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, FingerIdsAreSmallAndReused) {
  Feed(Finger(SDL_FINGERDOWN, 1000, 0.1f, 0.1f));
  Feed(Finger(SDL_FINGERDOWN, 2000, 0.9f, 0.9f));
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 0);
  EXPECT_EQ(in.GetTouch(1).fingerId, 1);
  Frame();
  Feed(Finger(SDL_FINGERUP, 1000, 0.1f, 0.1f));
  // The ended finger leaves the list here, which frees id 0 for the next one.
  Frame();
  Feed(Finger(SDL_FINGERDOWN, 3000, 0.5f, 0.5f));
  ASSERT_EQ(in.touchCount(), 2);
  // Position in the list and fingerId are separate things: finger 2000 has moved up to index 0 but
  // keeps id 1. Code that follows a finger across frames has to compare fingerId, not the index.
  EXPECT_EQ(in.GetTouch(0).fingerId, 1);
  EXPECT_EQ(in.GetTouch(1).fingerId, 0) << "the freed id goes to the next finger";
}

TEST_F(InputTest, TapWithinOneFrameIsStillSeenBegun) {
  Feed(Finger(SDL_FINGERDOWN, 9, 0.75f, 0.5f));
  Feed(Finger(SDL_FINGERUP, 9, 0.75f, 0.5f));
  ASSERT_EQ(in.touchCount(), 1);
  // The release has already arrived, but it is held back a frame; otherwise code that polls once a
  // frame would miss the tap.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::began);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  Frame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::ended);
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  Frame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, FirstFingerDrivesThePointerAndSdlCopiesAreIgnored) {
  Feed(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f));
  // SDL also sends mouse events made from the finger; they must not press twice.
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 135, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  Feed(Finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f));  // a second finger is no pointer
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  ExpectAt(in.mousePosition(), FingerPixels(0.25f, 0.5f));
  Frame();
  Feed(Finger(SDL_FINGERUP, 2, 0.75f, 0.5f));
  Feed(MouseButton(SDL_MOUSEBUTTONUP, 135, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  // Two releases were fed, one from the second finger and one from SDL's copy, and neither may end
  // the press.
  EXPECT_TRUE(in.GetMouseButton(0)) << "only the first finger's release ends the press";
  Feed(Finger(SDL_FINGERUP, 1, 0.25f, 0.5f));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
}

// ---- pointer ----

TEST_F(InputTest, PointerEdgesLastOneFrame) {
  struct Expect {
    bool down, held, up;
  };
  // Checks the three queries together, so an edge that lasts too long or arrives early shows up in
  // the frame concerned.
  auto check = [&](Expect e, const char* when) {
    EXPECT_EQ(in.GetMouseButtonDown(0), e.down) << when;
    EXPECT_EQ(in.GetMouseButton(0), e.held) << when;
    EXPECT_EQ(in.GetMouseButtonUp(0), e.up) << when;
  };
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
  check({true, true, false}, "press frame");
  Frame();
  check({false, true, false}, "held");
  Frame();
  Feed(MouseButton(SDL_MOUSEBUTTONUP, 100, 100));
  check({false, false, true}, "release frame");
  Frame();
  check({false, false, false}, "after");

  // A press and release fed together (a scripted tap): pressed now, released next frame.
  in.InjectPointerDown(400, 300);
  // The release waits for the next frame, just as it does for a finger tap.
  in.InjectPointerUp(400, 300);
  check({true, true, false}, "tap frame");
  Frame();
  check({false, false, true}, "frame after the tap");
}

TEST_F(InputTest, SecondaryButtonIsItsOwn) {
  // The right button is number 1 and has its own edges; button 0 stays untouched.
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  Frame();
  Feed(MouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT));
  EXPECT_TRUE(in.GetMouseButtonUp(1));
  EXPECT_FALSE(in.GetMouseButtonUp(0));
}

TEST_F(InputTest, WindowCoordinatesAreFlippedToBottomLeftPixels) {
  Feed(MouseMotion(0, 0));
  // Window y counts from the top, so row 0 becomes 959 in a window 960 high.
  ExpectAt(in.mousePosition(), {0, kHeight - 1});
  Feed(MouseMotion(kWidth - 1, kHeight - 1));
  ExpectAt(in.mousePosition(), {kWidth - 1, 0});
  Feed(Finger(SDL_FINGERDOWN, 3, 0.0f, 0.0f));
  ExpectAt(in.GetTouch(0).position, {0, kHeight - 1});  // the top left, as for the mouse

  Frame();
  // Lifted before the size changes, so that no finger is down while the mouse position is checked.
  Feed(Finger(SDL_FINGERUP, 3, 0.0f, 0.0f));

  // A high-DPI window: SDL reports window points, the game works in drawable pixels.
  in.SetScreenSize(2 * kWidth, 2 * kHeight, kWidth, kHeight);
  Frame();
  Feed(MouseMotion(kWidth / 2, kHeight / 4));
  // Twice the pixels per window point: (270, 240) scales to (540, 480), and the flip gives 1919 -
  // 480 = 1439 for y.
  ExpectAt(in.mousePosition(), {kWidth, 2 * kHeight - 1 - kHeight / 2});
}

// ---- the UI's claim ----

TEST_F(InputTest, ClaimedPressIsHiddenFromTheGameButNotFromTheUI) {
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 50, 900));  // lands on a button
  // The claim follows the press within the same frame and comes before any game query, which is
  // the order the UI must keep.
  in.ClaimPointerForUI();
  EXPECT_TRUE(in.RawPointer().down);
  EXPECT_TRUE(in.RawPointer().claimed);
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_FALSE(in.GetMouseButton(0));
  Frame();
  EXPECT_TRUE(in.RawPointer().held);
  // The claim was made once, in the press frame, and still holds in later frames until the
  // release.
  EXPECT_FALSE(in.GetMouseButton(0));
  Frame();
  Feed(MouseButton(SDL_MOUSEBUTTONUP, 50, 900));
  EXPECT_TRUE(in.RawPointer().up);
  EXPECT_FALSE(in.GetMouseButtonUp(0)) << "the release of a UI press is the UI's too";

  Frame();
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 400, 300));  // a press elsewhere: the UI does not claim
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  // A claim ends with its own press, so the next one starts unclaimed.
  EXPECT_FALSE(in.RawPointer().claimed);
  Frame();
  Feed(MouseButton(SDL_MOUSEBUTTONUP, 400, 300));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
}

TEST_F(InputTest, ClaimedFingerLeavesTheTouchListWhileOthersStay) {
  Feed(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.9f));  // on a button: drives the pointer
  // Comes before the second finger lands, and takes only the finger that drives the pointer.
  in.ClaimPointerForUI();
  Feed(Finger(SDL_FINGERDOWN, 2, 0.8f, 0.5f));
  // The claimed finger is left out, so the other one has index 0 although it landed second.
  ASSERT_EQ(in.touchCount(), 1);
  ExpectAt(in.GetTouch(0).position, FingerPixels(0.8f, 0.5f));
  Frame();
  Feed(Finger(SDL_FINGERUP, 1, 0.1f, 0.9f));
  ASSERT_EQ(in.touchCount(), 1);
  // The release of the claimed finger neither shows up in the list nor changes the phase of the
  // other one.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::stationary);
}

TEST_F(InputTest, ClaimAfterTheGameReadThePressIsReported) {
  LogCapture log;
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 50, 900));
  // This read is what makes the claim too late: the game may already have acted on the press.
  ASSERT_TRUE(in.GetMouseButtonDown(0));
  in.ClaimPointerForUI();
  EXPECT_TRUE(log.Contains("claimed a press game code had already read"));
}

// ---- keys, buttons and axes ----

TEST(KeyNames, ParseWhatScriptsWrite) {
  // Case is ignored ("Return" and "return" agree), the whole name must match ("Endx" fails), and
  // an unknown or empty name gives no key.
  const std::pair<const char*, std::optional<Key>> cases[] = {
      {"End", Key::end},      {"Return", Key::enter},
      {"return", Key::enter}, {"Backspace", Key::backspace},
      {"Space", Key::space},  {"F12", Key::f12},
      {"LeftShift", Key::leftShift},
      {"0", Key::digit0},     {"9", Key::digit9},
      {"a", Key::a},          {"Z", Key::z},
      {"Left", Key::left},    {"Tab", std::nullopt},
      {"", std::nullopt},     {"Endx", std::nullopt},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(KeyFromName(name), key) << name;
  // Each key's name must parse back to the same key, so a key added to the enum without a matching
  // name fails here. The loop relies on values running from 0 to kKeyCount - 1.
  for (int i = 0; i < kKeyCount; ++i) {
    EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(i))), static_cast<Key>(i));
  }
}

TEST_F(InputTest, KeyEdgesIgnoreRepeatsAndKeepQuickPresses) {
  Feed(KeyEvent(SDL_KEYDOWN, SDLK_END));
  EXPECT_TRUE(in.GetKeyDown(Key::end));
  Frame();
  Feed(KeyEvent(SDL_KEYDOWN, SDLK_END, true));
  EXPECT_FALSE(in.GetKeyDown(Key::end)) << "auto-repeat is no new press";
  EXPECT_TRUE(in.GetKey(Key::end));
  // Down and up came in different frames, so the release is reported at once instead of being put
  // off.
  Feed(KeyEvent(SDL_KEYUP, SDLK_END));
  EXPECT_TRUE(in.GetKeyUp(Key::end));

  Frame();
  ASSERT_TRUE(in.InjectKeyDown("0"));
  ASSERT_TRUE(in.InjectKeyUp("0"));
  EXPECT_TRUE(in.GetKeyDown(Key::digit0));
  // Both were injected in one frame: the press is reported now and the release in the next frame.
  EXPECT_FALSE(in.GetKeyUp(Key::digit0));
  Frame();
  EXPECT_TRUE(in.GetKeyUp(Key::digit0));
  // An unknown name is refused with false, so a script can notice a misspelt key.
  EXPECT_FALSE(in.InjectKeyDown("NoSuchKey"));
}

TEST_F(InputTest, JumpIsSpace) {
  Feed(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  EXPECT_TRUE(in.GetButton("Jump"));
  Frame();
  EXPECT_FALSE(in.GetButtonDown("Jump"));
  EXPECT_TRUE(in.GetButton("Jump"));
}

TEST_F(InputTest, KeyAxesEaseTowardTheirKeysAndBack) {
  // Sensitivity and gravity 3 per second, 0.1 s frames: 0.3 a frame.
  struct Step {
    std::vector<SDL_Event> events;
    float horizontal;
  };
  // Each row is one frame. The fourth would reach 1.2 and is held at 1.0, and the release takes it
  // down to 0.7. Pressing the opposite key drops 0.7 to 0 first and then eases to -0.3; without
  // the snap it would be 0.4. With both sides held the target is 0, so -0.3 climbs by 0.3 and
  // stays there.
  const Step steps[] = {
      {{KeyEvent(SDL_KEYDOWN, SDLK_RIGHT)}, 0.3f},
      {{}, 0.6f},
      {{}, 0.9f},
      {{}, 1.0f},  // held at the end, not past it
      {{KeyEvent(SDL_KEYUP, SDLK_RIGHT)}, 0.7f},
      {{KeyEvent(SDL_KEYDOWN, SDLK_a)}, -0.3f},  // reversing snaps through 0
      {{KeyEvent(SDL_KEYDOWN, SDLK_d)}, 0.0f},   // both sides: back toward 0
      {{}, 0.0f},
  };
  // SetUp began frame 1; the first step is its events.
  for (size_t i = 0; i < std::size(steps); ++i) {
    // Skipped for the first row, since another BeginFrame would put its key press in frame 2.
    if (i > 0) Frame();
    for (const SDL_Event& e : steps[i].events) Feed(e);
    EXPECT_NEAR(in.GetAxis("Horizontal"), steps[i].horizontal, 1e-5f) << "frame " << i;
  }
  // A and D are both still held, and their raw values cancel out.
  EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);
}

TEST(InputAxes, StayWithinOneWhateverTheKeysAndFrameTimes) {
  // A fixed seed makes the sequence repeat, so a failing frame number can be reproduced.
  std::mt19937 rng(11);
  const SDL_Keycode keys[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN,
                              SDLK_a,    SDLK_d,     SDLK_w,  SDLK_s};
  InputState reader, skipper;  // one reads every frame, the other only now and then
  for (InputState* s : {&reader, &skipper}) s->SetScreenSize(kWidth, kHeight);
  for (int frame = 0; frame < 2000; ++frame) {
    // At 0.5 s an axis may move 1.5 in one step, more than its distance from 0 to either end, so a
    // missing limit would soon show.
    const float dt = std::uniform_real_distribution<float>(0.0f, 0.5f)(rng);
    // Presses and releases are drawn at random, so some keys are pressed twice or released without
    // having been down.
    const SDL_Event e =
        KeyEvent(rng() % 2 ? SDL_KEYDOWN : SDL_KEYUP, keys[rng() % std::size(keys)]);
    for (InputState* s : {&reader, &skipper}) {
      s->BeginFrame(dt);
      s->HandleEvent(e);
    }
    for (const char* axis : {"Horizontal", "Vertical"}) {
      const float v = reader.GetAxis(axis);
      ASSERT_GE(v, -1.0f) << axis << " frame " << frame;
      ASSERT_LE(v, 1.0f) << axis << " frame " << frame;
    }
    // Both states got the same events and frame times, so an exact match is expected. If easing
    // advanced only when an axis is read, skipper would fall behind between its checks.
    if (frame % 7 == 0) {
      ASSERT_EQ(skipper.GetAxis("Horizontal"), reader.GetAxis("Horizontal"))
          << "the axis must not depend on who read it when";
    }
  }
}

TEST_F(InputTest, MouseAxisIsThisFramesPointerMovement) {
  // Sets the starting position; the frame that follows keeps this first jump out of the measured
  // movement.
  Feed(MouseMotion(100, 500));
  Frame();
  Feed(MouseMotion(130, 500));
  Feed(MouseMotion(150, 480));
  // From (100, 500) to (150, 480) is 50 right and 20 up. Window y went down, yet the axis is
  // positive because up counts as positive.
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 50 * in.axisSettings.mouseScale);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 20 * in.axisSettings.mouseScale);
  Frame();
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
  in.InjectPointerDown(500, 100);  // a tap elsewhere is a jump, not a movement
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
}

// ---- vibration ----

TEST(Vibration, RecordsTheLastRequestsWithTheirTime) {
  Engine engine;  // a fresh input state and record
  // Frame times add up on the input clock: the first request is stamped 0.5 and the second 0.5 +
  // 0.25 = 0.75, in frame 2.
  Input::BeginFrame(0.5f);
  Vibration::Vibrate(20);
  Input::BeginFrame(0.25f);
  Vibration::Vibrate(100);
  auto last = Vibration::LastVibrations();
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].milliseconds, 20);
  EXPECT_DOUBLE_EQ(last[0].time, 0.5);
  EXPECT_EQ(last[1].milliseconds, 100);
  EXPECT_DOUBLE_EQ(last[1].time, 0.75);
  EXPECT_EQ(last[1].frame, 2);

  // Five more requests than the record holds, so the two above and the values 0 to 4 drop out,
  // leaving 5 to kKept + 4 in order.
  for (int i = 0; i < Vibration::kKept + 5; ++i) Vibration::Vibrate(i);
  last = Vibration::LastVibrations();
  ASSERT_EQ(last.size(), static_cast<size_t>(Vibration::kKept));
  EXPECT_EQ(last.front().milliseconds, 5) << "the oldest are dropped";
  EXPECT_EQ(last.back().milliseconds, Vibration::kKept + 4);
}

}  // namespace
}  // namespace hop

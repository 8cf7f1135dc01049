/*
 * Checks who receives a press, the UI's buttons and toggles or the game. A probe component records
 * both the handlers that the scene wires to controls and the mouse input its own update sees, so
 * one tap shows both sides. Down, Move and Up each run a full frame, and the UI has to claim a
 * press before the probe's update reads the input. A claimed press stays with the UI until
 * release, even when the pointer leaves the control.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"

namespace hop::ui::test {

// Stands for game code: records the handlers the UI calls and the taps the game sees.
class Probe : public Behaviour {
 public:
  std::vector<int> hits;
  int changed = 0;
  // Down and up count edges, and the third counts frames with the button held. A tap the game sees
  // gives 1 for each, since the release frame no longer counts as held.
  int gameDowns = 0, gameUps = 0, gameHeldFrames = 0;

  void Hit(int n) { hits.push_back(n); }
  void Changed() { ++changed; }
  void Update() override {
    gameDowns += Input::GetMouseButtonDown(0);
    gameUps += Input::GetMouseButtonUp(0);
    gameHeldFrames += Input::GetMouseButton(0);
  }
  // The names given here are what the scene's "Probe.Hit" and "Probe.Changed" calls look up, so a
  // rename must be made in both places.
  static void Reflect(TypeBuilder<Probe>& t) {
    t.Method("Hit", &Probe::Hit);
    t.Method("Changed", &Probe::Changed);
  }
};
// Registers the type so that a scene can create it by name.
HOP_COMPONENT(Probe)

namespace {

// 540×960 at 0.5 px per unit. Screen rects:
//   Play   (170, 430)-(370, 530)  button 7, with a label over it
//   Over   (245, 430)-(445, 530)  button 2 on a later-drawn canvas (sort order 1, listed first)
//   Off    (170, 230)-(370, 330)  button 8, not interactable
//   Hidden (170, 630)-(370, 730)  button 9, inactive
//   Switch (170,  80)-(370, 180)  toggle with a mark; Wall, a plain image, covers x ≥ 320
constexpr const char* kButtons = R"({"objects": [
  {"name": "Probe", "components": [{"type": "Probe"}]},
  {"name": "Overlay", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
    {"name": "Over", "components": [
      {"type": "UIRect", "anchoredPosition": [150, 0], "sizeDelta": [400, 200]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Probe", "call": "Probe.Hit", "arg": 2}]}]},
    {"name": "Glass", "components": [{"type": "Image", "color": [1, 1, 1, 0.2],
                                      "raycastTarget": false}]},
    {"name": "Wall", "components": [
      {"type": "UIRect", "anchoredPosition": [250, -700], "sizeDelta": [300, 200]},
      {"type": "Image"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "UIRect", "sizeDelta": [400, 200]},
      {"type": "Image", "sprite": "button"},
      {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1],
       "onClick": [{"target": "Probe", "call": "Probe.Hit", "arg": 7}]}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "Play"}]}]},
    {"name": "Off", "components": [
      {"type": "UIRect", "anchoredPosition": [0, -400], "sizeDelta": [400, 200]},
      {"type": "Image"},
      {"type": "Button", "interactable": false,
       "onClick": [{"target": "Probe", "call": "Probe.Hit", "arg": 8}]}]},
    {"name": "Hidden", "active": false, "components": [
      {"type": "UIRect", "anchoredPosition": [0, 400], "sizeDelta": [400, 200]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Probe", "call": "Probe.Hit", "arg": 9}]}]},
    {"name": "Switch", "components": [
      {"type": "UIRect", "anchoredPosition": [0, -700], "sizeDelta": [400, 200]},
      {"type": "Image", "sprite": "checkbox"},
      {"type": "Toggle", "graphic": "Canvas/Switch/Mark",
       "onValueChanged": [{"target": "Probe", "call": "Probe.Changed"}]}],
     "children": [{"name": "Mark", "components": [{"type": "Image", "sprite": "check"}]}]}]}]})";

class Pointer : public UIFixture {
 protected:
  Pointer() { Load(kButtons); }
  Probe& probe() { return Get<Probe>("Probe"); }
  // The press and the release fall in two separate frames. Tests that look at the state in between
  // call Down and Up themselves.
  void Tap(glm::vec2 p) {
    Down(p);
    Up(p);
  }
};

TEST_F(Pointer, APressOnAnActiveButtonIsTheUIsAndClicksOnRelease) {
  struct Case {
    const char* what;
    // The last point lies in both the switch and the wall drawn over it: the wall stops the toggle
    // but claims nothing, so the tap goes to the game. The glass covers its whole canvas and would
    // block the buttons below if it were a raycast target.
    glm::vec2 at;
    std::vector<int> hits;  // handlers called by the tap
    bool gameTap;
  } cases[] = {
      {"on the button's label", {200, 480}, {7}, false},
      {"where a higher canvas's button overlaps", {400, 480}, {2}, false},
      {"on a button that is not interactable", {270, 280}, {}, true},
      {"on an inactive button", {270, 680}, {}, true},
      {"on nothing", {50, 900}, {}, true},
      {"on a plain image", {340, 130}, {}, true},
  };
  // Must exist before the first tap, so that the check after the loop sees every message.
  LogCapture log;
  for (const Case& c : cases) {
    // All cases share one probe, so its records are cleared before each tap.
    probe().hits.clear();
    probe().gameDowns = probe().gameUps = probe().gameHeldFrames = 0;
    Down(c.at);
    EXPECT_TRUE(probe().hits.empty()) << c.what << ": clicks wait for the release";
    Up(c.at);
    EXPECT_EQ(probe().hits, c.hits) << c.what;
    EXPECT_EQ(probe().gameDowns, c.gameTap ? 1 : 0) << c.what;
    EXPECT_EQ(probe().gameUps, c.gameTap ? 1 : 0) << c.what;
    EXPECT_EQ(probe().gameHeldFrames, c.gameTap ? 1 : 0) << c.what;
  }
  EXPECT_FALSE(log.Contains("already read")) << "the press was claimed before game code ran";

  probe().hits.clear();
  // The pointer frames still pass a normal frame time; only the game's time scale is zero.
  Time::SetTimeScale(0);  // a pause menu's buttons work with the game stopped
  Tap({200, 480});
  EXPECT_EQ(probe().hits, std::vector<int>{7});
  // The scale is set through a static call, so it is put back before the test ends.
  Time::SetTimeScale(1);
}

TEST_F(Pointer, ReleasingOffTheButtonCancelsTheClickButKeepsThePressFromTheGame) {
  Button& play = Get<Button>("Canvas/Play");
  // The button and the image sit on the same object, and the button shows its state through the
  // image's tint.
  Image& face = Get<Image>("Canvas/Play");
  int listened = 0;
  play.onClick.AddListener([&] { ++listened; });

  Down({200, 480});
  EXPECT_EQ(ui().pressed(), &play);
  EXPECT_EQ(face.tint, play.pressedColor);
  // This point is above the button and inside the inactive one, which must not take the release
  // either.
  Move({200, 700});
  EXPECT_EQ(face.tint, play.normalColor) << "pressed look only while over it";
  Up({200, 700});
  EXPECT_TRUE(probe().hits.empty());
  EXPECT_EQ(listened, 0);
  // The game sees neither the press, nor the hold, nor the release, although no click came of it.
  EXPECT_EQ(probe().gameDowns + probe().gameUps + probe().gameHeldFrames, 0);
  EXPECT_EQ(ui().pressed(), nullptr);

  // Wandering off and back before the release still clicks; the code listener runs too.
  Down({200, 480});
  // The button keeps the press while the pointer is away; what decides the click is where the
  // release happens.
  Move({50, 50});
  Move({210, 470});
  Up({210, 470});
  EXPECT_EQ(probe().hits, std::vector<int>{7});
  EXPECT_EQ(listened, 1);

  // Hidden while held: no click.
  Down({200, 480});
  engine.Find("Canvas/Play")->SetActive(false);
  Up({200, 480});
  // Still the one hit from the previous step.
  EXPECT_EQ(probe().hits.size(), 1u);
  EXPECT_EQ(face.tint, glm::vec4(1.0f)) << "a hidden button forgets its state";
}

TEST_F(Pointer, TintShowsDisabledAndFollowsInteractable) {
  Button& off = Get<Button>("Canvas/Off");
  // The tint is applied during a frame, so one has to run before the first check.
  Frame();
  EXPECT_EQ(Get<Image>("Canvas/Off").tint, off.disabledColor);
  // Setting the field is enough; the next press reads it.
  off.interactable = true;
  Tap({270, 280});
  EXPECT_EQ(probe().hits, std::vector<int>{8});
  EXPECT_EQ(Get<Image>("Canvas/Off").tint, off.normalColor);
}

TEST_F(Pointer, ToggleNotifiesOnClicksAndSetIsOnButNotWhenSetWithoutNotify) {
  Toggle& toggle = Get<Toggle>("Canvas/Switch");
  Image& mark = Get<Image>("Canvas/Switch/Mark");
  std::vector<bool> values;
  toggle.AddValueListener([&](bool on) { values.push_back(on); });
  // Lets the toggle bring its mark in line with the initial off state.
  Frame();
  EXPECT_FALSE(toggle.isOn);
  EXPECT_EQ(mark.fade, 0.0f) << "the mark hides while off";

  // The mark is a child that covers the whole switch, so the press has to find its way up to the
  // toggle. The point is left of the wall, which starts at 320.
  Tap({200, 130});  // on the toggle's mark
  EXPECT_TRUE(toggle.isOn);
  EXPECT_EQ(probe().changed, 1);
  EXPECT_EQ(values, std::vector<bool>{true});
  EXPECT_EQ(mark.fade, 1.0f);
  EXPECT_EQ(probe().gameDowns, 0);

  toggle.SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle.isOn);
  // No frame has run since the call, so the setter updates the mark itself.
  EXPECT_EQ(mark.fade, 0.0f);
  toggle.SetIsOn(false);  // no change, no call
  EXPECT_EQ(probe().changed, 1);
  EXPECT_EQ(values.size(), 1u);

  toggle.SetIsOn(true);
  // One call came from the tap and one from this change; the silent set and the set to the same
  // value added none.
  EXPECT_EQ(probe().changed, 2);
  EXPECT_EQ(values, (std::vector<bool>{true, true}));

  toggle.interactable = false;
  Tap({200, 130});
  EXPECT_TRUE(toggle.isOn) << "not interactable: the tap is the game's";
  // The earlier tap was the UI's and left this at 0, so the single count comes from this tap.
  EXPECT_EQ(probe().gameDowns, 1);
}

TEST_F(Pointer, SceneUnloadDropsAHeldPress) {
  Down({200, 480});
  // Without a held press the rest of the test would prove nothing.
  ASSERT_NE(ui().pressed(), nullptr);
  ASSERT_TRUE(engine.LoadSceneJson(R"({"objects": []})"));
  // The held button belonged to the previous scene, so the UI must drop its pointer here, before
  // the release would use it.
  ui().OnSceneUnload();
  EXPECT_EQ(ui().pressed(), nullptr);
  Up({200, 480});  // nothing left to click, nothing crashes
}

}  // namespace
}  // namespace hop::ui::test

/*
 * Checks how a controller document in JSON becomes an AnimatorController, and what is logged when
 * it can't. A table-driven suite puts one faulty states array after another into the same
 * controller skeleton, expects FromJson to give nothing, and looks in the captured log for the
 * file, the path of the field and the reason. A separate test reads a sound document and checks
 * the parsed states, hooks, transitions and defaults. Both fill a ClipSet first and hand its
 * resolver to FromJson, which is how clip names in the JSON find their clips.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {
namespace {

using nlohmann::json;

// One row of the error table. what labels the row in test output, states is the JSON text of the
// whole states array, and expected is the log message without its leading file name.
struct BadController {
  const char* what;
  const char* states;  // replaces the states of a good controller
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadController. Failures then show the row's label instead of a dump of raw bytes.
void PrintTo(const BadController& c, std::ostream* os) {
  *os << c.what;
}

class ControllerErrors : public testing::TestWithParam<BadController> {};

TEST_P(ControllerErrors, NameTheFileAndTheField) {
  test::ClipSet clips;
  clips.Add(test::HoldClip("Idle", 1.0f, true, 0.0f));
  // One parameter of each type lets a row pair a condition or a blend with a type that does not
  // suit it. The default state stays "Idle" for every row, so a states array without that name
  // fails on defaultState.
  json controller = json::parse(R"({
    "name": "Bad", "defaultState": "Idle",
    "parameters": [{"name": "Velocidade", "type": "float"}, {"name": "Random", "type": "int"},
                   {"name": "Idle", "type": "bool"}, {"name": "Morre", "type": "trigger"}]})");
  controller["states"] = json::parse(GetParam().states);
  // The capture has to exist before FromJson runs, because the message is logged during the parse.
  LogCapture capture;
  EXPECT_FALSE(
      AnimatorController::FromJson(controller, "anim/controllers/Bad.json", clips.Resolver()));
  const std::string expected = std::string("anim/controllers/Bad.json: ") + GetParam().expected;
  EXPECT_TRUE(capture.Contains(expected))
      << "expected: " << expected
      << "\n got: " << (capture.Lines().empty() ? "" : capture.Lines().back());
}

// Indexes in the expected paths count from zero: conditions[0][0] is the parameter name of the
// first condition and conditions[0][1] its operator. A row should hold a single mistake, or
// another message may come first. That is why the row with the unknown destination still has an
// exitTime: without one it would also break the rule that a transition needs conditions or an exit
// time.
INSTANTIATE_TEST_SUITE_P(
    AnimatorController, ControllerErrors,
    testing::Values(
        BadController{"misspelt parameter",
                      R"([{"name": "Idle", "clip": "Idle",
                           "transitions": [{"to": "Idle", "conditions": [["Velocidad", "Greater", 0.1]]}]}])",
                      "states[0].transitions[0].conditions[0][0]: no parameter \"Velocidad\""},
        BadController{
            "unknown destination",
            R"([{"name": "Idle", "clip": "Idle", "transitions": [{"to": "Run", "exitTime": 1}]}])",
            "states[0].transitions[0].to: no state \"Run\""},
        BadController{"equality on a float",
                      R"([{"name": "Idle", "clip": "Idle",
                           "transitions": [{"to": "Idle", "conditions": [["Velocidade", "Equals", 1]]}]}])",
                      "states[0].transitions[0].conditions[0][1]: Equals does not apply"},
        BadController{"IfNot on a trigger",
                      R"([{"name": "Idle", "clip": "Idle",
                           "transitions": [{"to": "Idle", "conditions": [["Morre", "IfNot"]]}]}])",
                      "states[0].transitions[0].conditions[0][1]: IfNot does not apply"},
        BadController{"threshold missing",
                      R"([{"name": "Idle", "clip": "Idle",
                           "transitions": [{"to": "Idle", "conditions": [["Random", "Equals"]]}]}])",
                      "states[0].transitions[0].conditions[0]: needs a threshold"},
        BadController{"fires every frame",
                      R"([{"name": "Idle", "clip": "Idle", "transitions": [{"to": "Idle"}]}])",
                      "states[0].transitions[0]: needs conditions or an exit time"},
        BadController{"clip that does not load",
                      R"([{"name": "Idle", "clip": "anim/clips/Nada.json"}])",
                      "states[0].clip: cannot load clip \"anim/clips/Nada.json\""},
        BadController{"clip and blend",
                      R"([{"name": "Idle", "clip": "Idle",
                           "blend": {"parameter": "Velocidade", "motions": [{"clip": "Idle", "threshold": 0}]}}])",
                      "states[0]: needs exactly one of \"clip\" and \"blend\""},
        BadController{
            "blend by an int",
            R"([{"name": "Idle", "blend": {"parameter": "Random", "motions": [{"clip": "Idle", "threshold": 0}]}}])",
            "states[0].blend.parameter: a blend needs a float parameter"},
        BadController{
            "thresholds out of order",
            R"([{"name": "Idle", "blend": {"parameter": "Velocidade", "motions": [
                           {"clip": "Idle", "threshold": 1}, {"clip": "Idle", "threshold": 0}]}}])",
            "states[0].blend.motions[1].threshold: thresholds must be strictly increasing"},
        BadController{"same name twice",
                      R"([{"name": "Idle", "clip": "Idle"}, {"name": "Idle", "clip": "Idle"}])",
                      "states[1].name: repeated state"},
        BadController{
            "misspelt transition field",
            R"([{"name": "Idle", "clip": "Idle", "transitions": [{"to": "Idle", "exitTime": 1, "duraton": 0.2}]}])",
            "states[0].transitions[0].duraton: unknown field"},
        BadController{"default state missing", R"([{"name": "Parado", "clip": "Idle"}])",
                      "defaultState: no state \"Idle\""}));

TEST(AnimatorController, ReadsStatesTransitionsAndHooks) {
  test::ClipSet clips;
  // This clip does not loop, so the loop flag checked below can only come from the state.
  clips.Add(test::HoldClip("Idle", 2.0f, false, 0.0f));
  const json controller = json::parse(R"({
    "name": "Good", "defaultState": "Idle",
    "parameters": [{"name": "Velocidade", "type": "float", "default": 0.5},
                   {"name": "Idle", "type": "bool", "default": true}],
    "states": [{"name": "Idle", "clip": "Idle", "loop": true, "speed": 1.5,
                "hooks": [{"type": "SetarIdle", "fields": {"setaIdleEntrar": true}}],
                "transitions": [{"to": "Idle", "exitTime": 0.9, "conditions": [["Velocidade", "Less", 0.1]]}]}]})");
  auto c = AnimatorController::FromJson(controller, "good", clips.Resolver());
  // A fatal check, since the lines below dereference c. The size checks further down guard their
  // [0] in the same way.
  ASSERT_TRUE(c);
  const StateDef& idle = c->states[0];
  EXPECT_TRUE(idle.loop);  // the state's flag wins over the clip's
  EXPECT_FLOAT_EQ(idle.speed, 1.5f);
  ASSERT_EQ(idle.hooks.size(), 1u);
  EXPECT_EQ(idle.hooks[0].type, "SetarIdle");
  EXPECT_EQ((*idle.hooks[0].fields)["setaIdleEntrar"], true);
  ASSERT_EQ(idle.transitions.size(), 1u);
  EXPECT_TRUE(idle.transitions[0].hasExitTime);
  // The document gives no duration for this transition, so 0.25 is the default.
  EXPECT_FLOAT_EQ(idle.transitions[0].duration, 0.25f);
  // Parameters keep the order of the document: 0 is Velocidade, 1 is Idle.
  EXPECT_FLOAT_EQ(c->parameters[0].defaultFloat, 0.5f);
  EXPECT_TRUE(c->parameters[1].defaultBool);
}

}  // namespace
}  // namespace hop

/*
 * Turns a parsed JSON document into an AnimatorController, replacing parameter and state names by
 * their indices in the controller's vectors, so the state machine needs no name lookups while it
 * evaluates conditions and transitions. The reading order matters: parameters come first, then the
 * names of the states, then the state bodies, the default state and the any-state transitions,
 * since the later steps resolve names gathered earlier. A problem in the data raises a DataError
 * through the Reader; FromJson catches it, logs it and returns null, so a caller gets a whole
 * controller or none.
 */
#include "platform/anim/AnimatorController.h"

#include <unordered_map>

#include "platform/anim/DataReader.h"

namespace hop {

using anim_detail::DataError;
using anim_detail::Reader;

// Gives the first match, or -1. The reader refuses repeated names, so in a controller made by
// FromJson the first match is the only one.
int AnimatorController::FindParameter(std::string_view parameter) const {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameter) return static_cast<int>(i);
  }
  return -1;
}

// Transition::destination and defaultState keep the index found here in place of the name, so
// `states` must not be reordered after reading.
int AnimatorController::FindState(std::string_view state) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == state) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// The names are matched exactly, case included. Nothing is returned after Fail, so this relies on
// Fail leaving by an exception.
ParameterType ReadType(const Reader& r) {
  const std::string type = r.String();
  if (type == "float") return ParameterType::floatValue;
  if (type == "int") return ParameterType::intValue;
  if (type == "bool") return ParameterType::boolValue;
  if (type == "trigger") return ParameterType::trigger;
  r.Fail("\"" + type + "\" is not float, int, bool or trigger");
}

ParameterDef ReadParameter(const Reader& r) {
  r.AllowOnly({"name", "type", "default"});
  ParameterDef p;
  p.name = r.Get("name").String();
  if (p.name.empty()) r.Get("name").Fail("must not be empty");
  p.type = ReadType(r.Get("type"));
  // Without a default the initial values of ParameterDef stand: 0, 0 and false.
  if (!r.Has("default")) return p;
  const Reader d = r.Get("default");
  switch (p.type) {
    case ParameterType::floatValue:
      p.defaultFloat = d.Number();
      break;
    case ParameterType::intValue:
      p.defaultInt = d.Int();
      break;
    case ParameterType::boolValue:
      p.defaultBool = d.Bool();
      break;
    case ParameterType::trigger:
      // Reached only when the key is present: a trigger with a default fails the load instead of
      // having it ignored.
      d.Fail("a trigger has no default");
      break;
  }
  return p;
}

// Works on a half-built controller: the private methods look names up in the vectors Read has
// filled so far, so calling them earlier would report valid names as missing.
class ControllerReader {
 public:
  ControllerReader(AnimatorController& c, const ClipResolver& clips) : c_(c), clips_(clips) {}

  void Read(const Reader& r) {
    r.AllowOnly({"name", "parameters", "defaultState", "states", "anyState"});
    c_.name = r.Get("name").String();
    if (r.Has("parameters")) {
      const Reader params = r.Get("parameters");
      for (std::size_t i = 0; i < params.ArraySize(); ++i) {
        ParameterDef p = ReadParameter(params.At(i));
        // Tested before the push, or the parameter would find itself. A second parameter of the
        // same name could never be reached through FindParameter.
        if (c_.FindParameter(p.name) >= 0) params.At(i).Get("name").Fail("repeated parameter");
        c_.parameters.push_back(std::move(p));
      }
    }
    // Names first, so transitions may point at states defined later.
    const Reader states = r.Get("states");
    // AnimatorCore asserts that there is a state, and defaultState needs one to point at.
    if (states.ArraySize() == 0) states.Fail("needs at least one state");
    for (std::size_t i = 0; i < states.ArraySize(); ++i) {
      StateDef s;
      s.name = states.At(i).Get("name").String();
      if (s.name.empty()) states.At(i).Get("name").Fail("must not be empty");
      if (c_.FindState(s.name) >= 0) states.At(i).Get("name").Fail("repeated state");
      c_.states.push_back(std::move(s));
    }
    // `states` has its final size by now, so the reference given to ReadState stays valid, and
    // JSON entry i belongs to states[i].
    for (std::size_t i = 0; i < states.ArraySize(); ++i) ReadState(states.At(i), c_.states[i]);
    const Reader def = r.Get("defaultState");
    c_.defaultState = c_.FindState(def.String());
    if (c_.defaultState < 0) def.Fail("no state \"" + def.String() + "\"");
    if (r.Has("anyState")) {
      const Reader any = r.Get("anyState");
      for (std::size_t i = 0; i < any.ArraySize(); ++i) {
        c_.anyState.push_back(ReadTransition(any.At(i), true));
      }
    }
  }

 private:
  // Either returns a valid index into `parameters` or fails, so callers index with the result
  // unchecked.
  int Parameter(const Reader& r) const {
    const std::string name = r.String();
    const int index = c_.FindParameter(name);
    if (index < 0) r.Fail("no parameter \"" + name + "\"");
    return index;
  }

  // An empty resolver counts as a failed load, since calling an empty std::function would throw
  // something other than DataError. As null clips end the load, later code dereferences
  // Motion::clip without a test.
  std::shared_ptr<const Clip> ClipAt(const Reader& r) const {
    const std::string path = r.String();
    std::shared_ptr<const Clip> clip = clips_ ? clips_(path) : nullptr;
    if (!clip) r.Fail("cannot load clip \"" + path + "\"");
    return clip;
  }

  void ReadState(const Reader& r, StateDef& s) const {
    r.AllowOnly({"name", "clip", "blend", "speed", "speedParameter", "loop", "applyRootMotion",
                 "hooks", "transitions"});
    // The two flags are equal when both keys are present or both are missing, and either case is
    // an error.
    if (r.Has("clip") == r.Has("blend")) r.Fail("needs exactly one of \"clip\" and \"blend\"");
    if (r.Has("clip")) {
      // The threshold is unused here: blendParameter stays -1, and the state machine then gives
      // the only motion full weight.
      s.motions.push_back({ClipAt(r.Get("clip")), 0.0f});
    } else {
      const Reader blend = r.Get("blend");
      blend.AllowOnly({"parameter", "motions"});
      s.blendParameter = Parameter(blend.Get("parameter"));
      if (c_.parameters[static_cast<std::size_t>(s.blendParameter)].type !=
          ParameterType::floatValue) {
        blend.Get("parameter").Fail("a blend needs a float parameter");
      }
      const Reader motions = blend.Get("motions");
      if (motions.ArraySize() == 0) motions.Fail("needs at least one motion");
      for (std::size_t i = 0; i < motions.ArraySize(); ++i) {
        const Reader m = motions.At(i);
        m.AllowOnly({"clip", "threshold"});
        Motion motion{ClipAt(m.Get("clip")), m.Get("threshold").Number()};
        // Blend weights divide by the gap between neighbouring thresholds and search them in
        // ascending order. After -10, another -10 would make that gap zero, and -12 would break
        // the order.
        if (!s.motions.empty() && motion.threshold <= s.motions.back().threshold) {
          m.Get("threshold").Fail("thresholds must be strictly increasing");
        }
        s.motions.push_back(std::move(motion));
      }
    }
    s.speed = r.Number("speed", 1.0f);
    if (s.speed < 0.0f) r.Get("speed").Fail("must not be negative");
    if (r.Has("speedParameter")) {
      s.speedParameter = Parameter(r.Get("speedParameter"));
      if (c_.parameters[static_cast<std::size_t>(s.speedParameter)].type !=
          ParameterType::floatValue) {
        r.Get("speedParameter").Fail("needs a float parameter");
      }
    }
    // The default comes from the first motion's clip, so the motions must be read before this; in
    // a blend, the flags of the other clips have no say.
    s.loop = r.Bool("loop", s.motions.front().clip->loop);
    s.applyRootMotion = r.Bool("applyRootMotion", true);
    if (r.Has("hooks")) {
      const Reader hooks = r.Get("hooks");
      for (std::size_t i = 0; i < hooks.ArraySize(); ++i) {
        const Reader h = hooks.At(i);
        h.AllowOnly({"type", "fields"});
        StateHook hook{h.Get("type").String(), nullptr};
        if (h.Has("fields")) {
          h.Get("fields").RequireObject();
          // The hook gets its own copy of the fields, so the controller does not depend on the
          // parsed document staying alive.
          hook.fields = std::make_shared<const nlohmann::json>(h.Get("fields").json());
        }
        s.hooks.push_back(std::move(hook));
      }
    }
    if (r.Has("transitions")) {
      const Reader list = r.Get("transitions");
      for (std::size_t i = 0; i < list.ArraySize(); ++i) {
        s.transitions.push_back(ReadTransition(list.At(i), false));
      }
    }
  }

  // Checks a condition against its parameter's type while loading, so that evaluation can read the
  // matching value directly. For a float, ["Velocidade", "Greater", 0.1] passes with three
  // entries; for a trigger, ["Morre", "If"] passes with two.
  Condition ReadCondition(const Reader& r) const {
    const std::size_t n = r.ArraySize();
    if (n < 2 || n > 3) r.Fail("expected [parameter, mode] or [parameter, mode, threshold]");
    Condition c;
    c.parameter = Parameter(r.At(0));
    const ParameterType type = c_.parameters[static_cast<std::size_t>(c.parameter)].type;
    const std::string mode = r.At(1).String();
    static const std::unordered_map<std::string, ConditionMode> kModes = {
        {"Greater", ConditionMode::greater}, {"Less", ConditionMode::less},
        {"Equals", ConditionMode::equals},   {"NotEqual", ConditionMode::notEqual},
        {"If", ConditionMode::ifSet},        {"IfNot", ConditionMode::ifNot}};
    auto it = kModes.find(mode);
    if (it == kModes.end()) r.At(1).Fail("\"" + mode + "\" is not a condition mode");
    c.mode = it->second;
    const bool numeric = type == ParameterType::floatValue || type == ParameterType::intValue;
    bool fits = false;
    switch (c.mode) {
      case ConditionMode::greater:
      case ConditionMode::less:
        fits = numeric;
        break;
      case ConditionMode::equals:
      case ConditionMode::notEqual:
        // Exact comparison is kept to int parameters; a float must use Greater or Less.
        fits = type == ParameterType::intValue;
        break;
      case ConditionMode::ifSet:
        fits = type == ParameterType::boolValue || type == ParameterType::trigger;
        break;
      case ConditionMode::ifNot:
        fits = type == ParameterType::boolValue;
        break;
    }
    if (!fits) r.At(1).Fail(mode + " does not apply to this parameter's type");
    // The modes that fit a number compare it with something, and those that fit a bool or trigger
    // do not, so the type alone decides whether a third entry is required.
    const bool needsThreshold = numeric;
    if (needsThreshold != (n == 3)) {
      r.Fail(needsThreshold ? "needs a threshold" : "takes no threshold");
    }
    if (n == 3) {
      c.threshold =
          type == ParameterType::intValue ? static_cast<float>(r.At(2).Int()) : r.At(2).Number();
    }
    return c;
  }

  // The flag selects the accepted keys. Any-state transitions may not give an exit time, so theirs
  // stays off and they need at least one condition.
  Transition ReadTransition(const Reader& r, bool fromAnyState) const {
    if (fromAnyState) {
      r.AllowOnly({"to", "conditions", "duration", "offset", "canTransitionToSelf"});
    } else {
      r.AllowOnly({"to", "conditions", "exitTime", "hasExitTime", "duration", "offset"});
    }
    Transition t;
    const Reader to = r.Get("to");
    t.destination = c_.FindState(to.String());
    if (t.destination < 0) to.Fail("no state \"" + to.String() + "\"");
    if (r.Has("conditions")) {
      const Reader list = r.Get("conditions");
      for (std::size_t i = 0; i < list.ArraySize(); ++i) {
        t.conditions.push_back(ReadCondition(list.At(i)));
      }
    }
    // Giving "exitTime" switches the exit time on unless "hasExitTime" says otherwise;
    // "hasExitTime": true by itself means leaving at 1.0, the end of the first pass.
    t.hasExitTime = r.Bool("hasExitTime", r.Has("exitTime"));
    t.exitTime = r.Number("exitTime", 1.0f);
    // The default is not negative, so a negative value means the key exists and Get can find it to
    // report the error.
    if (t.exitTime < 0.0f) r.Get("exitTime").Fail("must not be negative");
    t.duration = r.Number("duration", 0.25f);
    if (t.duration < 0.0f) r.Get("duration").Fail("must not be negative");
    t.offset = r.Number("offset", 0.0f);
    if (t.offset < 0.0f) r.Get("offset").Fail("must not be negative");
    t.canTransitionToSelf = r.Bool("canTransitionToSelf", true);
    // It would fire on every frame and keep the state from ever playing.
    if (t.conditions.empty() && !t.hasExitTime) r.Fail("needs conditions or an exit time");
    return t;
  }

  // Both are references to FromJson's objects, so a reader must not outlive that call.
  AnimatorController& c_;
  const ClipResolver& clips_;
};

}  // namespace

// The controller is filled in while mutable and handed out as const, so its users can share it.
// After an error the partly filled object is dropped; exceptions other than DataError pass through
// to the caller.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& json,
                                                                       std::string_view file,
                                                                       const ClipResolver& clips) {
  auto controller = std::make_shared<AnimatorController>();
  try {
    ControllerReader(*controller, clips).Read(Reader(json, ""));
  } catch (const DataError& e) {
    anim_detail::LogDataError(file, e);
    return nullptr;
  }
  return controller;
}

}  // namespace hop

/*
 * Plays a text script against the running engine: it feeds in input, waits, checks fields and
 * reports. Parse checks every line before anything runs, and the code that runs the commands
 * relies on those checks. A command either completes inside Begin or leaves a wait_, which
 * BeforeFrame and AfterFrame then carry through the frames. The loop calls BeforeFrame just before
 * the engine's frame and AfterFrame just after it, and stops once the status is no longer running.
 * While wait_ is set no further command starts, and it points into commands_, so that list must
 * not change during a run.
 */
#include "platform/app/ScriptRunner.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <typeindex>
#include <typeinfo>

#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"

namespace hop {
namespace {

const char* const kOps[] = {"==", "!=", "<=", ">=", "<", ">"};

bool IsOp(const std::string& s) {
  for (const char* op : kOps)
    if (s == op) return true;
  return false;
}

// The whole word must be the number: "1.5" passes, "1.5s" does not. strtod also reads "inf" and
// "nan", which the finite check turns away.
std::optional<double> ToNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Pixels and seconds a script may name: far beyond any screen or run, and within a float.
constexpr double kMaxPixel = 1e6;
// CheckShape applies this to waits, drags and timeouts, on both sides of zero.
constexpr double kMaxSeconds = 1e6;

bool InBounds(const std::string& s, double lo, double hi) {
  const auto d = ToNumber(s);
  return d && *d >= lo && *d <= hi;
}

// from_chars reports overflow and stops at the first character that does not fit, so "1.5", "+3"
// and "3000000000" all give nullopt.
std::optional<int> ToInt(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool Quoted(const std::string& s) {
  return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}

std::string Unquote(std::string s) {
  if (Quoted(s)) return s.substr(1, s.size() - 2);
  return s;
}

// Quotes do not hold words together here: "a b" in quotes becomes two words, which JoinedRaw later
// puts back with a single space between them.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Checks a command's shape; empty when fine.
std::string CheckShape(const ScriptCommand& c) {
  // Begin, BeforeFrame and AfterFrame use the arguments by index and dereference ToInt and
  // ToNumber without a test. A check loosened here needs a matching test there.
  const auto& a = c.args;
  auto pixels = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
      if (i >= a.size() || !InBounds(a[i], -kMaxPixel, kMaxPixel)) return false;
    return true;
  };
  auto seconds = [&](size_t i) { return i < a.size() && InBounds(a[i], -kMaxSeconds, kMaxSeconds); };
  const std::string& v = c.verb;
  if (v == "frames")
    return a.size() == 1 && ToInt(a[0]) && *ToInt(a[0]) >= 0 ? "" : "frames takes a count";
  if (v == "wait") return a.size() == 1 && seconds(0) ? "" : "wait takes seconds";
  if (v == "tap")
    return (a.size() == 1 && (a[0] == "left" || a[0] == "right")) ||
                   (a.size() == 2 && pixels(0, 2))
               ? ""
               : "tap takes left, right or X Y";
  if (v == "press" || v == "release") return a.size() == 2 && pixels(0, 2) ? "" : v + " takes X Y";
  if (v == "drag")
    return a.size() == 5 && pixels(0, 4) && seconds(4) ? "" : "drag takes X1 Y1 X2 Y2 SECONDS";
  if (v == "key") return a.size() == 1 && KeyFromName(a[0]) ? "" : "unknown key";
  // Five words are the least, and the last two are the timeout. Whatever lies between the operator
  // and them is the value, so it may have several words.
  if (v == "until")
    return a.size() >= 5 && IsOp(a[1]) && a[a.size() - 2] == "timeout" && seconds(a.size() - 1)
               ? ""
               : "until takes FIELD OP VALUE timeout SECONDS";
  if (v == "expect") return a.size() >= 3 && IsOp(a[1]) ? "" : "expect takes FIELD OP VALUE";
  if (v == "print") return a.size() == 1 ? "" : "print takes a field";
  // The dot must be there because Begin splits the type from the method at it.
  if (v == "call")
    return (a.size() == 1 || a.size() == 2) && a[0].find('.') != std::string::npos
               ? ""
               : "call takes TYPE.METHOD [ARG]";
  if (v == "pref") {
    if (a.size() == 2 && a[0] == "get") return "";
    if (a.size() >= 3 && a[0] == "set") return "";
    if (a.size() == 1 && a[0] == "delete-all") return "";
    return "pref takes get KEY, set KEY VALUE or delete-all";
  }
  if (v == "scene") return a.size() == 1 && ToInt(a[0]) ? "" : "scene takes a build index";
  if (v == "dump" || v == "screenshot") return a.size() == 1 ? "" : v + " takes a file";
  if (v == "quit") return a.empty() ? "" : "quit takes nothing";
  if (v == "dev") return a.empty() ? "" : "dev takes nothing";
  return "unknown command '" + v + "'";
}

// Takes the words from `from` up to but not including `to`, quotes kept, so that a caller can
// still tell a quoted value from a bare one.
std::string JoinedRaw(const std::vector<std::string>& a, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < a.size(); ++i) s += (s.empty() ? "" : " ") + a[i];
  return s;
}

std::string Joined(const std::vector<std::string>& a, size_t from, size_t to) {
  return Unquote(JoinedRaw(a, from, to));
}

}  // namespace

std::optional<ScriptRunner> ScriptRunner::Load(const std::string& path, std::string& error) {
  std::string why;
  const auto text = ReadFileBounded(path, kMaxScriptBytes, why);
  if (!text) {
    error = path + ":0: cannot read the script: " + why;
    return std::nullopt;
  }
  return Parse(*text, path, error);
}

std::optional<ScriptRunner> ScriptRunner::Parse(const std::string& text, const std::string& name,
                                                std::string& error) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so messages give the line as an editor shows it.
    ++number;
    // '#' opens a comment at the start of a word, so TYPE#N stays a field.
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
        line.erase(i);
        break;
      }
    auto words = Words(line);
    if (words.empty()) continue;
    ScriptCommand c{number, words[0], std::vector<std::string>(words.begin() + 1, words.end())};
    // The first bad line rejects the whole script, so a typing error near the end is found before
    // the first command has run.
    if (std::string why = CheckShape(c); !why.empty()) {
      error = name + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    commands.push_back(std::move(c));
  }
  return ScriptRunner(name, std::move(commands));
}

std::ostream& ScriptRunner::Out() {
  return out ? *out : std::cout;
}

// Prints the place and the reason, then stops the script: RunImmediate starts nothing more once
// the status is failed. Dropping wait_ leaves `c` valid, as it lives in commands_.
void ScriptRunner::Fail(const ScriptCommand& c, const std::string& message) {
  Out() << name_ << ":" << c.line << ": " << message << std::endl;
  status_ = Status::failed;
  wait_.reset();
}

std::optional<json> ScriptRunner::ReadField(Engine& engine, const std::string& field) {
  if (field == "scene.index") return json(engine.activeSceneIndex());
  if (field == "scene.count") return json(engine.sceneCount());
  if (field == "time.scale") return json(Time::timeScale());
  if (field == "audio.volume") return json(AudioListener::volume());
  if (field == "time.frame") return json(Time::frameCount());
  if (field == "time.time") return json(Time::time());
  if (field.rfind("text.", 0) == 0) return json(Application::LookupText(field.substr(5)));
  const size_t dot = field.find('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string type = field.substr(0, dot);
  const std::string name = field.substr(dot + 1);
  int nth = 1;
  if (auto hash = type.find('#'); hash != std::string::npos) {
    auto n = ToInt(type.substr(hash + 1));
    if (!n || *n < 1) return std::nullopt;
    nth = *n;
    type.erase(hash);
  }
  // The type is looked up by name once; each component is then told by its type alone (a
  // lookup per component made the script's reads a large part of a headless frame).
  const TypeInfo* t = Reflection::Find(type);
  if (!t) return std::nullopt;
  for (GameObject* o : engine.Objects()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      // Only live components of exactly this type on active objects lower the count. For TYPE#2
      // the first match takes nth from 2 to 1 and is passed over; the second takes it to 0 and is
      // read.
      if (std::type_index(typeid(*c)) != t->type || c->destroyed() || --nth > 0) continue;
      const FieldInfo* f = t->FindField(name);
      if (!f) return std::nullopt;
      return f->write(*c);
    }
  }
  return std::nullopt;
}

std::string ScriptRunner::Format(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Whole values print without a fraction, so 2.0 shows as "2". The limit keeps the cast well
    // inside long long; larger values go through the stream below.
    if (d == std::floor(d) && std::abs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    std::ostringstream s;
    s.precision(6);
    s << d;
    return s.str();
  }
  return v.dump();
}

// Compares as numbers only when both sides are numbers, otherwise as text. A field that holds the
// text "10" is therefore less than 9, because '1' sorts before '9'. A boolean compares as "true"
// or "false".
bool ScriptRunner::Compare(const json& actual, const std::string& op, const std::string& value) {
  int c;
  auto want = ToNumber(value);
  if (actual.is_number() && want) {
    const double a = actual.get<double>();
    c = a < *want ? -1 : (a > *want ? 1 : 0);
  } else {
    const std::string a = Format(actual);
    c = a.compare(value);
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (op == "==") return c == 0;
  if (op == "!=") return c != 0;
  if (op == "<") return c < 0;
  if (op == "<=") return c <= 0;
  if (op == ">") return c > 0;
  // CheckShape lets through only the operators in kOps, so the one left is ">=".
  return c >= 0;
}

// Runs commands back to back, within one frame, until one has to wait, fails or ends the script.
// Running off the end of the list finishes it.
void ScriptRunner::RunImmediate(Engine& engine) {
  while (status_ == Status::running && !wait_) {
    if (next_ >= commands_.size()) {
      status_ = Status::finished;
      return;
    }
    Begin(engine, commands_[next_++]);
  }
}

// Starts one command. Those that need frames set wait_ and return; the others are done when this
// returns.
void ScriptRunner::Begin(Engine& engine, const ScriptCommand& c) {
  const auto& a = c.args;
  const std::string& v = c.verb;
  auto num = [&](size_t i) { return static_cast<float>(*ToNumber(a[i])); };
  if (v == "frames") {
    // "frames 0" sets no wait, so the next command follows in the same frame.
    if (*ToInt(a[0]) > 0) wait_ = Wait{&c, *ToInt(a[0])};
  } else if (v == "wait") {
    // Even "wait 0" lasts one frame, since only AfterFrame ends it. The end is measured by
    // Time::time(), whereas the timeout of until goes by Time::unscaledTime().
    wait_ = Wait{&c};
    wait_->until = Time::time() + num(0);
  } else if (v == "tap" || v == "press" || v == "release" || v == "drag" || v == "key" ||
             v == "scene") {
    wait_ = Wait{&c};
    // The number of frames that move the pointer, at least one. A drag of 0.5 s at 1/60 s a frame
    // gives 30; with the press before and the release after, it takes 32 frames.
    if (v == "drag")
      wait_->dragFrames = std::max(1, static_cast<int>(std::lround(num(4) / frameSeconds)));
    if (v == "scene") engine.LoadScene(*ToInt(a[0]));
    if (v == "tap") {
      wait_->tapAt = Time::time();
      // A number is drawn only when jitter is on, and from the runner's own generator. The delay
      // goes to the output, so a failed run shows how late each tap was.
      if (jitterTaps_ > 0) {
        const double late = std::uniform_real_distribution<double>(0, jitterTaps_)(jitter_);
        wait_->tapAt += late;
        Out() << name_ << ":" << c.line << ": tap " << static_cast<int>(late * 1000 + 0.5)
              << " ms late" << std::endl;
      }
    }
  } else if (v == "until") {
    // The condition is first tested after a frame, so one that already holds still costs that
    // frame.
    wait_ = Wait{&c};
    wait_->until = Time::unscaledTime() + num(a.size() - 1);
  } else if (v == "expect") {
    const std::string value = Joined(a, 2, a.size());
    auto actual = ReadField(engine, a[0]);
    // A field that cannot be read fails under every operator, "!=" included.
    if (!actual || !Compare(*actual, a[1], value))
      Fail(c, "expect failed: " + a[0] + " = " + (actual ? Format(*actual) : "<none>") +
                  ", wanted " + a[1] + " " + value);
  } else if (v == "print") {
    auto actual = ReadField(engine, a[0]);
    Out() << a[0] << " = " << (actual ? Format(*actual) : "<none>") << std::endl;
  } else if (v == "call") {
    const size_t dot = a[0].find('.');
    const std::string type = a[0].substr(0, dot), method = a[0].substr(dot + 1);
    Component* target = nullptr;
    // Takes the first active object that has the type; unlike ReadField, call has no #N to pick
    // another.
    for (GameObject* o : engine.Objects())
      if (o->activeInHierarchy() && (target = Reflection::FindOn(*o, type))) break;
    const TypeInfo* t = target ? Reflection::Of(*target) : nullptr;
    const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
    // One message covers both a missing component and a method it does not have.
    if (!m) return Fail(c, "call failed: no active " + a[0]);
    MethodArg arg;
    arg.kind = m->arg;
    // A missing argument becomes empty text: a method that takes text gets "", one that takes a
    // number fails the command.
    const std::string raw = a.size() > 1 ? a[1] : "";
    if (m->arg == MethodArg::Kind::integer) {
      auto i = ToInt(raw);
      if (!i) return Fail(c, "call failed: " + a[0] + " takes a whole number");
      arg.i = *i;
    } else if (m->arg == MethodArg::Kind::real) {
      auto d = ToNumber(raw);
      // The range is checked before the cast, as a double beyond float's range has no defined
      // result.
      if (!d || !InRange<float>(*d)) return Fail(c, "call failed: " + a[0] + " takes a number");
      arg.f = static_cast<float>(*d);
    } else if (m->arg == MethodArg::Kind::text) {
      arg.s = Unquote(raw);
    }
    m->call(*target, arg);
  } else if (v == "pref") {
    if (a[0] == "get") {
      std::string shown = "<none>";
      if (PlayerPrefs::HasKey(a[1])) {
        // When the default "\x01" comes back, the key is taken to hold a number and is read with
        // GetInt.
        const std::string s = PlayerPrefs::GetString(a[1], "\x01");
        shown = s != "\x01" ? s : std::to_string(PlayerPrefs::GetInt(a[1], 0));
      }
      Out() << a[1] << " = " << shown << std::endl;
    } else if (a[0] == "set") {
      // A quoted value is a text even when it reads as a number ("0123", "42").
      const std::string raw = JoinedRaw(a, 2, a.size());
      // A bare 42 is stored as an int. A bare 1.5 or 3000000000 does not fit ToInt and is stored
      // as text.
      const auto i = Quoted(raw) ? std::nullopt : ToInt(raw);
      if (i)
        PlayerPrefs::SetInt(a[1], *i);
      else
        PlayerPrefs::SetString(a[1], Unquote(raw));
    } else {
      PlayerPrefs::DeleteAll();
    }
  } else if (v == "dump") {
    json j = SceneLoader::Dump(engine);
    if (dumpExtras) dumpExtras(j);
    std::ofstream f(a[0]);
    f << j.dump(1) << "\n";
    if (!f) Fail(c, "dump failed: cannot write " + a[0]);
  } else if (v == "screenshot") {
    // A missing picture is noted but does not fail the script, so the same script also runs
    // headless.
    if (!screenshot || !screenshot(a[0]))
      Out() << name_ << ":" << c.line << ": screenshot skipped: no picture in this mode"
            << std::endl;
  } else if (v == "quit") {
    // Takes effect at once: RunImmediate sees the status and leaves the remaining commands unrun.
    status_ = Status::finished;
  } else if (v == "dev") {
    Application::SetDevelopmentMode(true);
  }
}

// Zero or less turns jitter off. The same seed and script give the same delays again.
void ScriptRunner::SetTapJitter(float maxSeconds, unsigned long long seed) {
  jitterTaps_ = std::max(0.0f, maxSeconds);
  jitter_.seed(seed);
}

// Starts commands if none is waiting, then injects the input that the coming frame is to see.
// RunApp calls it after Input::BeginFrame and before engine.Frame. At the end of the script it
// returns a status other than running, and the frame is not run.
ScriptRunner::Status ScriptRunner::BeforeFrame(Engine& engine) {
  RunImmediate(engine);
  if (!wait_) return status_;
  const ScriptCommand& c = *wait_->command;
  const auto& a = c.args;
  auto num = [&](size_t i) { return static_cast<float>(*ToNumber(a[i])); };
  const int f = wait_->frame;
  if (c.verb == "tap") {
    // Left and right are the middles of the two screen halves: on 540 by 960 they are (135, 480)
    // and (405, 480).
    vec2 p = a.size() == 2
                 ? vec2(num(0), num(1))
                 : vec2(screenWidth * (a[0] == "left" ? 0.25f : 0.75f), screenHeight * 0.5f);
    // A negative tapFrame means the pointer is not down yet. The first frame at or past tapAt is
    // noted, the press goes out in it and the release in the next. The small slack absorbs
    // rounding in the time sums.
    if (wait_->tapFrame < 0 && Time::time() >= wait_->tapAt - 1e-9) wait_->tapFrame = f;
    if (f == wait_->tapFrame) Input::InjectPointerDown(p.x, p.y);
    if (wait_->tapFrame >= 0 && f == wait_->tapFrame + 1) Input::InjectPointerUp(p.x, p.y);
  } else if (c.verb == "press" && f == 0) {
    Input::InjectPointerDown(num(0), num(1));
  } else if (c.verb == "release" && f == 0) {
    Input::InjectPointerUp(num(0), num(1));
  } else if (c.verb == "drag") {
    const vec2 from(num(0), num(1)), to(num(2), num(3));
    const int n = wait_->dragFrames;
    if (f == 0) {
      Input::InjectPointerDown(from.x, from.y);
    } else if (f <= n) {
      // Frame 0 pressed at the start, so frames 1 to n cover the way: with n = 30, frame 15 is
      // halfway and frame 30 is exactly at the end. The release follows in frame n + 1.
      const vec2 p = glm::mix(from, to, static_cast<float>(f) / n);
      Input::InjectPointerMove(p.x, p.y);
    } else {
      Input::InjectPointerUp(to.x, to.y);
    }
  } else if (c.verb == "key" && f == 0) {
    Input::InjectKeyDown(a[0]);
  }
  return status_;
}

// Counts the frame just run and decides whether the waiting command is done. If so, the commands
// after it start at once, so an expect, dump or screenshot sees the state this frame left.
ScriptRunner::Status ScriptRunner::AfterFrame(Engine& engine) {
  if (!wait_) return status_;
  Wait& w = *wait_;
  const ScriptCommand& c = *w.command;
  ++w.frame;
  bool done = false;
  if (c.verb == "frames") {
    done = --w.framesLeft <= 0;
  } else if (c.verb == "wait") {
    done = Time::time() >= w.until - 1e-9;
  } else if (c.verb == "tap") {
    // frame has already been raised, so this is the end of the release frame: a press in frame 4
    // is released in frame 5, and the wait ends when frame reaches 6.
    done = w.tapFrame >= 0 && w.frame >= w.tapFrame + 2;
  } else if (c.verb == "drag") {
    done = w.frame >= w.dragFrames + 2;
  } else if (c.verb == "key") {
    // The key goes up only after the engine has run one frame with it down.
    if (w.frame == 1) Input::InjectKeyUp(c.args[0]);
    done = w.frame >= 1;
  } else if (c.verb == "until") {
    const auto& a = c.args;
    // Leaves out the last two words, "timeout" and its seconds.
    const std::string value = Joined(a, 2, a.size() - 2);
    auto actual = ReadField(engine, a[0]);
    // The condition is tested before the deadline, so one that comes true in the last frame still
    // passes. A field that cannot be read yet counts as not met, so until can wait for an object
    // to appear.
    if (actual && Compare(*actual, a[1], value)) {
      done = true;
    } else if (Time::unscaledTime() >= w.until) {
      Fail(c, "until timed out: " + a[0] + " = " + (actual ? Format(*actual) : "<none>") +
                  ", wanted " + a[1] + " " + value);
      // Fail has reset wait_, so w must not be used from here on.
      return status_;
    }
  } else {
    done = true;  // press, release, scene: one frame
  }
  // The reset comes first because RunImmediate starts nothing while wait_ is set.
  if (done) wait_.reset();
  if (!wait_) RunImmediate(engine);
  return status_;
}

}  // namespace hop

#pragma once
// Automation scripts: one command a line; a word starting with '#' opens a comment.
//
//   frames N | wait SECONDS | tap left | tap right | tap X Y | press X Y | release X Y
//   drag X1 Y1 X2 Y2 SECONDS | key NAME | until FIELD OP VALUE timeout SECONDS
//   expect FIELD OP VALUE | print FIELD | call TYPE.METHOD [ARG] | pref get KEY
//   pref set KEY VALUE | pref delete-all | scene N | dump FILE | screenshot FILE | dev | quit
//
// `dev` turns the development keys on for the rest of the run, as --dev does.
// FIELD is TYPE.field (the first active object with that component; TYPE#N.field for the
// N-th, counting from 1), scene.index, scene.count, time.scale, time.frame, time.time,
// audio.volume (the master volume) or text.ID. `pref set` stores a whole number as a number, anything else (and a quoted value,
// "0123") as a text. OP is one of == != < <= > >=; numbers compare as numbers, everything else
// (enum names, booleans, texts) as text. Pixels have their origin at the bottom left.
// `wait` counts scaled game time; `until` time-outs count unscaled time. Scripted frames last
// 1/fps seconds of game time, with a window too, so a script repeats.
//
// With SetTapJitter(s, seed) every `tap` waits a random 0..s seconds of game time before it
// goes down, drawn from its own generator, so a script is tried at a person's uneven timing
// and one seed repeats the same draws.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace hop {

class Engine;

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
};

class ScriptRunner {
 public:
  enum class Status { running, finished, failed };
  static constexpr int kExitFailed = 1;
  static constexpr int kExitUnreadable = 2;
  // A script longer than this is refused unread (a device or a wrong file named by mistake).
  static constexpr std::size_t kMaxScriptBytes = std::size_t{1} << 20;

  // Null, with "FILE:LINE: reason" in `error`, when the script cannot be read.
  static std::optional<ScriptRunner> Load(const std::string& path, std::string& error);
  static std::optional<ScriptRunner> Parse(const std::string& text, const std::string& name,
                                           std::string& error);

  // Around each engine frame: Before injects this frame's input, After checks waits.
  Status BeforeFrame(Engine& engine);
  Status AfterFrame(Engine& engine);
  void SetTapJitter(float maxSeconds, unsigned long long seed);
  [[nodiscard]] Status status() const { return status_; }

  int screenWidth = 540;
  int screenHeight = 960;
  float frameSeconds = 1.0f / 60;
  std::ostream* out = nullptr;  // print and failures; std::cout when null
  // Writes a PNG of the current frame; false when there is nothing to capture.
  std::function<bool(const std::string& file)> screenshot;
  // Extra state for `dump` (vibrations, opened addresses...).
  std::function<void(nlohmann::json&)> dumpExtras;

  // FIELD's current value as JSON; nullopt when nothing answers to it.
  [[nodiscard]] static std::optional<nlohmann::json> ReadField(Engine& engine,
                                                               const std::string& field);
  [[nodiscard]] static std::string Format(const nlohmann::json& value);
  [[nodiscard]] static bool Compare(const nlohmann::json& actual, const std::string& op,
                                    const std::string& value);

 private:
  explicit ScriptRunner(std::string name, std::vector<ScriptCommand> commands)
      : name_(std::move(name)), commands_(std::move(commands)) {}
  // Runs commands that finish at once; stops at one that needs frames.
  void RunImmediate(Engine& engine);
  void Begin(Engine& engine, const ScriptCommand& c);
  void Fail(const ScriptCommand& c, const std::string& message);
  std::ostream& Out();

  std::string name_;
  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  Status status_ = Status::running;

  // The command that is taking frames.
  struct Wait {
    const ScriptCommand* command = nullptr;
    int framesLeft = 0;
    double until = 0;  // scaled time for `wait`, unscaled deadline for `until`
    int frame = 0;     // frames done, for taps and drags
    int dragFrames = 0;
    double tapAt = 0;   // scaled time at which a tap goes down
    int tapFrame = -1;  // the frame it went down in
  };
  float jitterTaps_ = 0;
  std::mt19937_64 jitter_;
  std::optional<Wait> wait_;
};

}  // namespace hop

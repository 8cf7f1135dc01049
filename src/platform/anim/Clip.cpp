/*
 * Turns JSON keyframe data into a Clip and back, and evaluates clips: poses, root motion and
 * events over a stretch of play time. FromJson hands the data to ReadClip, which checks lengths,
 * key order and matching counts once, so the sampling code indexes and divides without checking
 * again. Sample and CumulativeAt both go through Curve::Sample, the first wrapping looped curves
 * and the second holding the end values. Delta builds looped root motion out of CumulativeAt
 * pieces, one cycle after another. ToJson writes the same fields rounded, leaving out whatever is
 * empty.
 */
#include "platform/anim/Clip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/anim/DataReader.h"

namespace hop {

using anim_detail::DataError;
using anim_detail::Reader;

namespace {

// Positive degrees turn +z towards +x: Yaw(90) takes (0, 0, 1) to (1, 0, 0).
glm::quat Yaw(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

// Cubic through p0 at s = 0 and p1 at s = 1. The tangents m0 and m1 are per second, so they are
// scaled by the interval's length h to suit s, which runs from 0 to 1.
template <class T>
T Hermite(const T& p0, const T& m0, const T& p1, const T& m1, float h, float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * h * m0 + (-2 * s3 + 3 * s2) * p1 +
         (s3 - s2) * h * m1;
}

}  // namespace

template <class T>
T Curve<T>::Sample(float t, float period) const {
  const int count = static_cast<int>(times.size());
  if (count == 0) return T{};
  if (period > 0.0f) {
    // A key at the period repeats the key at 0; the loop closes onto key 0 anyway.
    int n = count;
    // Left in, the key at the period would form an interval of zero length with the wrapped key 0,
    // and the tangent and Hermite divisions would break. Times 0, 0.35, 0.7 with period 0.7 leave
    // n = 2.
    if (n > 1 && times[static_cast<std::size_t>(n - 1)] >= period - 1e-5f) --n;
    if (n == 1) return values[0];
    // floor rather than truncation, so negative times wrap forwards too: -0.1 with period 0.7
    // becomes 0.6.
    t -= std::floor(t / period) * period;
    // Extends the keys endlessly both ways: index j becomes a real key k plus whole periods.
    // Integer division truncates towards zero, so the negative branch rounds away from it by hand.
    // With n = 2 and times 0 and 0.35 over 0.7, j = -1 gives wraps -1, k = 1 and time -0.35, while
    // j = 2 gives wraps 1, k = 0 and time 0.7.
    auto key = [&](int j, float& time) -> const T& {
      const int wraps = (j >= 0) ? j / n : -((-j + n - 1) / n);
      const int k = j - wraps * n;
      time = times[static_cast<std::size_t>(k)] + static_cast<float>(wraps) * period;
      return values[static_cast<std::size_t>(k)];
    };
    // This is -1 when t lies before the first key; key() then supplies the last key of the
    // previous cycle as the interval's start.
    const int i =
        static_cast<int>(std::upper_bound(times.begin(), times.begin() + n, t) - times.begin()) - 1;
    float ta, tb, tp, tn;
    const T& a = key(i, ta);
    const T& b = key(i + 1, tb);
    const T& p = key(i - 1, tp);
    const T& q = key(i + 2, tn);
    // Each tangent is the slope between the key's two neighbours over their real time span, so
    // adjoining intervals agree on it and the curve stays smooth with unevenly spaced keys, also
    // across the loop seam.
    const T ma = (b - p) / (tb - tp);
    const T mb = (q - a) / (tn - ta);
    const float h = tb - ta;
    return Hermite(a, ma, b, mb, h, (t - ta) / h);
  }
  // These two exits also guard what follows: with one key the tangent would divide by zero, and a
  // t at or past the last key would leave no key i + 1.
  if (count == 1 || t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  const int i =
      static_cast<int>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
  // At the first and last key the missing neighbour is replaced by the key itself, which makes the
  // slope one-sided.
  auto tangent = [&](int k) {
    const int prev = std::max(k - 1, 0);
    const int next = std::min(k + 1, count - 1);
    return (values[static_cast<std::size_t>(next)] - values[static_cast<std::size_t>(prev)]) /
           (times[static_cast<std::size_t>(next)] - times[static_cast<std::size_t>(prev)]);
  };
  const float ta = times[static_cast<std::size_t>(i)];
  const float h = times[static_cast<std::size_t>(i + 1)] - ta;
  return Hermite(values[static_cast<std::size_t>(i)], tangent(i),
                 values[static_cast<std::size_t>(i + 1)], tangent(i + 1), h, (t - ta) / h);
}

// The template's body is only in this source file, so other files can link against these two
// instantiations alone; a curve of another type needs its own line here.
template struct Curve<float>;
template struct Curve<glm::vec3>;

// Writes every bone, so nothing of an earlier pose in out survives. Angles are interpolated first
// and turned into a quaternion afterwards, which lets a track turn past 180°.
void Clip::Sample(float time, bool wrap, Pose& out) const {
  const float period = wrap ? length : 0.0f;
  for (std::size_t i = 0; i < kBoneCount; ++i) {
    out.local[i] = rotations[i].empty() ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                                        : EulerDegrees(rotations[i].Sample(time, period));
  }
  out.rootOffset = rootOffset.empty() ? glm::vec3(0.0f) : rootOffset.Sample(time, period);
}

// Subtracting the value at time 0 makes the start the origin even when the first key is not zero.
// No period is passed, since cumulative motion must not wrap back.
RootMotion Clip::CumulativeAt(float t) const {
  t = std::clamp(t, 0.0f, length);
  RootMotion m;
  if (!rootPosition.empty()) m.position = rootPosition.Sample(t) - rootPosition.Sample(0.0f);
  if (!rootYaw.empty()) m.yaw = rootYaw.Sample(t) - rootYaw.Sample(0.0f);
  return m;
}

RootMotion Clip::Delta(float t0, float t1, bool wrap) const {
  if (t1 < t0) std::swap(t0, t1);
  if (!wrap) {
    const RootMotion a = CumulativeAt(t0);
    const RootMotion b = CumulativeAt(t1);
    // The difference is in the frame of the clip's start; turning it back by the yaw reached at t0
    // puts it in the character's frame at t0.
    return {Yaw(-a.yaw) * (b.position - a.position), b.yaw - a.yaw};
  }
  // Work in the frame at the start of t0's cycle: whole cycles in between each add the
  // cycle's motion turned by the yaw gathered so far.
  const double cycles0 = std::floor(static_cast<double>(t0) / length);
  // The cycle products stay in double until the subtraction, which keeps the remainder u1 accurate
  // after many cycles.
  const double cycles1 = std::floor(static_cast<double>(t1) / length);
  const float u0 = static_cast<float>(t0 - cycles0 * length);
  const float u1 = static_cast<float>(t1 - cycles1 * length);
  const RootMotion cycle = CumulativeAt(length);
  RootMotion end;
  // With length 1, t0 = 0.5, t1 = 2.25 and a cycle of 1 m forward and 90° yaw, this runs twice:
  // first to (0, 0, 1) and 90°, then to (1, 0, 1) and 180°. The motion up to u1 = 0.25 is added
  // below, and the part before u0 = 0.5 is taken off last.
  for (double k = cycles0; k < cycles1; k += 1.0) {
    end.position += Yaw(end.yaw) * cycle.position;
    end.yaw += cycle.yaw;
  }
  const RootMotion rest = CumulativeAt(u1);
  end.position += Yaw(end.yaw) * rest.position;
  end.yaw += rest.yaw;
  const RootMotion start = CumulativeAt(u0);
  return {Yaw(-start.yaw) * (end.position - start.position), end.yaw - start.yaw};
}

void Clip::EventsIn(float t0, float t1, bool wrap,
                    const std::function<void(const ClipEvent&)>& fn) const {
  // An empty or backward interval reports nothing.
  if (events.empty() || t1 <= t0) return;
  if (!wrap) {
    for (const ClipEvent& e : events) {
      // The interval is half open, so an event exactly at t1 is left to the interval starting
      // there.
      if (e.time >= t0 && e.time < t1) fn(e);
    }
    return;
  }
  // Visits the cycles from the one holding t0 on, so events come out in play order. With length
  // 0.7 and an event at 0.17, the interval from 0.6 to 1.6 reports it at 0.87 and at 1.57.
  for (double k = std::floor(t0 / length); k * length < t1; k += 1.0) {
    for (const ClipEvent& e : events) {
      const double at = k * length + e.time;
      if (at >= t0 && at < t1) fn(e);
    }
  }
}

namespace {

std::vector<float> ReadTimes(const Reader& r, float length) {
  const std::size_t n = r.ArraySize();
  if (n == 0) r.Fail("needs at least one key");
  std::vector<float> times(n);
  for (std::size_t i = 0; i < n; ++i) {
    times[i] = r.At(i).Number();
    if (times[i] < 0.0f || times[i] > length + 1e-4f) r.At(i).Fail("time outside [0, length]");
    // Equal times would make Curve::Sample divide by zero, and its binary search needs sorted
    // keys.
    if (i > 0 && times[i] <= times[i - 1]) r.At(i).Fail("times must be strictly increasing");
  }
  return times;
}

template <class T, class ReadValue>
std::vector<T> ReadValues(const Reader& r, std::size_t count, ReadValue read) {
  // Curve::Sample uses one index for both lists, so they must be equally long.
  if (r.ArraySize() != count) {
    r.Fail("has " + std::to_string(r.ArraySize()) + " values for " + std::to_string(count) +
           " times");
  }
  std::vector<T> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = read(r.At(i));
  return values;
}

Curve<glm::vec3> ReadVec3Curve(const Reader& r, const char* valuesKey, float length) {
  Curve<glm::vec3> c;
  c.times = ReadTimes(r.Get("times"), length);
  c.values = ReadValues<glm::vec3>(r.Get(valuesKey), c.times.size(),
                                   [](const Reader& v) { return v.Vec3(); });
  return c;
}

Clip ReadClip(const Reader& r) {
  r.AllowOnly({"name", "length", "loop", "bones", "rootOffset", "rootMotion", "events"});
  Clip clip;
  clip.name = r.Get("name").String();
  clip.length = r.Get("length").Number();
  // Read before any curve because the key times are checked against it. Delta and EventsIn divide
  // by the length and step through cycles with it, so zero cannot be let in.
  if (clip.length <= 0.0f) r.Get("length").Fail("must be above 0");
  clip.loop = r.Bool("loop", false);
  if (r.Has("bones")) {
    const Reader bones = r.Get("bones");
    bones.RequireObject();
    for (auto it = bones.json().begin(); it != bones.json().end(); ++it) {
      const Reader bone = bones.Get(it.key());
      const int index = Skeleton::FindBone(it.key());
      if (index < 0) bone.Fail("no such bone");
      bone.AllowOnly({"times", "euler"});
      clip.rotations[static_cast<std::size_t>(index)] = ReadVec3Curve(bone, "euler", clip.length);
    }
  }
  if (r.Has("rootOffset")) {
    const Reader offset = r.Get("rootOffset");
    offset.AllowOnly({"times", "values"});
    clip.rootOffset = ReadVec3Curve(offset, "values", clip.length);
  }
  if (r.Has("rootMotion")) {
    const Reader motion = r.Get("rootMotion");
    motion.AllowOnly({"times", "position", "yaw"});
    // One list is copied into both curves, and ToJson writes only one back, so code that edits a
    // clip must keep the two equal.
    const std::vector<float> times = ReadTimes(motion.Get("times"), clip.length);
    if (motion.Has("position")) {
      clip.rootPosition.times = times;
      clip.rootPosition.values = ReadValues<glm::vec3>(motion.Get("position"), times.size(),
                                                       [](const Reader& v) { return v.Vec3(); });
    }
    if (motion.Has("yaw")) {
      clip.rootYaw.times = times;
      clip.rootYaw.values = ReadValues<float>(motion.Get("yaw"), times.size(),
                                              [](const Reader& v) { return v.Number(); });
    }
    if (clip.rootPosition.empty() && clip.rootYaw.empty()) motion.Fail("needs position or yaw");
  }
  if (r.Has("events")) {
    const Reader events = r.Get("events");
    for (std::size_t i = 0; i < events.ArraySize(); ++i) {
      const Reader e = events.At(i);
      e.AllowOnly({"time", "name"});
      ClipEvent event{e.Get("time").Number(), e.Get("name").String()};
      if (event.time < 0.0f || event.time > clip.length) e.Get("time").Fail("outside [0, length]");
      if (event.name.empty()) e.Get("name").Fail("must not be empty");
      clip.events.push_back(std::move(event));
    }
    // Events may stand in any order in the file; those sharing a time keep their file order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  }
  return clip;
}

// Rounded to `step` (a power of ten) so that the text shows the short decimal.
double Round(double v, double step) {
  // Dividing by a whole number gives the double nearest to the short decimal: 0.7f widens to about
  // 0.69999999, scales to about 6999.9999, rounds to 7000 and comes back as 0.7.
  const double scale = std::round(1.0 / step);
  const double r = std::round(v * scale) / scale;
  return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

nlohmann::json Vec3Json(glm::vec3 v, double step) {
  return nlohmann::json::array({Round(v.x, step), Round(v.y, step), Round(v.z, step)});
}

nlohmann::json TimesJson(const std::vector<float>& times) {
  nlohmann::json out = nlohmann::json::array();
  for (float t : times) out.push_back(Round(t, 1e-4));
  return out;
}

nlohmann::json Vec3CurveJson(const Curve<glm::vec3>& c, const char* valuesKey, double step) {
  nlohmann::json values = nlohmann::json::array();
  for (const glm::vec3& v : c.values) values.push_back(Vec3Json(v, step));
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
  // an array.
  return {{"times", TimesJson(c.times)}, {valuesKey, values}};
}

}  // namespace

std::optional<Clip> Clip::FromJson(const nlohmann::json& json, std::string_view file) {
  // A DataError thrown at any depth of the reading ends here, so a caller never sees a half-read
  // clip.
  try {
    return ReadClip(Reader(json, ""));
  } catch (const DataError& e) {
    anim_detail::LogDataError(file, e);
    return std::nullopt;
  }
}

// Empty tracks and curves are left out rather than written as empty lists, because ReadTimes
// refuses a curve without keys.
nlohmann::json Clip::ToJson() const {
  nlohmann::json out = {{"name", name}, {"length", Round(length, 1e-4)}, {"loop", loop}};
  nlohmann::json bones = nlohmann::json::object();
  for (std::size_t i = 0; i < kBoneCount; ++i) {
    if (!rotations[i].empty()) {
      bones[std::string(kHumanoid[i].name)] = Vec3CurveJson(rotations[i], "euler", 0.01);
    }
  }
  if (!bones.empty()) out["bones"] = bones;
  if (!rootOffset.empty()) out["rootOffset"] = Vec3CurveJson(rootOffset, "values", 1e-4);
  if (!rootPosition.empty() || !rootYaw.empty()) {
    // Position and yaw share their times in the file.
    nlohmann::json motion = {
        {"times", TimesJson(rootPosition.empty() ? rootYaw.times : rootPosition.times)}};
    if (!rootPosition.empty()) {
      nlohmann::json values = nlohmann::json::array();
      for (const glm::vec3& v : rootPosition.values) values.push_back(Vec3Json(v, 1e-4));
      motion["position"] = values;
    }
    if (!rootYaw.empty()) {
      nlohmann::json values = nlohmann::json::array();
      for (float v : rootYaw.values) values.push_back(Round(v, 0.01));
      motion["yaw"] = values;
    }
    out["rootMotion"] = motion;
  }
  if (!events.empty()) {
    nlohmann::json list = nlohmann::json::array();
    for (const ClipEvent& e : events)
      list.push_back({{"time", Round(e.time, 1e-4)}, {"name", e.name}});
    out["events"] = list;
  }
  return out;
}

}  // namespace hop

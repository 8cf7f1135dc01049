/*
 * Packs many parsed clips into one binary string and restores them, each tied to the JSON text it
 * came from. Write and Read must go through the fields in exactly the same order, Write through
 * Out and Read through In, as nothing in the data marks where a field begins. Read accepts a pack
 * whole or not at all: header first, then each clip against the JSON reader's rules, then the end
 * position. Load finds the file and passes its bytes to Read. Find hands out a clip only while the
 * caller's JSON still has the recorded size and hash.
 */
#include "platform/anim/ClipPack.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "platform/core/Assets.h"

namespace hop {

// The file, in the machine's own byte order (another order reads as another version):
//   "HOPCLIPS"  u32 version  u32 clip count  u64 file size
//   per clip:   str path  u64 source bytes  u64 source hash  str name  f32 length  u32 loop
//               u32 bone tracks, each: str bone  curve3
//               curve3 root offset  curve3 root position  curve1 root yaw
//               u32 events, each: f32 time  str name
//   str: u32 length, the bytes, zeros to a multiple of 4;  curveN: u32 keys, f32 times[keys],
//   f32 values[N * keys].
// Bones go by name, so a pack stays right when the skeleton's bone order changes.
namespace {

constexpr char kMagic[8] = {'H', 'O', 'P', 'C', 'L', 'I', 'P', 'S'};
// Must change with any change to the layout, since Read accepts this exact number only. Read in
// the opposite byte order, 1 becomes 16777216 and is refused.
constexpr std::uint32_t kVersion = 1;
// Curves of vec3 are copied as raw memory, so padding inside the type would end up in the file.
static_assert(sizeof(glm::vec3) == 3 * sizeof(float));

// A change detector for the source files, not a defence against forgery: 64-bit words
// multiplied and folded.
std::uint64_t SourceHash(std::string_view bytes) {
  // The size goes into the seed because the tail is filled up with zeros: without it a text and
  // the same text with a zero byte appended could hash alike.
  std::uint64_t h = 0x243F6A8885A308D3ull ^ bytes.size();
  auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    // Copied rather than read through a cast pointer, as the text need not be aligned for 64-bit
    // words.
    std::memcpy(&word, bytes.data() + i, 8);
    mix(word);
  }
  std::uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  mix(tail);
  return h;
}

class Out {
 public:
  template <class T>
  void Put(const T& v) {
    // Stops types such as std::string, whose raw bytes hold pointers that mean nothing in a file.
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void Str(std::string_view s) {
    Put(static_cast<std::uint32_t>(s.size()));
    bytes.append(s);
    // The outer remainder turns a padding of 4 into 0: 5 bytes get 3 zeros, 8 bytes get none. The
    // stored length is the unpadded one.
    bytes.append((4 - s.size() % 4) % 4, '\0');
  }
  template <class T>
  void Curve(const hop::Curve<T>& c) {
    // One count stands for both lists, so the values must be as many as the times. The hop:: in
    // the signature is needed because this method's own name hides the template.
    Put(static_cast<std::uint32_t>(c.times.size()));
    if (c.empty()) return;
    bytes.append(reinterpret_cast<const char*>(c.times.data()), c.times.size() * sizeof(float));
    bytes.append(reinterpret_cast<const char*>(c.values.data()), c.values.size() * sizeof(T));
  }
  std::string bytes;
};

// Reads what Out wrote; a read past the end sets `bad` and gives zeros.
class In {
 public:
  // Keeps only a view, so the bytes must outlive the reader.
  explicit In(std::string_view bytes) : bytes_(bytes) {}
  template <class T>
  T Get() {
    T v{};
    // Take has already moved at_ past the field, so the field starts sizeof v before it; Str and
    // Curve count back in the same way.
    if (Take(sizeof v)) std::memcpy(&v, bytes_.data() + at_ - sizeof v, sizeof v);
    return v;
  }
  std::string Str() {
    const std::size_t n = Get<std::uint32_t>();
    const std::size_t padded = n + (4 - n % 4) % 4;
    if (!Take(padded)) return {};
    return std::string(bytes_.substr(at_ - padded, n));
  }
  template <class T>
  hop::Curve<T> Curve() {
    hop::Curve<T> c;
    const std::uint32_t n = Get<std::uint32_t>();
    if (n == 0) return c;
    const std::size_t timeBytes = std::size_t{n} * sizeof(float);
    const std::size_t valueBytes = std::size_t{n} * sizeof(T);
    // Checked before the vectors grow, so a damaged key count cannot ask for more memory than the
    // remaining bytes account for.
    if (!Take(timeBytes + valueBytes)) return c;
    c.times.resize(n);
    c.values.resize(n);
    std::memcpy(c.times.data(), bytes_.data() + at_ - timeBytes - valueBytes, timeBytes);
    std::memcpy(static_cast<void*>(c.values.data()), bytes_.data() + at_ - valueBytes, valueBytes);
    return c;
  }
  [[nodiscard]] bool bad() const { return bad_; }
  [[nodiscard]] bool atEnd() const { return at_ == bytes_.size(); }

 private:
  bool Take(std::size_t n) {
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + n could overflow.
    // Once bad_ is set every later read fails as well, which lets callers read several fields and
    // check once.
    if (bad_ || n > bytes_.size() - at_) {
      bad_ = true;
      return false;
    }
    at_ += n;
    return true;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

bool Finite(float v) {
  return std::isfinite(v);
}
bool Finite(const glm::vec3& v) {
  return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

// The rules the JSON reader holds a clip to (Clip.h), so that a damaged pack cannot hand the
// animation a clip the JSON could not have made.
template <class T>
const char* CurveProblem(const Curve<T>& c, float length) {
  for (std::size_t i = 0; i < c.times.size(); ++i) {
    // Finiteness is tested first because comparisons with NaN are false and would let it through.
    // The small allowance past length is the one ReadTimes gives.
    if (!Finite(c.times[i]) || c.times[i] < 0.0f || c.times[i] > length + 1e-4f)
      return "a time outside [0, length]";
    if (i > 0 && c.times[i] <= c.times[i - 1]) return "times not strictly increasing";
    if (!Finite(c.values[i])) return "a value that is not a finite number";
  }
  return nullptr;
}

// Returns null for a good clip, otherwise a phrase that Read puts after the clip's path. Empty
// curves pass, as tracks are optional.
const char* ClipProblem(const Clip& clip) {
  if (!Finite(clip.length) || clip.length <= 0.0f) return "a length that is not above 0";
  for (const Curve<glm::vec3>& c : clip.rotations)
    if (const char* p = CurveProblem(c, clip.length)) return p;
  for (const Curve<glm::vec3>* c : {&clip.rootOffset, &clip.rootPosition})
    if (const char* p = CurveProblem(*c, clip.length)) return p;
  if (const char* p = CurveProblem(clip.rootYaw, clip.length)) return p;
  for (std::size_t i = 0; i < clip.events.size(); ++i) {
    const ClipEvent& e = clip.events[i];
    if (!Finite(e.time) || e.time < 0.0f || e.time > clip.length)
      return "an event outside [0, length]";
    if (e.name.empty()) return "an event with no name";
    // Equal times are allowed, as the JSON reader keeps events that share a time.
    if (i > 0 && e.time < clip.events[i - 1].time) return "events out of order";
  }
  return nullptr;
}

}  // namespace

std::string ClipPack::Write(const std::vector<ClipPackSource>& clips) {
  Out out;
  out.bytes.append(kMagic, sizeof kMagic);
  out.Put(kVersion);
  out.Put(static_cast<std::uint32_t>(clips.size()));
  out.Put(std::uint64_t{0});  // the file's size, filled in below
  for (const ClipPackSource& source : clips) {
    // The pointer is followed unchecked, so every source needs a clip that lives through the call.
    const Clip& clip = *source.clip;
    out.Str(source.path);
    out.Put(static_cast<std::uint64_t>(source.json.size()));
    // Taken from the JSON text, not from the parsed clip, so that Find can compare without
    // parsing.
    out.Put(SourceHash(source.json));
    out.Str(clip.name);
    out.Put(clip.length);
    out.Put(static_cast<std::uint32_t>(clip.loop));
    // Counted ahead because the number of tracks stands before them in the file, and bones without
    // a track are skipped.
    std::uint32_t tracks = 0;
    for (const auto& c : clip.rotations) tracks += !c.empty();
    out.Put(tracks);
    for (std::size_t b = 0; b < kBoneCount; ++b) {
      if (clip.rotations[b].empty()) continue;
      out.Str(kHumanoid[b].name);
      out.Curve(clip.rotations[b]);
    }
    out.Curve(clip.rootOffset);
    out.Curve(clip.rootPosition);
    out.Curve(clip.rootYaw);
    out.Put(static_cast<std::uint32_t>(clip.events.size()));
    for (const ClipEvent& e : clip.events) {
      out.Put(e.time);
      out.Str(e.name);
    }
  }
  const auto size = static_cast<std::uint64_t>(out.bytes.size());
  // The size field lies behind the 8 bytes of magic and two 4-byte numbers, at offset 16. A new
  // header field before it must move this offset too.
  std::memcpy(out.bytes.data() + sizeof kMagic + 2 * sizeof(std::uint32_t), &size, sizeof size);
  // bytes is a member of a local, which a plain return would copy; the move avoids duplicating the
  // whole pack.
  return std::move(out.bytes);
}

std::optional<ClipPack> ClipPack::Read(std::string_view bytes, std::string& why) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    why = "not a clip pack";
    return std::nullopt;
  }
  In in(bytes.substr(sizeof kMagic));
  // Checked before anything else is read, since the meaning of all later bytes depends on the
  // version.
  if (const auto version = in.Get<std::uint32_t>(); version != kVersion) {
    why = "version " + std::to_string(version) + ", not " + std::to_string(kVersion);
    return std::nullopt;
  }
  const auto count = in.Get<std::uint32_t>();
  // The stored size covers the whole file, magic included, so it is compared with bytes and not
  // with the view given to In.
  if (in.Get<std::uint64_t>() != bytes.size()) {
    why = "cut short or overlong";
    return std::nullopt;
  }
  ClipPack pack;
  // Testing bad() here and in the inner loops ends them at the first failed read, however large a
  // damaged count is.
  for (std::uint32_t i = 0; i < count && !in.bad(); ++i) {
    const std::string path = in.Str();
    Entry entry;
    entry.sourceBytes = in.Get<std::uint64_t>();
    entry.sourceHash = in.Get<std::uint64_t>();
    Clip& clip = entry.clip;
    clip.name = in.Str();
    clip.length = in.Get<float>();
    clip.loop = in.Get<std::uint32_t>() != 0;
    const auto tracks = in.Get<std::uint32_t>();
    for (std::uint32_t t = 0; t < tracks && !in.bad(); ++t) {
      const std::string bone = in.Str();
      const int index = Skeleton::FindBone(bone);
      if (index < 0) {
        why = path + ": no bone \"" + bone + "\"";
        return std::nullopt;
      }
      clip.rotations[static_cast<std::size_t>(index)] = in.Curve<glm::vec3>();
    }
    clip.rootOffset = in.Curve<glm::vec3>();
    clip.rootPosition = in.Curve<glm::vec3>();
    clip.rootYaw = in.Curve<float>();
    const auto events = in.Get<std::uint32_t>();
    for (std::uint32_t e = 0; e < events && !in.bad(); ++e) {
      ClipEvent event;
      event.time = in.Get<float>();
      event.name = in.Str();
      clip.events.push_back(std::move(event));
    }
    // Has to come before ClipProblem: a failed read yields zeros, which would be reported as a bad
    // length instead of damage.
    if (in.bad()) break;
    if (const char* problem = ClipProblem(clip)) {
      why = path + ": " + problem;
      return std::nullopt;
    }
    // If a path occurs twice, the later entry replaces the earlier one.
    pack.clips_[path] = std::move(entry);
  }
  // Bytes left over after the last clip count as damage too, even when the stored size matches.
  if (in.bad() || !in.atEnd()) {
    why = "damaged";
    return std::nullopt;
  }
  return pack;
}

std::optional<ClipPack> ClipPack::Load(std::string& why) {
  // Cleared first so that an empty why beside an empty result can mean that there is simply no
  // pack, as when the build's file is absent below.
  why.clear();
  std::string file;
  if (auto installed = Assets::ResolvePath(std::string(kClipPackPath))) {
    file = *installed;
  } else {
    file = HOP_CLIP_PACK;  // the build's (tools/clippack)
    std::error_code ec;
    // The error_code form does not throw on a file system error; such an error counts as no file.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  }
  std::optional<std::string> bytes = ReadFileBounded(file, kMaxDataFileBytes, why);
  if (!bytes) return std::nullopt;
  std::optional<ClipPack> pack = Read(*bytes, why);
  if (!pack) why = file + ": " + why;
  return pack;
}

std::optional<Clip> ClipPack::Find(const std::string& path, std::string_view json) const {
  const auto it = clips_.find(path);
  // The sizes are compared first, so the text is hashed only when they match. An unknown path and
  // a changed source give the same empty result.
  if (it == clips_.end() || it->second.sourceBytes != json.size() ||
      it->second.sourceHash != SourceHash(json))
    return std::nullopt;
  // The caller gets its own copy, so changing it leaves the pack as it was.
  return it->second.clip;
}

}  // namespace hop

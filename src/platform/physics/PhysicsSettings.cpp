/*
 * Turns the physics settings document into PhysicsSettings and answers layer questions from the
 * result. Reading has two stages: the JSON first fills a PhysicsDocument, where ignored pairs stay
 * as written, then FromJson installs the layer names and resolves the pairs against them. That
 * order lets a pair use a name the same document defines. The settings are built in a local object
 * and handed over only at the end, so a failure leaves the caller's copy alone.
 */
#include "platform/physics/PhysicsSettings.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/core/ReflectCodecs.h"

namespace hop {
namespace {

// Takes one layer as a number in range or a name known to `s`. On success `out` is 0..31, which
// callers rely on for shifts and indexing; after an unknown name it holds -1 and must not be used.
bool ReadLayer(const PhysicsSettings& s, const nlohmann::json& j, int& out, std::string& why) {
  if (j.is_number_integer()) {
    const auto n = j.get<long long>();
    if (n < 0 || n >= PhysicsSettings::kLayerCount)
      return why = "layer " + j.dump() + " out of 0..31", false;
    out = static_cast<int>(n);
    return true;
  }
  if (j.is_string()) {
    out = s.NameToLayer(j.get<std::string>());
    if (out < 0) return why = "unknown layer '" + j.get<std::string>() + "'", false;
    return true;
  }
  why = "a layer is a name or a number, not " + j.dump();
  return false;
}

// The layers as the file writes them: {"number": "name", ...}.
struct LayerNames {
  std::array<std::string, PhysicsSettings::kLayerCount> names;
};

// A collision pair as written: names or numbers, resolved once every layer is named.
struct LayerPair {
  nlohmann::json a, b;
};

// The settings file, read by the reflection table before its layer names are resolved.
struct PhysicsDocument {
  glm::vec3 gravity{0, -9.81f, 0};
  int substeps = 4;
  int solverIterations = 10;
  float sleepLinearVelocity = 0.1f;
  float sleepAngularVelocity = 0.1f;
  bool queriesHitTriggers = false;
  // Being optional, it tells a document without "layers", which keeps the default names, from one
  // that lists its own.
  std::optional<LayerNames> layers;
  std::vector<LayerPair> ignore;

  static void Reflect(FieldsOf<PhysicsDocument>& f) {
    f.Field("gravity", &PhysicsDocument::gravity)
        .Field("substeps", &PhysicsDocument::substeps)
        .Field("solverIterations", &PhysicsDocument::solverIterations)
        .Field("sleepLinearVelocity", &PhysicsDocument::sleepLinearVelocity)
        .Field("sleepAngularVelocity", &PhysicsDocument::sleepAngularVelocity)
        .Field("queriesHitTriggers", &PhysicsDocument::queriesHitTriggers)
        .Field("layers", &PhysicsDocument::layers)
        .Field("ignore", &PhysicsDocument::ignore);
  }
  // Both counts share the range, ends included: 1 and 64 pass, 0 and 65 don't. `field` names the
  // one at fault, apart from the reason.
  bool Validate(std::string& field, std::string& why) const {
    for (auto [key, value] : {std::pair{"substeps", substeps},
                              std::pair{"solverIterations", solverIterations}}) {
      if (value < 1 || value > 64) {
        field = key;
        why = "expected a whole number from 1 to 64";
        return false;
      }
    }
    return true;
  }
};

}  // namespace

template <>
struct FieldCodec<LayerNames> {
  static bool Read(const json& j, LayerNames& out, ReadContext& ctx, std::string& why) {
    if (!j.is_object()) return why = "expected {\"number\": \"name\"}", false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      int n = -1;
      // Parsing stops at the first character that isn't part of the number, so the end must be
      // compared too: "3x" yields 3 but stops before the x and is refused.
      const auto [end, ec] =
          std::from_chars(it.key().data(), it.key().data() + it.key().size(), n);
      // Set before the checks, so that a failure leaves the offending key in the context; it is
      // cleared once all the entries have passed.
      ctx.at = it.key();
      if (it.key().empty() || ec != std::errc() || end != it.key().data() + it.key().size() ||
          n < 0 || n >= PhysicsSettings::kLayerCount)
        return why = "not a layer number 0..31", false;
      if (!it.value().is_string()) return why = "expected a string", false;
      out.names[n] = it.value().get<std::string>();
    }
    ctx.at.clear();
    // Names must be unique because NameToLayer returns the first match, and a second layer of that
    // name could never be reached by it. Unnamed layers are skipped, as many may be blank.
    for (int a = 0; a < PhysicsSettings::kLayerCount; ++a)
      for (int b = a + 1; b < PhysicsSettings::kLayerCount; ++b)
        if (!out.names[a].empty() && out.names[a] == out.names[b])
          return why = "layers " + std::to_string(a) + " and " + std::to_string(b) +
                       " share the name '" + out.names[a] + "'",
                 false;
    return true;
  }
  static json Write(const LayerNames& l) {
    json j = json::object();
    // Only named layers are written; the reader leaves the absent ones blank.
    for (int i = 0; i < PhysicsSettings::kLayerCount; ++i)
      if (!l.names[i].empty()) j[std::to_string(i)] = l.names[i];
    return j;
  }
};

template <>
struct FieldCodec<LayerPair> {
  static bool Read(const json& j, LayerPair& out, ReadContext&, std::string& why) {
    if (!j.is_array() || j.size() != 2) return why = "expected a pair of layers", false;
    out = {j[0], j[1]};
    return true;
  }
  static json Write(const LayerPair& p) { return json::array({p.a, p.b}); }
};

// Layer 3 and those from 6 up start unnamed. Every mask starts with all bits set, so pairs are
// only ever taken away by an ignore.
PhysicsSettings::PhysicsSettings() {
  layerNames[0] = "Default";
  layerNames[1] = "TransparentFX";
  layerNames[2] = "Ignore Raycast";
  layerNames[4] = "Water";
  layerNames[5] = "UI";
  collisionMasks.fill(~0u);
}

int PhysicsSettings::NameToLayer(std::string_view name) const {
  // Without this, an empty name would match the first unnamed layer, 3 under the default names.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layerNames[i] == name) return i;
  return -1;
}

// Changes both rows so that the order of the arguments never matters: ignoring 2 and 5 clears bit
// 5 of row 2 and bit 2 of row 5. Both must be 0..31. A layer paired with itself stops colliding
// with its own kind.
void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (ignore) {
    collisionMasks.at(a) &= ~(1u << b);
    collisionMasks.at(b) &= ~(1u << a);
  } else {
    collisionMasks.at(a) |= 1u << b;
    collisionMasks.at(b) |= 1u << a;
  }
}

bool PhysicsSettings::ReadMask(const nlohmann::json& j, LayerMask& out, std::string& why) const {
  if (j.is_number_integer()) {
    // Written as a signed 32-bit number too (-1 is every layer).
    const auto n = j.get<long long>();
    if (n < INT32_MIN || n > UINT32_MAX) return why = "layer mask out of 32 bits", false;
    // The conversion wraps modulo 2^32, so -1 becomes 0xFFFFFFFF and positive values keep their
    // bits.
    out.value = static_cast<uint32_t>(n);
    return true;
  }
  if (!j.is_array()) return why = "a layer mask is a number or a list of layers", false;
  // Collected apart from `out`, which stays untouched if an item fails. ["Default", 4] gives 1 |
  // 16 = 17 with the default names; repeats add nothing, and an empty list gives 0, no layer at
  // all.
  uint32_t bits = 0;
  for (const auto& item : j) {
    int layer = 0;
    if (!ReadLayer(*this, item, layer, why)) return false;
    bits |= 1u << layer;
  }
  out.value = bits;
  return true;
}

bool PhysicsSettings::FromJson(const nlohmann::json& doc, PhysicsSettings& out, std::string& why) {
  PhysicsDocument d;
  if (!ReadData(doc, d, why)) return false;
  PhysicsSettings s;
  // Replaces the whole array rather than merging, so a document that lists only layer 14 leaves
  // even layer 0 without a name. It must precede the loop below, which looks names up in `s`.
  if (d.layers) s.layerNames = d.layers->names;
  for (std::size_t i = 0; i < d.ignore.size(); ++i) {
    int a = 0, b = 0;
    // The first layer that fails ends the reading; its reason is prefixed with the pair's index,
    // counted from 0, as in "ignore[2]: unknown layer ...".
    if (!ReadLayer(s, d.ignore[i].a, a, why) || !ReadLayer(s, d.ignore[i].b, b, why))
      return why = "ignore[" + std::to_string(i) + "]: " + why, false;
    s.IgnoreLayerCollision(a, b);
  }
  s.gravity = d.gravity;
  s.substeps = d.substeps;
  s.solverIterations = d.solverIterations;
  s.sleepLinearVelocity = d.sleepLinearVelocity;
  s.sleepAngularVelocity = d.sleepAngularVelocity;
  s.queriesHitTriggers = d.queriesHitTriggers;
  out = std::move(s);
  return true;
}

}  // namespace hop

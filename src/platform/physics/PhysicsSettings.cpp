#include "platform/physics/PhysicsSettings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace hop {
namespace {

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

bool ReadFinite(const nlohmann::json& doc, const char* key, float& out, std::string& why) {
  if (!doc.contains(key)) return true;
  const auto& j = doc[key];
  if (!j.is_number() || !std::isfinite(j.get<double>()))
    return why = std::string(key) + ": expected a number", false;
  out = j.get<float>();
  return true;
}

}  // namespace

PhysicsSettings::PhysicsSettings() {
  layerNames[0] = "Default";
  layerNames[1] = "TransparentFX";
  layerNames[2] = "Ignore Raycast";
  layerNames[4] = "Water";
  layerNames[5] = "UI";
  collisionMasks.fill(~0u);
}

int PhysicsSettings::NameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layerNames[i] == name) return i;
  return -1;
}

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
    out.value = static_cast<uint32_t>(n);
    return true;
  }
  if (!j.is_array()) return why = "a layer mask is a number or a list of layers", false;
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
  if (!doc.is_object()) return why = "expected an object", false;
  PhysicsSettings s;
  if (doc.contains("layers")) {
    const auto& layers = doc["layers"];
    if (!layers.is_object()) return why = "layers: expected {\"number\": \"name\"}", false;
    for (auto it = layers.begin(); it != layers.end(); ++it) {
      char* end = nullptr;
      const long n = std::strtol(it.key().c_str(), &end, 10);
      if (it.key().empty() || *end != '\0' || n < 0 || n >= kLayerCount)
        return why = "layers: '" + it.key() + "' is not a layer number 0..31", false;
      if (!it.value().is_string())
        return why = "layers: name of layer " + it.key() + " must be a string", false;
      s.layerNames[n] = it.value().get<std::string>();
    }
    for (int a = 0; a < kLayerCount; ++a)
      for (int b = a + 1; b < kLayerCount; ++b)
        if (!s.layerNames[a].empty() && s.layerNames[a] == s.layerNames[b])
          return why = "layers " + std::to_string(a) + " and " + std::to_string(b) +
                       " share the name '" + s.layerNames[a] + "'",
                 false;
  }
  if (doc.contains("ignore")) {
    const auto& pairs = doc["ignore"];
    if (!pairs.is_array()) return why = "ignore: expected a list of layer pairs", false;
    for (const auto& pair : pairs) {
      if (!pair.is_array() || pair.size() != 2)
        return why = "ignore: " + pair.dump() + " is not a pair", false;
      int a = 0, b = 0;
      if (!ReadLayer(s, pair[0], a, why) || !ReadLayer(s, pair[1], b, why))
        return why = "ignore: " + why, false;
      s.IgnoreLayerCollision(a, b);
    }
  }
  if (doc.contains("gravity")) {
    const auto& g = doc["gravity"];
    if (!g.is_array() || g.size() != 3) return why = "gravity: expected [x, y, z]", false;
    for (int i = 0; i < 3; ++i) {
      if (!g[i].is_number() || !std::isfinite(g[i].get<double>()))
        return why = "gravity: expected numbers", false;
      s.gravity[i] = g[i].get<float>();
    }
  }
  for (auto [key, value] :
       {std::pair{"substeps", &s.substeps}, std::pair{"solverIterations", &s.solverIterations}}) {
    if (!doc.contains(key)) continue;
    const auto& j = doc[key];
    if (!j.is_number_integer() || j.get<long long>() < 1 || j.get<long long>() > 64)
      return why = std::string(key) + ": expected a whole number from 1 to 64", false;
    *value = j.get<int>();
  }
  if (!ReadFinite(doc, "sleepLinearVelocity", s.sleepLinearVelocity, why) ||
      !ReadFinite(doc, "sleepAngularVelocity", s.sleepAngularVelocity, why))
    return false;
  if (doc.contains("queriesHitTriggers")) {
    if (!doc["queriesHitTriggers"].is_boolean())
      return why = "queriesHitTriggers: expected true or false", false;
    s.queriesHitTriggers = doc["queriesHitTriggers"].get<bool>();
  }
  out = std::move(s);
  return true;
}

}  // namespace hop

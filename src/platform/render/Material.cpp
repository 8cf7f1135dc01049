/*
 * Converts materials to and from JSON and gives access to some of their fields through string
 * parameter names. Load reads a file and passes it to FromJson, which lays the given fields over a
 * base material and rejects the whole input on the first error. The named setters and getters are
 * lenient instead: an unknown name logs a warning and changes nothing.
 */
#include "platform/render/Material.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/Picture.h"

namespace hop {
namespace {

// Both directions of the name lookup read this table. A new look needs a row here and a larger
// array size; without a row LookName reports it as "lit", and ToJson would save it that way.
constexpr std::array<std::pair<Look, std::string_view>, 6> kLooks{{
    {Look::lit, "lit"},
    {Look::unlit, "unlit"},
    {Look::simple, "simple"},
    {Look::outline, "outline"},
    {Look::seeThrough, "seeThrough"},
    {Look::grayscale, "grayscale"},
}};

// The key joins kind and parameter, so a setter called every frame with the same wrong name warns
// once and does not flood the log.
void Unknown(std::string_view kind, std::string_view param) {
  const std::string key = fmt::format("material.{}.{}", kind, param);
  LogWarningOnce(key, fmt::format("[Render] materials have no {} parameter \"{}\"", kind, param));
}

// Maps a parameter name to the field inside m, or to null when there is none. The getter, setter
// and HasFloat share it, so a new name added here works in all three. The pointer is good only
// while m lives.
float* FloatSlot(Material& m, std::string_view param) {
  if (param == "_EffectAmount") return &m.effectAmount;
  if (param == "_OutlineWidth") return &m.outlineWidth;
  if (param == "_Alpha") return &m.seeThroughAlpha;
  return nullptr;
}

glm::vec4* ColorSlot(Material& m, std::string_view param) {
  if (param == "_Color") return &m.color;
  if (param == "_OutlineColor") return &m.outlineColor;
  return nullptr;
}

// The length must match exactly. A bad element can leave out partly written: [1, 0.5, "x", 1] sets
// the first two before failing. FromJson discards its working copy in that case.
template <int N>
bool ReadVec(const nlohmann::json& j, glm::vec<N, float>& out) {
  if (!j.is_array() || j.size() != std::size_t(N)) return false;
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

}  // namespace

std::string_view LookName(Look look) {
  for (const auto& [value, name] : kLooks)
    if (value == look) return name;
  return "lit";
}

// The match is exact, including case, so "seethrough" finds nothing.
std::optional<Look> LookFromName(std::string_view name) {
  for (const auto& [value, text] : kLooks)
    if (text == name) return value;
  return std::nullopt;
}

void Material::SetFloat(std::string_view param, float value) {
  if (float* slot = FloatSlot(*this, param))
    *slot = value;
  else
    Unknown("float", param);
}

float Material::GetFloat(std::string_view param) const {
  // The cast only lets the const getters share the slot lookup with the setters; the value is read
  // and not written.
  if (const float* slot = FloatSlot(const_cast<Material&>(*this), param)) return *slot;
  Unknown("float", param);
  return 0.0f;
}

// Unlike GetFloat this logs nothing, so it suits testing whether a parameter exists.
bool Material::HasFloat(std::string_view param) const {
  return FloatSlot(const_cast<Material&>(*this), param) != nullptr;
}

void Material::SetColor(std::string_view param, glm::vec4 value) {
  if (glm::vec4* slot = ColorSlot(*this, param))
    *slot = value;
  else
    Unknown("colour", param);
}

glm::vec4 Material::GetColor(std::string_view param) const {
  if (const glm::vec4* slot = ColorSlot(const_cast<Material&>(*this), param)) return *slot;
  Unknown("colour", param);
  return glm::vec4(0.0f);
}

void Material::SetTextureOffset(std::string_view param, glm::vec2 offset) {
  if (param == "_MainTex")
    textureOffset = offset;
  else
    Unknown("texture", param);
}

glm::vec2 Material::GetTextureOffset(std::string_view param) const {
  if (param == "_MainTex") return textureOffset;
  Unknown("texture", param);
  return glm::vec2(0.0f);
}

void Material::SetTextureScale(std::string_view param, glm::vec2 scale) {
  if (param == "_MainTex")
    textureScale = scale;
  else
    Unknown("texture", param);
}

std::optional<Material> Material::FromJson(const nlohmann::json& json, std::string& error,
                                           const Material& base) {
  if (!json.is_object()) {
    error = "a material is a JSON object";
    return std::nullopt;
  }
  // Work happens on a copy, so fields missing from the JSON keep the base's values and the base
  // itself is untouched when an error is returned.
  Material m = base;
  for (const auto& [key, value] : json.items()) {
    bool ok = true;
    if (key == "name") {
      ok = value.is_string();
      if (ok) m.name = value.get<std::string>();
    } else if (key == "look") {
      const auto look = value.is_string() ? LookFromName(value.get<std::string>()) : std::nullopt;
      ok = look.has_value();
      if (ok) m.look = *look;
    } else if (key == "color") {
      ok = ReadVec<4>(value, m.color);
    } else if (key == "outlineColor") {
      ok = ReadVec<4>(value, m.outlineColor);
    } else if (key == "textureOffset") {
      ok = ReadVec<2>(value, m.textureOffset);
    } else if (key == "textureScale") {
      ok = ReadVec<2>(value, m.textureScale);
    } else if (key == "outlineWidth" || key == "effectAmount" || key == "seeThroughAlpha") {
      ok = value.is_number();
      if (ok) {
        const float f = value.get<float>();
        (key == "outlineWidth"   ? m.outlineWidth
         : key == "effectAmount" ? m.effectAmount
                                 : m.seeThroughAlpha) = f;
      }
    } else if (key == "texture") {
      // An explicit null removes a texture inherited from the base, while leaving the key out
      // keeps it.
      if (value.is_null()) {
        m.texture = nullptr;
      } else {
        ok = value.is_string();
        if (ok) {
          m.texture = NamedPicture(value.get<std::string>());
          if (!m.texture) {
            // A missing picture returns here with its own message, since the value has the right
            // type and the general "bad value" text below would mislead.
            error = fmt::format("no picture named \"{}\"", value.get<std::string>());
            return std::nullopt;
          }
        }
      }
    } else if (key == "castShadows") {
      ok = value.is_boolean();
      if (ok) m.castShadows = value.get<bool>();
    } else {
      // Unknown keys are errors, so a misspelt field is reported and not silently ignored.
      error = fmt::format("unknown material field \"{}\"", key);
      return std::nullopt;
    }
    if (!ok) {
      error = fmt::format("bad value for material field \"{}\": {}", key, value.dump());
      return std::nullopt;
    }
  }
  return m;
}

std::optional<Material> Material::FromJson(const nlohmann::json& json, std::string& error) {
  return FromJson(json, error, Material{});
}

std::optional<Material> Material::Load(const std::string& path, std::string& error) {
  // The extension is optional: "props/crate" and "props/crate.json" open the same file.
  const std::string file = path.ends_with(".json") ? path : path + ".json";
  const auto json = Assets::LoadJson(file, &error);
  if (!json) return std::nullopt;
  auto material = FromJson(*json, error);
  if (!material) {
    // FromJson does not know which file it reads, so the file name is put in front of its message
    // here.
    error = fmt::format("{}: {}", file, error);
    return std::nullopt;
  }
  // A material without a name takes the last part of its path, less the extension:
  // "props/crate.json" becomes "crate". A path without a slash is used from its start.
  if (material->name.empty()) {
    const auto slash = path.find_last_of('/');
    material->name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (material->name.ends_with(".json")) material->name.resize(material->name.size() - 5);
  }
  return material;
}

// Apart from the look, which is always written, only fields that differ from a default Material
// are saved. Reading the result back over another base therefore leaves that base's values in the
// omitted fields.
nlohmann::json Material::ToJson() const {
  const Material d;
  nlohmann::json j = nlohmann::json::object();
  auto vec = [](auto v) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < v.length(); ++i) a.push_back(v[i]);
    return a;
  };
  if (!name.empty()) j["name"] = name;
  j["look"] = std::string(LookName(look));
  if (color != d.color) j["color"] = vec(color);
  // Only the picture's name is saved, so reading the material back needs NamedPicture to find that
  // name.
  if (texture) j["texture"] = texture->name;
  if (textureOffset != d.textureOffset) j["textureOffset"] = vec(textureOffset);
  if (textureScale != d.textureScale) j["textureScale"] = vec(textureScale);
  if (outlineColor != d.outlineColor) j["outlineColor"] = vec(outlineColor);
  if (outlineWidth != d.outlineWidth) j["outlineWidth"] = outlineWidth;
  if (effectAmount != d.effectAmount) j["effectAmount"] = effectAmount;
  if (seeThroughAlpha != d.seeThroughAlpha) j["seeThroughAlpha"] = seeThroughAlpha;
  if (castShadows != d.castShadows) j["castShadows"] = castShadows;
  return j;
}

}  // namespace hop

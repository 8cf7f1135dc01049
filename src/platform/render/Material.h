#pragma once
// How a surface looks. Every renderer holds its own Material instance, so changing one
// renderer's colour or texture offset never changes another's.
//
// Looks:
//   lit         diffuse and a soft highlight from the scene's light, its shadows, sky/ground
//               ambient, fog
//   unlit       colour × texture only (no light, no shadow), still fogged
//   simple      flat two-tone cartoon shading; receives shadows
//   outline     `simple` plus an inverted-hull outline of outlineColor, outlineWidth metres wide
//   seeThrough  translucent, drawn after solid things, and a dithered silhouette wherever
//               something solid hides it: used on walls between the camera and the players
//   grayscale   unlit, blended toward gray by effectAmount (0 colour .. 1 gray): UI pictures
//               of locked things
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/Texture.h"

namespace hop {

enum class Look { lit, unlit, simple, outline, seeThrough, grayscale };

[[nodiscard]] std::string_view LookName(Look look);
[[nodiscard]] std::optional<Look> LookFromName(std::string_view name);

struct Material {
  std::string name;
  Look look = Look::lit;
  glm::vec4 color{1.0f};  // straight alpha; alpha < 1 only shows on seeThrough and unlit looks
  TextureRef texture;     // none draws the colour alone
  glm::vec2 textureOffset{0.0f};
  glm::vec2 textureScale{1.0f};
  glm::vec4 outlineColor{0.08f, 0.07f, 0.1f, 1.0f};
  float outlineWidth = 0.03f;     // metres, for an object 10 m away (kept even on screen)
  float effectAmount = 1.0f;      // grayscale blend
  float seeThroughAlpha = 0.35f;  // opacity of the seeThrough look where nothing hides it
  bool castShadows = true;

  // Named parameters as game data names them. Floats: "_EffectAmount", "_OutlineWidth",
  // "_Alpha"; colours: "_Color", "_OutlineColor"; textures: "_MainTex". An unknown name logs a
  // warning once and changes nothing (Get returns 0 / the fallback).
  void SetFloat(std::string_view param, float value);
  [[nodiscard]] float GetFloat(std::string_view param) const;
  [[nodiscard]] bool HasFloat(std::string_view param) const;
  void SetColor(std::string_view param, glm::vec4 value);
  [[nodiscard]] glm::vec4 GetColor(std::string_view param) const;
  void SetTextureOffset(std::string_view param, glm::vec2 offset);
  [[nodiscard]] glm::vec2 GetTextureOffset(std::string_view param) const;
  void SetTextureScale(std::string_view param, glm::vec2 scale);

  // From JSON such as {"name": "Wall", "look": "lit", "color": [1, 0.5, 0.2, 1],
  // "texture": "checker", "textureScale": [2, 2], "outlineWidth": 0.03}; "texture" names a
  // picture (see NamedPicture). The keys given change `base`; the rest stays. Unknown keys and
  // bad values are reported in `error` and the material is refused.
  [[nodiscard]] static std::optional<Material> FromJson(const nlohmann::json& json,
                                                        std::string& error, const Material& base);
  [[nodiscard]] static std::optional<Material> FromJson(const nlohmann::json& json,
                                                        std::string& error);
  // A material asset under assets/ ("Materials/GrayscaleEffect" or with ".json"); nullopt,
  // with the reason in `error`, when it is missing or not a material.
  [[nodiscard]] static std::optional<Material> Load(const std::string& path, std::string& error);
  // Every field that differs from a default material.
  [[nodiscard]] nlohmann::json ToJson() const;
};

}  // namespace hop

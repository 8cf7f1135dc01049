/*
 * Checks the ways a Material gets its values: from JSON laid over a base, through setters that
 * take a parameter's name, and from an asset path. Bad JSON yields no material and a message in
 * the caller's error string, while an unknown parameter name is only logged and leaves the call
 * without effect on HasFloat.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/render/Material.h"

namespace hop {
namespace {

TEST(Material, ReadsKeysOverABaseAndRefusesUnknownOnes) {
  std::string error;
  Material base;
  base.look = Look::outline;
  base.outlineWidth = 0.05f;
  const auto m =
      Material::FromJson(nlohmann::json::parse(R"({"color": [1, 0.5, 0, 1], "texture": "checker",
                                "textureScale": [2, 3]})"),
                         error, base);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->look, Look::outline);  // kept from the base
  EXPECT_FLOAT_EQ(m->outlineWidth, 0.05f);
  EXPECT_EQ(m->color, glm::vec4(1, 0.5f, 0, 1));
  ASSERT_TRUE(m->texture);
  EXPECT_EQ(m->texture->name, "checker");
  EXPECT_EQ(m->textureScale, glm::vec2(2, 3));

  // No base is passed this time, so the JSON itself has to carry the look and outline width that
  // came from the base.
  const auto again = Material::FromJson(m->ToJson(), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->ToJson(), m->ToJson());

  // In order: a misspelt key, an unknown look, a colour with too few numbers, an unknown texture,
  // and a root that is not an object.
  for (const char* bad : {R"({"colour": [1, 1, 1, 1]})", R"({"look": "shiny"})",
                          R"({"color": [1, 1]})", R"({"texture": "nope"})", "[1]"}) {
    // Cleared for each case, so an earlier message cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(Material::FromJson(nlohmann::json::parse(bad), error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Material, NamedParametersAndUnknownNamesWarnOnce) {
  Material m;
  m.SetFloat("_EffectAmount", 0.25f);
  m.SetTextureOffset("_MainTex", {0.5f, 2.0f});
  m.SetColor("_Color", {0, 0, 1, 1});
  EXPECT_FLOAT_EQ(m.effectAmount, 0.25f);
  EXPECT_EQ(m.textureOffset, glm::vec2(0.5f, 2.0f));
  EXPECT_EQ(m.color, glm::vec4(0, 0, 1, 1));
  // Nothing has set this parameter on m: HasFloat answers whether the name is known, not whether a
  // value was given.
  EXPECT_TRUE(m.HasFloat("_OutlineWidth"));

  LogCapture log;
  m.SetFloat("_Glossiness", 1.0f);
  // A different value for the same name adds no second line, so the warning is not repeated per
  // call.
  m.SetFloat("_Glossiness", 2.0f);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("_Glossiness"));
  EXPECT_FALSE(m.HasFloat("_Glossiness"));
}

TEST(Material, LoadsAnAssetByPathWithOrWithoutItsExtension) {
  std::string error;
  const auto gray = Material::Load("Materials/GrayscaleEffect", error);
  ASSERT_TRUE(gray) << error;
  EXPECT_EQ(gray->name, "GrayscaleEffect");
  EXPECT_EQ(gray->look, Look::grayscale);
  EXPECT_TRUE(Material::Load("Materials/GrayscaleEffect.json", error));
  EXPECT_FALSE(Material::Load("Materials/Missing", error));
  EXPECT_FALSE(Material::Load("../outside", error));
}

}  // namespace
}  // namespace hop

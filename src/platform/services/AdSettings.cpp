/*
 * Reads the adverts' settings from JSON into an AdSettings value, taking the whole document or
 * none of it. Small readers check one kind of value each and return false with a reason in `why`.
 * The outer levels put their key or index in front of that reason as it travels up, so a short
 * colour array in the first house advert ends as "houseAdverts[0].cor: expected [r, g, b, a]".
 * Load logs the reason and falls back to the defaults.
 */
#include "platform/services/AdSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace hop::ads {
namespace {

using json = nlohmann::json;

bool Text(const json& j, std::string& out, std::string& why) {
  if (!j.is_string()) return why = "expected a string", false;
  out = j.get<std::string>();
  return true;
}

bool Seconds(const json& j, float& out, std::string& why) {
  // NaN compares false with < 0, so the sign test alone would let it through; the finite test has
  // to come with it.
  if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0)
    return why = "expected a number of seconds, 0 or more", false;
  out = j.get<float>();
  return true;
}

bool Fill(const json& j, FillMode& out, std::string& why) {
  if (j == "always") return out = {FillMode::Kind::always, 0}, true;
  if (j == "never") return out = {FillMode::Kind::never, 0}, true;
  // contains must run before j[...], because the const operator[] requires the key to exist. The
  // range is tested as long long so that get<int> below cannot truncate. With N = 2, load 1 fills,
  // load 2 finds nothing and load 3 fills again.
  if (j.is_object() && j.size() == 1 && j.contains("failOnLoad") &&
      j["failOnLoad"].is_number_integer() && j["failOnLoad"].get<long long>() >= 1 &&
      j["failOnLoad"].get<long long>() <= 1000000)
    return out = {FillMode::Kind::failOnLoad, j["failOnLoad"].get<int>()}, true;
  why = R"(expected "always", "never" or {"failOnLoad": N} with N from 1)";
  return false;
}

// Writes each channel as it is checked, so a bad third number leaves the first two changed;
// FromJson then drops the whole advert.
bool Colour(const json& j, glm::vec4& out, std::string& why) {
  if (!j.is_array() || j.size() != 4) return why = "expected [r, g, b, a]", false;
  for (int i = 0; i < 4; ++i) {
    if (!j[i].is_number() || j[i].get<double>() < 0 || j[i].get<double>() > 1)
      return why = "expected [r, g, b, a] between 0 and 1", false;
    out[i] = j[i].get<float>();
  }
  return true;
}

bool House(const json& j, HouseAdvert& out, std::string& why) {
  if (!j.is_object()) return why = "expected an object", false;
  for (const auto& [key, value] : j.items()) {
    bool ok = false;
    if (key == "titulo") ok = Text(value, out.titulo, why);
    else if (key == "texto") ok = Text(value, out.texto, why);
    else if (key == "botao") ok = Text(value, out.botao, why);
    else if (key == "link") ok = Text(value, out.link, why);
    else if (key == "cor") ok = Colour(value, out.cor, why);
    else if (key == "modelo" || key == "cena") {
      std::string& path = key == "modelo" ? out.modelo : out.cena;
      // An empty path is accepted without the path check, and a value that is not a string keeps
      // the reason Text gave.
      ok = Text(value, path, why) &&
           (path.empty() || Assets::IsSafePath(path) ||
            (why = "expected a path under assets/", false));
    }
    else why = "unknown key";
    if (!ok) return why = key + ": " + why, false;
  }
  return true;
}

}  // namespace

std::optional<AdSettings> AdSettings::FromJson(const json& doc, std::string& why) {
  if (!doc.is_object()) return why = "expected an object", std::nullopt;
  AdSettings s;
  // Walking the keys present, rather than looking up the known ones, is what catches an unknown
  // key; absent keys keep their defaults.
  for (const auto& [key, value] : doc.items()) {
    bool ok = false;
    if (key == "android_appId") ok = Text(value, s.android_appId, why);
    else if (key == "banner_id") ok = Text(value, s.banner_id, why);
    else if (key == "inter_id") ok = Text(value, s.inter_id, why);
    else if (key == "reward_id") ok = Text(value, s.reward_id, why);
    else if (key == "gameId") ok = Text(value, s.gameId, why);
    else if (key == "placementId") ok = Text(value, s.placementId, why);
    else if (key == "loadSeconds") ok = Seconds(value, s.loadSeconds, why);
    else if (key == "interstitialCloseAfter") ok = Seconds(value, s.interstitialCloseAfter, why);
    else if (key == "rewardedSeconds") ok = Seconds(value, s.rewardedSeconds, why);
    else if (key == "engineAdsSupported")
      ok = value.is_boolean() ? (s.engineAdsSupported = value.get<bool>(), true)
                              : (why = "expected true or false", false);
    else if (key == "networkFill") ok = Fill(value, s.networkFill, why);
    else if (key == "videoFill") ok = Fill(value, s.videoFill, why);
    else if (key == "houseAdverts") {
      ok = value.is_array() || (why = "expected a list", false);
      // Testing ok here skips the loop for a value that is not a list and stops it at the first
      // bad advert.
      for (size_t i = 0; ok && i < value.size(); ++i) {
        HouseAdvert h;
        ok = House(value[i], h, why);
        if (ok) s.houseAdverts.push_back(std::move(h));
        else why = "[" + std::to_string(i) + "]." + why;
      }
    } else {
      why = "unknown key";
    }
    // A reason that starts with an index joins its key directly, as in "houseAdverts[0]"; others
    // get a colon.
    if (!ok) return why = key + (why.starts_with("[") ? "" : ": ") + why, std::nullopt;
  }
  return s;
}

AdSettings AdSettings::Load() {
  std::string why;
  if (auto doc = Assets::LoadJson(kFile, &why)) {
    if (auto s = FromJson(*doc, why)) return *s;
    why = std::string(kFile) + ": " + why;
  }
  LogWarningOnce("AdSettings", fmt::format("<ADS> advert settings not used: {}", why));
  return {};
}

}  // namespace hop::ads

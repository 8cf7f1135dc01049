#pragma once
// The adverts' settings asset (settings/ads.json): the identifiers of the build, how long the
// local adverts last, whether they fill, and the house adverts they show.
//
//   {"android_appId": "hop-pub-1000000000000001~2000000001",
//    "banner_id": "hop-pub-1000000000000001/3000000001", "inter_id": ..., "reward_id": ...,
//    "gameId": "3141592", "placementId": "rewardedVideo",
//    "loadSeconds": 0.5, "interstitialCloseAfter": 5, "rewardedSeconds": 15,
//    "engineAdsSupported": true,
//    "networkFill": "always" | "never" | {"failOnLoad": 2}, "videoFill": ...,
//    "houseAdverts": [{"titulo": "...", "texto": "...", "botao": "...",
//                      "modelo": "templates/characters/Pipoca.json" (or "cena": a map's
//                      scene), "cor": [r, g, b, a],
//                      "link": "market://details?id=..."}]}
//
// Absent keys keep the defaults below; an unknown key or a wrong type refuses the file, and the
// reason names the file and the key.
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace hop::ads {

// Whether a load finds an advert. Loads are counted from 1 per back end.
struct FillMode {
  enum class Kind { always, never, failOnLoad } kind = Kind::always;
  int load = 0;  // failOnLoad: the one load that finds nothing
  [[nodiscard]] bool Fills(int loadNumber) const {
    return kind == Kind::always || (kind == Kind::failOnLoad && loadNumber != load);
  }
};

// One of the game's own adverts: a character (its template, drawn as it stands) or a map.
struct HouseAdvert {
  std::string titulo;  // headline
  std::string texto;   // one line under the picture
  std::string botao;   // call to action
  std::string modelo;  // template drawn as the picture (a path under assets/)
  std::string cena;    // or a map's scene drawn from its camera
  glm::vec4 cor{0.23f, 0.5f, 0.86f, 1.0f};  // the advert's colour
  std::string link;                          // opened when the advert is pressed
};

struct AdSettings {
  static constexpr const char* kFile = "settings/ads.json";

  std::string android_appId;
  std::string banner_id;
  std::string inter_id;
  std::string reward_id;  // the network's rewarded video (development panel)
  std::string gameId;
  std::string placementId = "rewardedVideo";
  float loadSeconds = 0.5f;             // real seconds from a load to its answer
  float interstitialCloseAfter = 5.0f;  // real seconds before an interstitial can be closed
  float rewardedSeconds = 15.0f;        // real seconds of a rewarded video
  bool engineAdsSupported = true;
  FillMode networkFill;
  FillMode videoFill;
  std::vector<HouseAdvert> houseAdverts;

  [[nodiscard]] static std::optional<AdSettings> FromJson(const nlohmann::json& doc,
                                                          std::string& why);
  // The asset, read now; the defaults (and one warning) when it is missing or refused.
  [[nodiscard]] static AdSettings Load();
};

}  // namespace hop::ads

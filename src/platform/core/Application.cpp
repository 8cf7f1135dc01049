#include "platform/core/Application.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

namespace hop {

SystemLanguage Application::LanguageFromCode(const std::string& code) {
  std::string lang;
  for (char c : code) {
    if (c == '_' || c == '-' || c == '.') break;
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (lang == "en" || lang == "english") return SystemLanguage::English;
  if (lang == "es" || lang == "spanish") return SystemLanguage::Spanish;
  if (lang == "pt" || lang == "portuguese") return SystemLanguage::Portuguese;
  if (lang == "fr" || lang == "french") return SystemLanguage::French;
  if (lang == "de" || lang == "german") return SystemLanguage::German;
  if (lang == "it" || lang == "italian") return SystemLanguage::Italian;
  return SystemLanguage::Unknown;
}

void Application::OpenURL(const std::string& url) {
  opened_.push_back(url);
  if (opener_)
    opener_(url);
  else
    Log("open address: {}", url);
}

}  // namespace hop

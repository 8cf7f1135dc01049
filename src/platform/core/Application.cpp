/*
 * Turns language codes and locale lists into a SystemLanguage, and passes addresses to whichever
 * opener is installed, keeping a record of them.
 */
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

// The first entry that names a language decides, even an unsupported one: with an empty LANG,
// "nl:es" gives Unknown, not Spanish.
SystemLanguage Application::LanguageFromLocale(std::string_view lang, std::string_view languages) {
  for (std::string_view list : {lang, languages}) {
    while (!list.empty()) {
      const std::string_view locale = list.substr(0, list.find(':'));
      // Drops the entry and its colon. The last entry has no colon, so the min stops the cut at
      // the end of the list.
      list.remove_prefix(std::min(list.size(), locale.size() + 1));
      const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
      if (!language.empty() && language != "C") return LanguageFromCode(std::string(language));
    }
  }
  return SystemLanguage::English;
}

void Application::OpenURL(const std::string& url) {
  // Recorded before the opener runs, so the address is kept with or without one.
  opened_.push_back(url);
  if (opener_)
    opener_(url);
  else
    Log("open address: {}", url);
}

}  // namespace hop

#pragma once
// What the game asks of the application: its product name, the system language and opening
// an address. The app fills these in at start-up from the platform.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hop {

enum class SystemLanguage { English, Spanish, Portuguese, French, German, Italian, Unknown };

class Application {
 public:
  static constexpr const char* kProductName = "Hop Rally";
  [[nodiscard]] static const char* productName() { return kProductName; }

  [[nodiscard]] static SystemLanguage systemLanguage() { return language_; }
  static void SetSystemLanguage(SystemLanguage l) { language_ = l; }
  // "pt", "pt_BR", "es-ES", "en" ... → the language; Unknown for anything else.
  [[nodiscard]] static SystemLanguage LanguageFromCode(const std::string& code);
  // The user's language from the locale variables, as SDL finds it on Linux: LANG
  // ("pt_BR.UTF-8"), then the list in LANGUAGE ("es:en"); the C locale names none, and with
  // none named the language is English.
  [[nodiscard]] static SystemLanguage LanguageFromLocale(std::string_view lang,
                                                         std::string_view languages);

  // Opens the address with the system; every address asked for is kept for tests and dumps.
  static void OpenURL(const std::string& url);
  static void SetUrlOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
  [[nodiscard]] static const std::vector<std::string>& openedUrls() { return opened_; }

  // The catalogue's text for an id (the automation script's text.ID); set by the text system.
  static void SetTextLookup(std::function<std::string(const std::string&)> fn) { textLookup_ = std::move(fn); }
  [[nodiscard]] static std::string LookupText(const std::string& id) { return textLookup_ ? textLookup_(id) : id; }

  // Development keys and cheats answer only in development mode (the --dev option, or a
  // script's `dev` line): a player's keyboard never reaches them. Read them through
  // Input::GetDevKeyDown.
  [[nodiscard]] static bool developmentMode() { return developmentMode_; }
  static void SetDevelopmentMode(bool on) { developmentMode_ = on; }

  static void Quit() { quitRequested_ = true; }
  [[nodiscard]] static bool quitRequested() { return quitRequested_; }

 private:
  static inline SystemLanguage language_ = SystemLanguage::English;
  static inline std::function<void(const std::string&)> opener_;
  static inline std::vector<std::string> opened_;
  static inline std::function<std::string(const std::string&)> textLookup_;
  static inline bool quitRequested_ = false;
  static inline bool developmentMode_ = false;
};

}  // namespace hop

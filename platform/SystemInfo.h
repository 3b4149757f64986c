#pragma once

#include <string>
#include <string_view>

namespace pelvora {

// Device facts the game asks the platform for.
class SystemInfo {
 public:
  // The interface language of the device by name ("ChineseSimplified", "ChineseTraditional",
  // "English", "Japanese", "Korean", ...; "Unknown" when the locale names no known language).
  // The override wins; otherwise LC_ALL, LC_MESSAGES, then LANG, the first one set.
  static std::string LanguageName();
  // Accepts a locale code ("zh", "en", "zh_TW", "ja-JP") or a full name ("Japanese");
  // the empty text clears the override. An unrecognised text is logged and changes nothing.
  static void SetLanguageOverride(std::string language);
  // The language a POSIX locale or language tag names: "zh_CN.UTF-8" gives ChineseSimplified,
  // "zh_TW" and "zh-Hant" ChineseTraditional, "C" and "POSIX" English.
  static std::string LanguageFromLocale(std::string_view locale);
};

}  // namespace pelvora

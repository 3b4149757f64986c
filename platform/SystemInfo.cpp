/*
 * Turns locale text into a language name and lets an override replace what the environment says.
 * LanguageName returns the override if there is one, else passes the first filled locale variable
 * to LanguageFromLocale. SetLanguageOverride resolves its text to a table name before storing it,
 * so readers get the stored name back without parsing. The stored name is the only shared state
 * and is touched only under gMutex.
 */
#include "platform/SystemInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/Log.h"

namespace pelvora {
namespace {

constexpr std::string_view kUnknown = "Unknown";

// Searched in both directions: by code in LanguageFromLocale, by name in FullName. Codes must be
// lower case, because they are compared with a lowered tag. Several codes may share a name; a
// search by name then gives the same text whichever row matches.
constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},     {"is", "Icelandic"},
    {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"},    {"nb", "Norwegian"},
    {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
    {"sh", "SerboCroatian"}, {"sk", "Slovak"},  {"sl", "Slovenian"},     {"es", "Spanish"},
    {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},       {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
};

// Full names that are not the target of a two-letter code above.
constexpr std::string_view kOtherNames[] = {"ChineseSimplified", "ChineseTraditional", "Chinese", "Hindi"};

std::mutex gMutex;
std::string gOverride;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Ignores case but returns the table's spelling, so "japanese" gives "Japanese". Empty when
// nothing matches, which tells the caller to try the text as a locale.
std::string FullName(std::string_view text) {
  std::string lower = Lower(text);
  for (const auto& [code, name] : kCodes) {
    if (Lower(name) == lower) return std::string(name);
  }
  for (std::string_view name : kOtherNames) {
    if (Lower(name) == lower) return std::string(name);
  }
  return {};
}

}  // namespace

std::string SystemInfo::LanguageFromLocale(std::string_view locale) {
  // "zh_TW.UTF-8@modifier" and "zh-Hant-TW" alike: the parts before the encoding.
  locale = locale.substr(0, locale.find(':'));
  // Lower case and underscores leave one form to test: "zh-Hant-TW" becomes "zh_hant_tw" and
  // "zh_TW.UTF-8" becomes "zh_tw".
  std::string tag = Lower(locale.substr(0, locale.find_first_of(".@")));
  std::replace(tag.begin(), tag.end(), '-', '_');
  if (tag.empty()) return std::string(kUnknown);
  if (tag == "c" || tag == "posix") return "English";

  std::string language = tag.substr(0, tag.find('_'));
  if (language == "zh") {
    // Keeps the underscore in front of the region, so "_tw" matches only at the start of a subtag.
    // A plain "zh" leaves this empty and counts as simplified.
    std::string rest = tag.size() > 2 ? tag.substr(2) : std::string();
    bool traditional = rest.find("hant") != std::string::npos || rest.find("_tw") != std::string::npos ||
                       rest.find("_hk") != std::string::npos || rest.find("_mo") != std::string::npos;
    return traditional ? "ChineseTraditional" : "ChineseSimplified";
  }
  if (language == "hi") return "Hindi";
  for (const auto& [code, name] : kCodes) {
    if (code == language) return std::string(name);
  }
  return std::string(kUnknown);
}

std::string SystemInfo::LanguageName() {
  {
    std::lock_guard lock(gMutex);
    if (!gOverride.empty()) return gOverride;
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    // A variable that is set but empty is passed over. The first filled one decides, even when its
    // language turns out Unknown.
    if (value && *value) return LanguageFromLocale(value);
  }
  return std::string(kUnknown);
}

void SystemInfo::SetLanguageOverride(std::string language) {
  std::string name;
  if (!language.empty()) {
    name = FullName(language);
    if (name.empty()) name = LanguageFromLocale(language);
    if (name == kUnknown) {
      Log::Warning("Unknown language \"" + language + "\" ignored.");
      return;
    }
  }
  // The lock is taken only for the store, after the lookups and the log call. An empty argument
  // arrives here with an empty name, which clears the override.
  std::lock_guard lock(gMutex);
  gOverride = std::move(name);
}

}  // namespace pelvora

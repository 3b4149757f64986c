/*
 * Checks how the system language name is found: an override set by code comes first, then the
 * locale in LC_ALL, LC_MESSAGES and LANG, in that order. The locale text is mapped to a language
 * name by a function that is also tested alone. Override and environment are process-wide, so an
 * empty override clears the first and EnvVar guards restore the second.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "platform/Log.h"
#include "platform/SystemInfo.h"

namespace pelvora {
namespace {

// Encoding and modifier do not affect the result, and "-" separates as well as "_". For Chinese,
// the region or script decides: TW, HK and Hant give the traditional name.
TEST(SystemInfo, LanguageFromLocale) {
  const std::pair<const char*, const char*> cases[] = {
      {"zh_CN.UTF-8", "ChineseSimplified"}, {"zh_SG", "ChineseSimplified"}, {"zh", "ChineseSimplified"},
      {"zh-Hans-CN", "ChineseSimplified"},  {"zh_TW.UTF-8", "ChineseTraditional"}, {"zh_HK", "ChineseTraditional"},
      {"zh-Hant", "ChineseTraditional"},    {"en_US.UTF-8", "English"},           {"C", "English"},
      {"C.UTF-8", "English"},               {"POSIX", "English"},                 {"ja_JP.UTF-8", "Japanese"},
      {"ko_KR.eucKR", "Korean"},            {"de_DE@euro", "German"},             {"pt-BR", "Portuguese"},
      {"nb_NO", "Norwegian"},               {"sr_RS@latin", "SerboCroatian"},     {"xx_YY", "Unknown"},
      {"", "Unknown"},
  };
  for (const auto& [locale, name] : cases) {
    EXPECT_EQ(SystemInfo::LanguageFromLocale(locale), name) << locale;
  }
}

TEST(SystemInfo, EnvironmentOrder) {
  // These guards also undo the direct setenv calls below, as each restores the value it saw when
  // constructed.
  test::EnvVar all("LC_ALL", std::nullopt);
  test::EnvVar messages("LC_MESSAGES", std::nullopt);
  test::EnvVar lang("LANG", std::nullopt);
  SystemInfo::SetLanguageOverride("");
  EXPECT_EQ(SystemInfo::LanguageName(), "Unknown");

  ::setenv("LANG", "ko_KR.UTF-8", 1);
  EXPECT_EQ(SystemInfo::LanguageName(), "Korean");
  ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
  EXPECT_EQ(SystemInfo::LanguageName(), "Japanese");
  ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
  EXPECT_EQ(SystemInfo::LanguageName(), "ChineseTraditional");
  ::setenv("LC_ALL", "", 1);  // an empty variable counts as unset
  EXPECT_EQ(SystemInfo::LanguageName(), "Japanese");
}

TEST(SystemInfo, OverrideWinsOverTheEnvironment) {
  test::EnvVar all("LC_ALL", "en_GB.UTF-8");
  const std::pair<const char*, const char*> cases[] = {
      {"zh", "ChineseSimplified"},  {"en", "English"},  {"zh_TW", "ChineseTraditional"},
      {"Japanese", "Japanese"},     {"korean", "Korean"}, {"ChineseSimplified", "ChineseSimplified"},
  };
  // Locale codes and language names are both accepted, the names regardless of case.
  for (const auto& [text, name] : cases) {
    SystemInfo::SetLanguageOverride(text);
    EXPECT_EQ(SystemInfo::LanguageName(), name) << text;
  }
  {
    LogCapture log;
    SystemInfo::SetLanguageOverride("klingon");
    EXPECT_EQ(SystemInfo::LanguageName(), "ChineseSimplified");  // ignored: the previous choice stays
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Unknown language \"klingon\" ignored."));
  }
  // Clearing the override lets LC_ALL show through again.
  SystemInfo::SetLanguageOverride("");
  EXPECT_EQ(SystemInfo::LanguageName(), "English");
}

}  // namespace
}  // namespace pelvora

/*
 * Checks the process-wide localization table in two ways: small tables written to a temporary
 * resources root cover parsing, lookup, overrides and refresh, and the shipped Chinese and English
 * tables are held against the keys that code and game data need. A table is loaded by switching to
 * its language, so the file has to exist before that call. Because the table outlives a single
 * test, the fixture resets it before and after each one, and the shipped tests do so by hand.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TextTestSupport.h"
#include "core/AchievementInfo.h"
#include "core/IceCreamInfo.h"
#include "core/LocalizeTarget.h"
#include "core/XLocalization.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

class Localization : public ::testing::Test {
 protected:
  void SetUp() override { XLocalization::Reset(); }
  void TearDown() override { XLocalization::Reset(); }

  // Loads `text` as the table of a test language.
  void LoadTable(const std::string& text) {
    resources_.Write("Localization/Test.txt", text);
    XLocalization::language("Test");
  }

  // Constructed before SetUp and destroyed after TearDown, so the temporary root is in place for
  // the whole test body and both resets.
  test::TempResources resources_;
};

struct LineCase {
  const char* name;
  const char* table;
  const char* key;
  const char* expected;
};

// A line is cut at each " = ", spaces included, and the first piece is the key. Later pieces are
// joined back with " = " unless they equal the key or the value built so far. In "a = b = c = b =
// c" the value grows from "b" to "b = c"; the next "b" differs from that and is kept, and so is
// the last "c". A line that yields no key shows up as a lookup returning the key itself.
TEST_F(Localization, TableLines) {
  const LineCase cases[] = {
      {"Separator", "升级后 = After upgrade", "升级后", "After upgrade"},
      {"EqualsWithoutSpacesIsIgnored", "升级后=After upgrade", "升级后", "升级后"},
      {"KeyIsTakenExactly", " a = b", " a", "b"},
      {"ThreePieces", "a = b = c", "a", "b = c"},
      {"PieceEqualToKeyIsDropped", "a = b = a", "a", "b"},
      {"PieceEqualToValueSoFarIsDropped", "a = b = b", "a", "b"},
      {"LaterPieceComparedWithTheGrownValue", "a = b = c = b = c", "a", "b = c = b = c"},
      {"BackslashNIsALineBreak", "a = one\\ntwo", "a", "one\ntwo"},
      {"CarriageReturnStaysInTheValue", "a = b\r\nc = d", "a", "b\r"},
      {"EmptyValue", "a = ", "a", ""},
  };
  for (const auto& c : cases) {
    // The cases share one file name and one language, so the previous table has to go first.
    XLocalization::Reset();
    LogCapture log;
    LoadTable(c.table);
    EXPECT_EQ(XLocalization::Get(c.key), c.expected) << c.name;
  }
}

TEST_F(Localization, FirstOfRepeatedKeysWins) {
  LogCapture log;
  LoadTable("a = first\na = second\nb = other");
  EXPECT_EQ(XLocalization::Get("a"), "first");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Localization] Identical keys (a) found while loading localization"));
  // Three lines leave two entries: the repeated key is dropped, not stored a second time.
  ASSERT_EQ(XLocalization::Entries().size(), 2u);
}

// Walks through three states: nothing loaded, a language without a file, and a loaded table
// lacking the key. The lookups return the key itself in each.
TEST_F(Localization, LookupsNeverFail) {
  LogCapture log;
  EXPECT_EQ(XLocalization::Get("升级后"), "升级后");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Localization] Localization hasn't been loaded yet."));

  XLocalization::language("Missing");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Localization] Localization not found: Localization/Missing"));
  EXPECT_FALSE(XLocalization::localizationLoaded);
  EXPECT_EQ(XLocalization::Get("金条"), "金条");

  LoadTable("a = b");
  // Drops the earlier messages so that the warning checked below comes from this lookup.
  log.Clear();
  EXPECT_EQ(XLocalization::Get("nope"), "nope");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Localization] Could not find the key nope"));
}

TEST_F(Localization, SetLoadsThenAddsOrReplaces) {
  resources_.Write("Localization/Test.txt", "a = 1\nb = 2");
  XLocalization::currentLanguage = "Test";
  // No language() call came before, so this first Set has to load the file named by
  // currentLanguage; otherwise "b" would be missing below.
  XLocalization::Set("c", "3");
  XLocalization::Set("a", "one");
  ASSERT_TRUE(XLocalization::localizationLoaded);
  const std::vector<std::pair<std::string, std::string>> expected{{"a", "one"}, {"b", "2"}, {"c", "3"}};
  EXPECT_EQ(XLocalization::Entries(), expected);
  // Nothing is written back.
  EXPECT_EQ(resources_.Read("Localization/Test.txt"), "a = 1\nb = 2");
}

// A label that shows one key and counts its refreshes.
class CountingLabel : public LocalizeTarget {
 public:
  std::string key;
  std::string text;
  int loads = 0;
  void LoadKey() override {
    ++loads;
    text = XLocalization::Get(&gameObject(), key);
  }
};

// Passing a GameObject to Get registers that object, and a language switch then calls LoadKey on
// its LocalizeTarget components. The plain Get overload registers nothing.
TEST_F(Localization, LanguageSwitchRefreshesRegisteredObjects) {
  resources_.Write("Localization/One.txt", "hello = One");
  resources_.Write("Localization/Two.txt", "hello = Two");
  XLocalization::language("One");
  Engine engine;

  GameObject* kept = engine.CreateObject("kept");
  auto* label = kept->AddComponent<CountingLabel>();
  label->key = "hello";
  label->LoadKey();
  label->LoadKey();  // a second lookup does not register the object twice
  auto* second = kept->AddComponent<CountingLabel>();
  second->key = "hello";

  GameObject* gone = engine.CreateObject("gone");
  auto* goneLabel = gone->AddComponent<CountingLabel>();
  goneLabel->key = "hello";
  goneLabel->LoadKey();
  // Destroyed while registered, so the switch below has to pass over it; goneLabel dangles from
  // here on.
  engine.DestroyImmediate(gone);

  GameObject* plain = engine.CreateObject("plain");
  auto* direct = plain->AddComponent<CountingLabel>();
  direct->text = XLocalization::Get("hello");  // set by code, not registered

  XLocalization::language("Two");
  EXPECT_EQ(XLocalization::language(), "Two");
  // Two calls by hand plus one refresh; a double registration would give 4.
  EXPECT_EQ(label->loads, 3);
  EXPECT_EQ(label->text, "Two");
  // This label did not look anything up itself; it is refreshed because it sits on a registered
  // object.
  EXPECT_EQ(second->loads, 1);
  EXPECT_EQ(direct->loads, 0);
  EXPECT_EQ(direct->text, "One");
}

// Every key the code asks for, in both shipped tables.
const char* const kCodeKeys[] = {"视频加载失败。", "升级后", "辆",    "号柜台", "级后", "可全面升级", "制作一支需要",
                                 "秒",           "完成",   "金钱",  "金条",   "上次访问后经过了:", "级", "FilePath",
                                 "点击地毯更快地送上冰淇淋"};

// Leaves the given language loaded, so callers reset afterwards. The set ignores the order of
// lines in the file.
std::set<std::string> KeysOf(const std::string& language) {
  XLocalization::Reset();
  XLocalization::language(language);
  std::set<std::string> keys;
  for (const auto& [key, value] : XLocalization::Entries()) keys.insert(key);
  return keys;
}

TEST(ShippedLocalization, TablesCoverTheCodeAndDesignerKeys) {
  std::string error;
  auto kinds = IceCreamInfo::Load(error);
  ASSERT_TRUE(kinds) << error;
  auto achievements = AchievementInfo::Load(error);
  ASSERT_TRUE(achievements) << error;
  std::set<std::string> needed(std::begin(kCodeKeys), std::end(kCodeKeys));
  for (const auto& kind : kinds->item) needed.insert(kind.name);
  for (const auto& a : achievements->item) {
    needed.insert(a.Name);
    needed.insert(a.Description);
  }

  // Opened before both loads so that duplicate-key warnings from either table are seen.
  LogCapture log;
  std::set<std::string> chinese = KeysOf("Chinese");
  std::set<std::string> english = KeysOf("English");
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "[Localization] Localization not found: Localization/Chinese"));
  // With equal key sets, checking the needed keys against the Chinese table covers the English one
  // too.
  EXPECT_EQ(chinese, english);
  for (const auto& key : needed) {
    EXPECT_TRUE(chinese.count(key)) << key;
  }
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("Identical keys"), std::string::npos) << line.text;
  }
  XLocalization::Reset();
}

TEST(ShippedLocalization, EnglishTranslatesEveryChineseKey) {
  XLocalization::Reset();
  XLocalization::language("English");
  for (const auto& [key, value] : XLocalization::Entries()) {
    EXPECT_FALSE(value.empty()) << key;
    bool chineseLeft = false;
    // Lead bytes E4 to E9 span U+4000 to U+9FFF, and UTF-8 continuation bytes stop at BF, so they
    // cannot match. The unsigned type matters: as a signed char these bytes would be negative.
    for (unsigned char c : value) chineseLeft |= c >= 0xE4 && c <= 0xE9;  // lead bytes of CJK ideographs
    EXPECT_FALSE(chineseLeft) << key << " = " << value;
  }
  XLocalization::Reset();
}

TEST(ShippedLocalization, DescriptionsKeepTheThresholdMark) {
  std::string error;
  auto achievements = AchievementInfo::Load(error);
  ASSERT_TRUE(achievements) << error;
  for (const char* language : {"Chinese", "English"}) {
    XLocalization::Reset();
    XLocalization::language(language);
    for (const auto& a : achievements->item) {
      EXPECT_NE(a.Description.find('X'), std::string::npos) << a.Name;
      // A missing key would come back as itself and still contain the X; the coverage test above
      // is what catches that.
      EXPECT_NE(XLocalization::Get(a.Description).find('X'), std::string::npos) << language << " " << a.Name;
    }
  }
  XLocalization::Reset();
}

}  // namespace
}  // namespace pelvora

/*
 * Checks the two designer lists, ice cream kinds and achievements, both as shipped and when
 * broken. Load reads the shipped file and Parse takes JSON text with a file name to use in
 * messages; both return nothing on failure and put one message in the error string passed to them.
 * The shipped lists are compared with the names, order and limits the tests expect, while the
 * broken ones are built by Kinds and OneAchievement with one thing wrong each, so the full message
 * can be compared.
 */
#include <gtest/gtest.h>

#include "platform/Resources.h"

#include <set>

#include "TextTestSupport.h"
#include "core/AchievementInfo.h"
#include "core/IceCreamInfo.h"

namespace pelvora {
namespace {

TEST(IceCreamInfo, ShippedListHasTheSixKindsInOrder) {
  std::string error;
  auto info = IceCreamInfo::Load(error);
  ASSERT_TRUE(info) << error;
  const char* names[] = {"韭菜火炬冰淇淋", "金牌冰淇淋", "蜈蚣棒冰", "女巫特饮", "烤鱼冰淇淋", "蠕虫奶律"};
  // Must stop the test when the size is wrong, since the loop below indexes the list by kind.
  ASSERT_EQ(info->item.size(), 6u);
  for (int i = 0; i < kIceCreamKindCount; ++i) {
    const IceCream& kind = info->item[static_cast<size_t>(i)];
    EXPECT_EQ(static_cast<int>(kind.type), i);
    EXPECT_EQ(kind.name, names[i]);
    // Compares addresses: the lookup must return the entry in the list itself, not an equal copy.
    EXPECT_EQ(info->GetItemByKind(static_cast<IceCreamType>(i)), &kind);
    for (const std::string* picture : {&kind.Icon, &kind.CommodityIcon, &kind.CounterIcon, &kind.UISelectIcon}) {
      // The list names its pictures relative to the art folder, so the prefix is added before
      // looking them up.
      EXPECT_TRUE(Resources::PathOf("art/" + *picture)) << "kind " << i << " names a missing picture " << *picture;
    }
  }
  // The two enumerators are names for one value, so either may be used in code.
  EXPECT_EQ(IceCreamType::蠕虫奶律, IceCreamType::WormShake);
}

TEST(IceCreamInfo, GetItemByKindGivesTheFirstOrNothing) {
  IceCreamInfo info;
  // Two entries of the same kind, which differ in name so that the lookup shows which one it took.
  info.item = {{IceCreamType::金牌冰淇淋, "a", "", "", "", ""}, {IceCreamType::金牌冰淇淋, "b", "", "", "", ""}};
  EXPECT_EQ(info.GetItemByKind(IceCreamType::金牌冰淇淋)->name, "a");
  EXPECT_EQ(info.GetItemByKind(IceCreamType::女巫特饮), nullptr);
}

// Six valid entries with one of them replaced.
std::string Kinds(int replaced = -1, const std::string& entry = "") {
  // With the default of -1 no index matches and all six entries are valid. The replacement is
  // pasted in as raw JSON, so it need not be an object, as the "[]" case uses.
  std::string json = "{\"item\": [";
  for (int i = 0; i < 6; ++i) {
    if (i) json += ",";
    json += i == replaced ? entry
                          : "{\"type\": " + std::to_string(i) +
                                ", \"name\": \"n\", \"Icon\": \"i\", \"CommodityIcon\": \"c\", \"CounterIcon\": \"k\", "
                                "\"UISelectIcon\": \"u\"}";
  }
  return json + "]}";
}

TEST(IceCreamInfo, BrokenListsNameTheFileAndEntry) {
  // Entries are counted from 0 and each type must equal its position, so type 4 in entry 3 is
  // refused. A missing field, such as CounterIcon in entry 2, gets the same message as an empty
  // one.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"item\": [", "kinds.json: not valid JSON"},
      {"{\"items\": []}", "kinds.json: no \"item\" list"},
      {"{\"item\": []}", "kinds.json: \"item\" has 0 entries, 6 kinds are needed"},
      {Kinds(3, "{\"type\": 4, \"name\": \"n\", \"Icon\": \"i\", \"CommodityIcon\": \"c\", \"CounterIcon\": \"k\", "
                "\"UISelectIcon\": \"u\"}"),
       "kinds.json: entry 3: \"type\" must be 3"},
      {Kinds(2, "{\"type\": 2, \"name\": \"n\", \"Icon\": \"i\", \"CommodityIcon\": \"c\", \"UISelectIcon\": \"u\"}"),
       "kinds.json: entry 2: \"CounterIcon\" must be a non-empty text"},
      {Kinds(0, "[]"), "kinds.json: entry 0: not an object"},
  };
  for (const auto& [json, message] : cases) {
    std::string error;
    EXPECT_FALSE(IceCreamInfo::Parse(json, "kinds.json", error)) << message;
    EXPECT_EQ(error, message);
  }
  std::string error;
  // The unmodified list passes, which shows that the Kinds cases above fail because of their
  // replaced entry.
  EXPECT_TRUE(IceCreamInfo::Parse(Kinds(), "kinds.json", error)) << error;
}

TEST(AchievementInfo, ShippedListHasTheTenAchievements) {
  std::string error;
  auto info = AchievementInfo::Load(error);
  ASSERT_TRUE(info) << error;
  std::set<std::string> names;
  for (const auto& a : info->item) {
    names.insert(a.Name);
    // Num and reward are parallel lists: the reward at an index belongs to the threshold at that
    // index.
    EXPECT_EQ(a.Num.size(), a.reward.size()) << a.Name;
    // Stricter than Parse, whose message allows a reward of 0: a shipped achievement must pay at
    // least 1.
    for (float r : a.reward) EXPECT_GE(r, 1) << a.Name;
  }
  const std::set<std::string> expected{"百万富翁", "惬意小店", "雪糕专家", "超能经理", "升级柜台",
                                       "疯狂小猫", "优质服务", "开门迎客", "快速服务", "视频达人"};
  // Sets ignore order and repeats, so this checks which names are present; repeated names are
  // covered by the Parse cases below.
  EXPECT_EQ(names, expected);
  // The counters that start at 1 (counters, kinds) top out at 6; levels at the panel caps.
  for (const auto& a : info->item) {
    if (a.Name == "惬意小店" || a.Name == "雪糕专家") {
      // Thresholds must rise, so the last one is the highest.
      EXPECT_EQ(a.Num.back(), 6) << a.Name;
    }
    if (a.Name == "超能经理" || a.Name == "疯狂小猫") {
      EXPECT_EQ(a.Num.back(), 1200) << a.Name;
    }
  }
}

// The fields are pasted in unchanged, so the caller supplies the quotes and commas between them.
std::string OneAchievement(const std::string& fields) { return "{\"item\": [{" + fields + "}]}"; }

TEST(AchievementInfo, BrokenListsNameTheFileAndEntry) {
  // Ends with a comma so that Num and reward can follow directly.
  const std::string base = "\"Name\": \"A\", \"Icon\": \"i\", \"Description\": \"X\", ";
  // Thresholds are counted from 0 and must rise strictly from above 0: in [5, 5] threshold 1 is
  // not above the 5 before it, and in [0] threshold 0 is not above 0. Messages add the name in
  // brackets once it has been read, so the entry without a Name is known by its number alone.
  const std::pair<std::string, std::string> cases[] = {
      {"nope", "a.json: not valid JSON"},
      {OneAchievement("\"Icon\": \"i\", \"Description\": \"X\", \"Num\": [1], \"reward\": [1]"),
       "a.json: entry 0: \"Name\" must be a non-empty text"},
      {OneAchievement(base + "\"Num\": [1, 2], \"reward\": [1]"),
       "a.json: entry 0 (A): \"Num\" has 2 thresholds but \"reward\" has 1"},
      {OneAchievement(base + "\"Num\": [], \"reward\": []"),
       "a.json: entry 0 (A): \"Num\" must be a non-empty list of numbers"},
      {OneAchievement(base + "\"Num\": [5, 5], \"reward\": [1, 1]"),
       "a.json: entry 0 (A): threshold 1 must be above 0 and above the one before"},
      {OneAchievement(base + "\"Num\": [0], \"reward\": [1]"),
       "a.json: entry 0 (A): threshold 0 must be above 0 and above the one before"},
      {OneAchievement(base + "\"Num\": [1], \"reward\": [\"1\"]"),
       "a.json: entry 0 (A): \"reward\" holds a value that is not a number of 0 or more"},
      {"{\"item\": [{" + base + "\"Num\": [1], \"reward\": [1]}, {" + base + "\"Num\": [1], \"reward\": [1]}]}",
       "a.json: entry 1 (A): the name is used twice"},
  };
  for (const auto& [json, message] : cases) {
    std::string error;
    EXPECT_FALSE(AchievementInfo::Parse(json, "a.json", error)) << message;
    EXPECT_EQ(error, message);
  }
}

TEST(DesignerData, MissingFilesAreNamed) {
  // While this is in place, Load finds none of the shipped files.
  test::TempResources empty;
  std::string error;
  EXPECT_FALSE(IceCreamInfo::Load(error));
  EXPECT_EQ(error, "designer/IceCreams.json: missing file");
  EXPECT_FALSE(AchievementInfo::Load(error));
  // The same string still held the ice cream message, so a failing Load must replace the text and
  // not append to it.
  EXPECT_EQ(error, "designer/Achievements.json: missing file");
}

}  // namespace
}  // namespace pelvora

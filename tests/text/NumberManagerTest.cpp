/*
 * Pins down the game's balance numbers: the growth curve, the price formulas, the time text, the
 * choice of interface language and the loading of the balance tables. The static functions are
 * called directly, while the table-based ones go through NumberManager::Instance() once an Engine
 * exists. Language override, version label and resources root are read during that start, so tests
 * set them before creating the Engine. The broken-table cases change one shipped file in a
 * temporary copy and expect the start to report exactly that place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "TextTestSupport.h"
#include "core/NumberManager.h"
#include "core/XLocalization.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SystemInfo.h"

namespace pelvora {
namespace {

// One expected point of the curve: the price at a level and the increase from there to the next
// level.
struct CurveCase {
  int level;
  double price;
  double step;  // 0: not checked
};

// The step of a level leads to the next price, also across a band edge: 1440 + 3060 = 4500 from
// level 24 to 25, then 4500 + 180 = 4680 within the new band.
TEST(GrowthCurve, WorkedValuesForCoefficient60) {
  const CurveCase cases[] = {
      {1, 60, 60},       {2, 120, 60},      {10, 600, 60},         {24, 1440, 3060},
      {25, 4500, 180},   {26, 4680, 180},   {50, 27000, 0},        {100, 486000, 0},
      {150, 6561000, 0}, {749, 265413161983500, 0},
  };
  for (const auto& c : cases) {
    auto seller = NumberManager::ResultCoffee2(c.level, 60);
    // Levels outside the curve give an empty result, so this has to stop the test before the
    // dereferences below.
    ASSERT_TRUE(seller) << c.level;
    EXPECT_EQ(seller->lv, c.level);
    EXPECT_DOUBLE_EQ(seller->price, c.price) << c.level;
    if (c.step) {
      EXPECT_DOUBLE_EQ(seller->pAdd, c.step) << c.level;
    }
  }
}

// The valid range is 1 to kCurveMaxLevel inclusive. Zero, negative levels and the level just past
// the end give an empty result, and level 1 costs exactly the coefficient.
TEST(GrowthCurve, BandRuleContinuesPast749UpToTheLastLevel) {
  for (int c : {1, 60}) {
    EXPECT_FALSE(NumberManager::ResultCoffee2(0, c));
    EXPECT_FALSE(NumberManager::ResultCoffee2(-3, c));
    EXPECT_FALSE(NumberManager::ResultCoffee2(NumberManager::kCurveMaxLevel + 1, c));
    EXPECT_EQ(NumberManager::ResultCoffee2(1, c)->price, c);
  }
  auto at749 = *NumberManager::ResultCoffee2(749, 60);
  EXPECT_DOUBLE_EQ(NumberManager::ResultCoffee2(750, 60)->price, at749.price + at749.pAdd);
  // Band 19 (levels 800..849) steps by c x 729 x 5^13.
  EXPECT_DOUBLE_EQ(NumberManager::ResultCoffee2(801, 60)->pAdd, 60 * 729 * std::pow(5.0, 13));
  auto last = NumberManager::ResultCoffee2(NumberManager::kCurveMaxLevel, 60);
  ASSERT_TRUE(last);
  // Narrowing to float gives infinity beyond about 3.4e38, so this limits how far kCurveMaxLevel
  // can be raised.
  EXPECT_TRUE(std::isfinite(static_cast<float>(last->price)));
}

// Holds the lookup against the step-by-step walk. The range runs one level past each end so that
// the empty results are compared too. Prices are compared exactly, without the tolerance of
// EXPECT_DOUBLE_EQ, so a shortcut that merely rounds differently fails.
TEST(GrowthCurve, KeptCurveEqualsTheWalkAtEveryLevel) {
  for (int c : {1, 5, 60, 38880}) {
    for (int lv = 0; lv <= NumberManager::kCurveMaxLevel + 1; ++lv) {
      auto kept = NumberManager::ResultCoffee2(lv, c);
      auto walked = NumberManager::ResultCoffee2Walk(lv, c);
      ASSERT_EQ(kept.has_value(), walked.has_value()) << c << " " << lv;
      // Both results are empty here, as the assertion above has shown, so there is nothing to
      // dereference.
      if (!kept) continue;
      ASSERT_EQ(kept->lv, walked->lv);
      ASSERT_EQ(kept->price, walked->price) << c << " " << lv;
      ASSERT_EQ(kept->pAdd, walked->pAdd) << c << " " << lv;
    }
  }
}

// The price follows 200 x 10^(level / 30). Level 15 is half a step, hence 200 x sqrt(10), about
// 632.5, which shows that the growth is smooth and does not jump every thirty levels.
TEST(SecurityPrice, TenfoldEveryThirtyLevels) {
  const std::pair<float, float> cases[] = {{0, 200}, {30, 2000}, {60, 20000}, {90, 200000}};
  for (const auto& [level, price] : cases) EXPECT_FLOAT_EQ(NumberManager::costUpgradeSecurity(level), price) << level;
  EXPECT_FLOAT_EQ(NumberManager::costUpgradeSecurity(15), static_cast<float>(200 * std::sqrt(10.0)));
}

// Leading zero units are left out, but once a larger unit appears the smaller ones stay: 3600
// gives "1h:0m:0s", 60 gives "1m:0s". For 90061 the whole day of 86400 seconds is removed and 3661
// remains.
TEST(FormatDateTime, WholeSecondsAsHoursMinutesSeconds) {
  const std::pair<const char*, const char*> cases[] = {
      {"3661", "1h:1m:1s"}, {"3600", "1h:0m:0s"}, {"61", "1m:1s"},  {"60", "1m:0s"},
      {"59", "59s"},        {"5", "5s"},          {"0", "0s"},      {"90061", "1h:1m:1s"},  // whole days dropped
      {"86400", "0s"},      {"7200", "2h:0m:0s"}, {"300", "5m:0s"}, {"10800", "3h:0m:0s"},
  };
  for (const auto& [input, text] : cases) {
    LogCapture log;
    EXPECT_EQ(NumberManager::formatDateTime(input), text) << input;
    // Input and result are each logged at Error level, for valid input as well.
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Time:") + input));
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("转换Time:") + text));
  }
}

// Only a plain whole number is accepted, so a fraction or an exponent counts as malformed. The
// input is logged before it is parsed, while the line with the converted time is left out when
// parsing fails.
TEST(FormatDateTime, EmptyOrMalformedInputGivesNothing) {
  for (const char* input : {"", "abc", "12.5", "1e3"}) {
    LogCapture log;
    EXPECT_EQ(NumberManager::formatDateTime(input), "") << input;
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Time:") + input));
    EXPECT_EQ(log.Count(std::string("转换Time:")), 0);
  }
}

TEST(InterfaceLanguage, ChineseForChineseDevicesEnglishForTheRest) {
  const std::pair<const char*, const char*> cases[] = {
      {"ChineseSimplified", "Chinese"}, {"ChineseTraditional", "Chinese"}, {"Chinese", "Chinese"},
      {"English", "English"},           {"Japanese", "English"},           {"Korean", "English"},
      {"Unknown", "English"},
  };
  for (const auto& [system, language] : cases) {
    EXPECT_EQ(NumberManager::InterfaceLanguage(system), language) << system;
  }
}

// Fixes the device language to English so that results do not depend on the locale of the machine.
// The override, the localization table and the version label are static state and would leak into
// later tests, hence the clean-up.
class BalanceStart : public ::testing::Test {
 protected:
  void SetUp() override {
    XLocalization::Reset();
    SystemInfo::SetLanguageOverride("en");
  }
  void TearDown() override {
    SystemInfo::SetLanguageOverride("");
    XLocalization::Reset();
    NumberManager::sdkVersionLabel.clear();
  }
};

// The device code is resolved in two steps: "zh_TW" becomes the system name ChineseTraditional,
// kept in Lan, and that name selects the Chinese table.
TEST_F(BalanceStart, PicksTheInterfaceLanguageAndLogsTheStart) {
  const std::pair<const char*, const char*> cases[] = {
      {"zh", "Chinese"}, {"zh_TW", "Chinese"}, {"en", "English"}, {"ja", "English"}, {"ko", "English"}};
  NumberManager::sdkVersionLabel = "v1.2";
  for (const auto& [device, language] : cases) {
    SystemInfo::SetLanguageOverride(device);
    LogCapture log;
    // A new Engine in each round makes the manager start again with the current override. The log
    // capture has to be open already, since the checked lines are written during the start.
    Engine engine;
    NumberManager* numbers = NumberManager::Instance();
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->Lan, SystemInfo::LanguageName());
    EXPECT_EQ(XLocalization::language(), language) << device;
    EXPECT_TRUE(XLocalization::localizationLoaded);
    EXPECT_TRUE(log.Contains(LogLevel::Info, std::string("本地语言") + language));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "读表:v1.2"));
    EXPECT_EQ(numbers->ExecutionOrder(), -200);
  }
}

TEST_F(BalanceStart, ShippedTablesLoad) {
  LogCapture log;
  Engine engine;
  NumberManager* numbers = NumberManager::Instance();
  ASSERT_TRUE(numbers->loaded()) << numbers->loadError();
  EXPECT_TRUE(numbers->loadError().empty());
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  EXPECT_EQ(numbers->_fileName, "TestTable");
  ASSERT_TRUE(numbers->_table);
  EXPECT_EQ(numbers->_table->Name(), "TestTable");
  EXPECT_TRUE(numbers->_table->GetDataObject("OfflineReward"));  // the numbers are read last
  EXPECT_EQ(numbers->TreasuryUpgrade.size(), 2u);
  EXPECT_EQ(numbers->FlyingCatUpgrade.size(), 2u);
  EXPECT_EQ(numbers->WorkenchData.size(), 6u);
  ASSERT_EQ(numbers->CommodityData.size(), 6u);
  const auto& upgradeTime = numbers->costUpgradeCommodity(0).UpgradeTime;
  for (const auto& [kind, info] : numbers->CommodityData) {
    EXPECT_EQ(info.UpgradeTime, upgradeTime) << kind;  // one list for every kind
    // Within one kind the time is the same at every level.
    for (float t : info.time) EXPECT_EQ(t, info.time[0]) << kind;
  }
}

// NaN fails both tests, but infinity is above zero, so an overflow is caught only by the
// finiteness check.
bool Positive(double v) { return std::isfinite(v) && v > 0; }

// Every level a panel can reach, plus the look-ahead of the +50 tab and the ten-level hints.
TEST_F(BalanceStart, EveryFormulaIsFiniteAndPositiveWhereverAPanelCanGo) {
  Engine engine;
  NumberManager* n = NumberManager::Instance();
  ASSERT_TRUE(n->loaded()) << n->loadError();
  const NumberInfo& d = n->NumberData;
  EXPECT_GT(d.offlineReward, 0);
  EXPECT_GT(d.ShopValue, 0);

  const int chainTop = 1199 + 50;  // tab +50 from the last level below the 1200 cap
  // Past the end of the curve the formulas return 0, so the look-ahead to level 1249 has to fit
  // inside it.
  ASSERT_LE(chainTop, NumberManager::kCurveMaxLevel);
  for (int lv = 1; lv <= chainTop; ++lv) {
    for (int id : {0, 1}) {
      ASSERT_TRUE(Positive(n->costUpgradeTreasury(lv, id))) << lv << " " << id;
      ASSERT_TRUE(Positive(n->costUpgradeFlying(lv, id))) << lv << " " << id;
    }
    // The manager's and the courier's trip and pause times.
    ASSERT_GT(3 - 0.01 * (lv / d.bossMoveTime), 0);
    // The pause shrinks by 0.01 for every bossLoadingMoney levels and reaches zero at a quotient
    // of 200. At level 1249 a divisor of 6 gives about 208 and fails, while 7 gives about 178 and
    // passes. The trip times start from 3, so their limit is a quotient of 300.
    ASSERT_GT(2 - 0.01 * (lv / d.bossLoadingMoney), 0);
    ASSERT_GT(3 - 0.01 * (lv / d.flyMoveTime), 0);
    ASSERT_GT(2 - 0.01 * (lv / d.flyLoadingmoney), 0);
  }
  // Security levels start at 0, unlike the curve, which has no level 0.
  for (int lv = 0; lv <= 1000 + 50; ++lv) ASSERT_TRUE(Positive(n->costUpgradeSecurity(static_cast<float>(lv)))) << lv;
  for (const auto& [id, counter] : n->WorkenchData) {
    EXPECT_GE(counter.unclock, 0) << id;
    // Checked after truncation to int: a coefficient of 0.9 would count as 0 and fail.
    EXPECT_GE(static_cast<int>(counter.Coefficient), 1) << id;
    const CommodityInfo& best = n->costUpgradeCommodity(5);
    for (int lv = 1; lv <= static_cast<int>(counter.UpperLimit) + 50; ++lv) {
      ASSERT_TRUE(Positive(n->costWorkbenchCoin(id, lv))) << id << " " << lv;
      // Multiplying by the last profit of the last kind checks that the product stays finite, not
      // just the counter's own factor.
      ASSERT_TRUE(Positive(n->costWorkbenchProfit(lv, id) * std::trunc(best.profit[5]))) << id << " " << lv;
    }
  }
  for (int kind = 0; kind < 6; ++kind) {
    const CommodityInfo& info = n->costUpgradeCommodity(kind);
    for (int lv = 0; lv < 6; ++lv) {
      EXPECT_TRUE(Positive(info.coin[lv])) << kind << " " << lv;
      // A profit below 1 truncates to 0 and would wipe out a product like the one above.
      EXPECT_GE(std::trunc(info.profit[lv]), 1) << kind << " " << lv;
      EXPECT_TRUE(Positive(info.time[lv])) << kind << " " << lv;
      // The entry for level 0 may be zero; a positive upgrade time is required from level 1 on.
      if (lv > 0) {
        EXPECT_TRUE(Positive(info.UpgradeTime[lv])) << kind << " " << lv;
      }
    }
  }
  // Shop levels come ever slower; even a year at the highest income stays far below 400.
  for (int lv = 1; lv <= 400; ++lv) ASSERT_TRUE(Positive(n->costShopExp(lv))) << lv;
}

// Covers ids without an entry and levels off either end of the curve. Argument order differs
// between the two counter formulas: costWorkbenchCoin takes the id first, costWorkbenchProfit the
// level first, so 6 and -1 are the ids here.
TEST_F(BalanceStart, FormulasWithoutAnEntryGiveZeroAndAnError) {
  Engine engine;
  NumberManager* n = NumberManager::Instance();
  // Opened after the start so that the count below holds just the six calls, one error each.
  LogCapture log;
  EXPECT_EQ(n->costUpgradeTreasury(5, 7), 0);
  EXPECT_EQ(n->costWorkbenchCoin(6, 1), 0);
  EXPECT_EQ(n->costWorkbenchProfit(1, -1), 0);
  EXPECT_EQ(n->costUpgradeCommodity(9).coin[0], 0);
  EXPECT_EQ(n->costUpgradeFlying(0, 1), 0);
  EXPECT_EQ(n->costWorkbenchProfit(NumberManager::kCurveMaxLevel + 1, 0), 0);
  EXPECT_EQ(log.Lines().size(), 6u);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Error) << line.text;
}

// One edit to a shipped table and the full load error it must cause. A null pattern removes the
// file instead of editing it.
struct BrokenCase {
  const char* name;
  const char* file;     // under data/
  const char* pattern;  // replaced in the shipped file (ECMAScript regex)
  const char* with;
  const char* error;
};

// Takes the language set-up and clean-up from BalanceStart and adds the table edit as its
// parameter.
class BrokenTable : public BalanceStart, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenTable, StopsTheStartNamingFileRowAndColumn) {
  const BrokenCase& c = GetParam();
  // Redirects the resources root, so it has to exist before the Engine; the copies below come from
  // the root that was active until now.
  test::TempResources resources;
  resources.CopyShipped("data");
  // The start also loads a language table, which has to be found under the new root.
  resources.CopyShipped("Localization");
  std::string path = std::string("data/") + c.file;
  if (c.pattern) {
    std::string text = resources.Read(path);
    std::string edited = std::regex_replace(text, std::regex(c.pattern), c.with);
    // If a shipped table changes so that the pattern no longer matches, this reports it here and
    // not as a puzzling successful load.
    ASSERT_NE(edited, text) << "the pattern matches nothing";
    resources.Write(path, edited);
  } else {
    resources.Remove(path);
  }

  LogCapture log;
  Engine engine;
  NumberManager* n = NumberManager::Instance();
  EXPECT_FALSE(n->loaded());
  EXPECT_EQ(n->loadError(), c.error);
  EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
}

// The patterns work on raw CSV text. "$1" puts the captured leading cells back, so only the cell
// after them changes: in EmptyCell the row name and three values are kept and the fifth cell is
// emptied. "[^]" matches line breaks too, so HeaderOnly drops everything from the end of the
// header on. MissingColumn renames a header cell, and the error then names the first row that
// needs that column. The lambda turns each case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTable,
    ::testing::Values(
        BrokenCase{"MissingRow", "WorkbenchData.csv", "Workbench3Coin[^\n]*\n", "",
                   "Balance table data/WorkbenchData: row Workbench3Coin, column Powx: missing row"},
        BrokenCase{"EmptyCell", "WorkbenchData.csv", "(Workbench3Coin,[^,]*,[^,]*,[^,]*,)[^,]*", "$1",
                   "Balance table data/WorkbenchData: row Workbench3Coin, column Unclock: missing value"},
        BrokenCase{"MissingColumn", "NumberData.csv", ",Coefficient\n", ",Coef\n",
                   "Balance table data/NumberData: row ShopExp, column Coefficient: missing value"},
        BrokenCase{"NotANumber", "CommodityData.csv", "(Commodity2Profit,[^,]*,[^,]*,[^,]*,)[^,]*", "$1abc",
                   "Balance table data/CommodityData: row Commodity2Profit, column Level3: not a number \"abc\""},
        // A decimal comma splits the cell, so the row is wider than the header and is not read.
        BrokenCase{"DecimalComma", "TreasuryData.csv", "NeedCoin,2,", "NeedCoin,1,5,",
                   "Balance table data/TreasuryData: row NeedCoin, column Powx: missing row"},
        BrokenCase{"ZeroDivisor", "NumberData.csv", "bossMoveTime,[0-9]+", "bossMoveTime,0",
                   "Balance table data/NumberData: row bossMoveTime, column Value: must be above 0"},
        BrokenCase{"FractionalDivisor", "NumberData.csv", "FlyCatMoveTime,[0-9]+", "FlyCatMoveTime,2.5",
                   "Balance table data/NumberData: row FlyCatMoveTime, column Value: not a whole number \"2.5\""},
        BrokenCase{"HeaderOnly", "FlayingCatData.csv", "\n[^]*", "",
                   "Balance table data/FlayingCatData: not a table (a header and at least one row are needed)"},
        BrokenCase{"MissingFile", "TreasuryData.csv", nullptr, nullptr,
                   "Balance table data/TreasuryData: missing file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelvora

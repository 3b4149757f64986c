/*
 * Turns the shipped balance tables into prices, capacities and profits per level. Awake picks the
 * interface language, then reads the tables in a fixed order: LoadRes fetches the text, OpenTable
 * parses it into _table, and a CellReader checks the cells before they land in the maps. The first
 * bad cell stops the reading, and its place ends up in loadError_. The cost queries use either an
 * exponential curve or the stepped one, which is built once per coefficient. A query for an id
 * without a record logs an error and gives 0 or a default record, so Awake has to run before them.
 */
#include "core/NumberManager.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "core/ServicesVersion.h"
#include "core/TableSource.h"
#include "core/XLocalization.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SystemInfo.h"

namespace pelvora {
namespace {

constexpr int kCapacityCoefficient = 60;
constexpr int kKindCount = 6;
constexpr int kCounterCount = 6;
// Levels per kind, numbered from 0 in the column names. It also sizes the upgrade-time array that
// is assigned to CommodityInfo, so the two must change together.
constexpr int kLevelCount = 6;

// Gives the name shown in error messages: "/TreasuryData.csv" becomes "data/TreasuryData". LoadRes
// keeps the extension.
std::string ResourceName(const std::string& fileName) { return "data" + fileName.substr(0, fileName.find('.')); }

// Reads cells of one table as numbers. The shipped tables are read the same on every device:
// "." is the decimal point and there is no grouping.
class CellReader {
 public:
  // Keeps a reference, not a copy. A reader made from *_table must not be used after the next
  // OpenTable, which replaces that table.
  explicit CellReader(const CSVTable& table) : table_(table) {}

  // Writes out only on success, so a failed cell leaves the caller's value alone. Pass positive
  // for values that later serve as divisors.
  bool Float(const std::string& row, const std::string& column, float& out, bool positive = false) {
    std::string text;
    if (!Text(row, column, text)) return false;
    // from_chars does not accept a leading plus, so it is skipped here. Reading text[0] is fine
    // because Text has already refused empty cells.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    float value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // The end check refuses trailing characters, so "12x" fails instead of reading as 12. isfinite
    // is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || end != last || !std::isfinite(value)) return Problem(row, column, "not a number \"" + text + "\"");
    if (positive && !(value > 0)) return Problem(row, column, "must be above 0");
    out = value;
    return true;
  }

  // Works like Float but for 32-bit whole numbers: "2.5" fails because parsing stops at the point,
  // and a value beyond the int32 range fails through ec.
  bool Int(const std::string& row, const std::string& column, int& out, bool positive = false) {
    std::string text;
    if (!Text(row, column, text)) return false;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    int32_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return Problem(row, column, "not a whole number \"" + text + "\"");
    if (positive && value <= 0) return Problem(row, column, "must be above 0");
    out = value;
    return true;
  }

  const std::string& problem() const { return problem_; }

 private:
  // An empty cell counts as missing, so no balance value silently falls back to 0.
  bool Text(const std::string& row, const std::string& column, std::string& out) {
    // The table's own lookups log their errors; the problem names the place for the start-up.
    const CSVDataObject* data = table_.GetDataObject(row);
    if (!data) return Problem(row, column, "missing row");
    out = data->GetValue(column);
    if (out.empty()) return Problem(row, column, "missing value");
    return true;
  }

  // Returns false every time, so a check can record its message and fail in one return statement.
  bool Problem(const std::string& row, const std::string& column, const std::string& what) {
    problem_ = "row " + row + ", column " + column + ": " + what;
    return false;
  }

  const CSVTable& table_;
  std::string problem_;
};

// Band of a level: 25 levels wide up to 149, then 50.
int Band(int lv) { return lv <= 149 ? lv / 25 : 6 + (lv - 150) / 50; }

// The step triples with each band up to band 6, then grows fivefold. With c = 60, band 0 gives 60,
// band 1 gives 180, band 6 gives 43740 and band 7 gives 218700. Both branches agree at band 6, as
// 3 to the 6th is 729.
double BandStep(int g, double c) { return g <= 6 ? c * std::pow(3.0, g) : c * 729.0 * std::pow(5.0, g - 6); }

// The curve's levels 1..kCurveMaxLevel, by the same operations in the same order as the walk.
std::vector<CoffeeSeller> BuildCurve(int coefficient) {
  std::vector<CoffeeSeller> curve;
  curve.reserve(NumberManager::kCurveMaxLevel);
  double c = coefficient;
  double price = c;
  for (int lv = 1; lv <= NumberManager::kCurveMaxLevel; ++lv) {
    int g = Band(lv);
    double step = BandStep(g, c);
    // The last level of a band takes a jump instead of its plain step, so the next price is three
    // times the sum of price and step. With c = 60, level 24 costs 1440 with a plain step of 60;
    // the jump is 2 x 1440 + 3 x 60 = 3060, and level 25 costs 4500.
    if (Band(lv + 1) != g) step = 2 * price + 3 * step;
    // The entry is stored before price advances: it holds the price at lv and the step that leads
    // to lv + 1.
    curve.push_back({lv, step, price});
    price = price + step;
  }
  return curve;
}

// One kept curve per coefficient; filled on first use, main thread only.
const std::vector<CoffeeSeller>& CurveFor(int coefficient) {
  // Map nodes stay in place when others are added, so a returned reference stays valid while
  // curves for further coefficients are built.
  static std::map<int, std::vector<CoffeeSeller>> cache;
  auto it = cache.find(coefficient);
  if (it == cache.end()) it = cache.emplace(coefficient, BuildCurve(coefficient)).first;
  return it->second;
}

// The manager's or a courier's capacity; 0 with an error line outside the curve.
float Capacity(int lv, const char* who) {
  // For example, level 1 gives 60 and level 25 gives 4500.
  auto seller = NumberManager::ResultCoffee2(lv, kCapacityCoefficient);
  if (!seller) {
    Log::Error(std::string("NumberManager: no ") + who + " capacity at level " + std::to_string(lv));
    return 0;
  }
  return static_cast<float>(seller->price);
}

// The balance record of an id; null with an error line when the tables have none.
template <class Map>
const typename Map::mapped_type* Entry(const Map& map, int id, const char* what) {
  auto it = map.find(id);
  if (it != map.end()) return &it->second;
  Log::Error(std::string("NumberManager: no ") + what + " entry " + std::to_string(id));
  return nullptr;
}

}  // namespace

void NumberManager::Awake() {
  Lan = SystemInfo::LanguageName();
  std::string language = InterfaceLanguage(Lan);
  Log::Info("本地语言" + language);
  XLocalization::language(language);
  Log::Info("读表:" + ServicesVersion::Label(sdkVersionLabel));
  // The language is already set at this point, so it holds even when a table fails to load.
  loaded_ = ReadTables();
  if (!loaded_) Log::Error(loadError_);
}

std::string NumberManager::InterfaceLanguage(const std::string& systemLanguage) {
  bool chinese = systemLanguage == "ChineseSimplified" || systemLanguage == "ChineseTraditional" ||
                 systemLanguage == "Chinese";
  return chinese ? "Chinese" : "English";
}

std::optional<std::string> NumberManager::LoadRes(std::string fileName) {
  return TableSource::Load("data" + fileName);
}

// Stores the message and returns false so that readers can return it directly. A later call would
// overwrite the text, but reading stops at the first failure.
bool NumberManager::Fail(const std::string& fileName, const std::string& what) {
  loadError_ = "Balance table " + ResourceName(fileName) + ": " + what;
  return false;
}

bool NumberManager::OpenTable(const std::string& fileName) {
  auto text = LoadRes(fileName);
  if (!text) return Fail(fileName, "missing file");
  auto table = CSVTable::CreateTable(_fileName, *text);
  if (!table) return Fail(fileName, "not a table (a header and at least one row are needed)");
  _table = std::move(*table);
  return true;
}

bool NumberManager::ReadTables() {
  // The && chain stops at the first failing table. Tables read before it keep their values, so
  // loaded() is what tells whether the set is complete.
  return ReadTreasury() && ReadCommodity() && ReadWorkbench() && ReadFlyingCat() && ReadNumbers();
}

bool NumberManager::ReadUpgradeRows(const std::string& fileName, std::map<int, UpgradeInfo>& into) {
  if (!OpenTable(fileName)) return false;
  CellReader cells(*_table);
  const char* rows[] = {"NeedCoin", "Capacity"};
  for (int id = 0; id < 2; ++id) {
    UpgradeInfo info;
    // Power must be above 0 because PowCurve divides the level by it.
    if (!cells.Float(rows[id], "Powx", info.bottom) || !cells.Float(rows[id], "Powy", info.Power, true) ||
        !cells.Float(rows[id], "Coefficient", info.Coefficient)) {
      return Fail(fileName, cells.problem());
    }
    into[id] = info;
  }
  return true;
}

bool NumberManager::ReadTreasury() { return ReadUpgradeRows("/TreasuryData.csv", TreasuryUpgrade); }

bool NumberManager::ReadFlyingCat() { return ReadUpgradeRows("/FlayingCatData.csv", FlyingCatUpgrade); }

bool NumberManager::ReadCommodity() {
  const std::string file = "/CommodityData.csv";
  if (!OpenTable(file)) return false;
  CellReader cells(*_table);
  std::array<float, kLevelCount> upgradeTime{};
  for (int k = 0; k < kLevelCount; ++k) {
    // The upgrade times sit in one row shared by all kinds, so they are read once here and copied
    // into each record below.
    if (!cells.Float("CommodityUpgradeTime", "Level" + std::to_string(k), upgradeTime[k])) {
      return Fail(file, cells.problem());
    }
  }
  for (int n = 1; n <= kKindCount; ++n) {
    CommodityInfo info;
    std::string coinRow = "Commodity" + std::to_string(n) + "Coin";
    std::string profitRow = "Commodity" + std::to_string(n) + "Profit";
    float madeTime = 0;
    if (!cells.Float(coinRow, "MadeTime", madeTime, true)) return Fail(file, cells.problem());
    for (int k = 0; k < kLevelCount; ++k) {
      std::string column = "Level" + std::to_string(k);
      if (!cells.Float(coinRow, column, info.coin[k]) || !cells.Float(profitRow, column, info.profit[k])) {
        return Fail(file, cells.problem());
      }
      // The table has one making time per kind, and it is repeated for each level.
      info.time[k] = madeTime;
    }
    info.UpgradeTime = upgradeTime;
    // Rows are numbered from 1 but ids from 0: row "Commodity1Coin" fills id 0. The record is
    // stored only once all its cells have been read.
    CommodityData[n - 1] = info;
  }
  return true;
}

bool NumberManager::ReadWorkbench() {
  const std::string file = "/WorkbenchData.csv";
  if (!OpenTable(file)) return false;
  CellReader cells(*_table);
  for (int n = 1; n <= kCounterCount; ++n) {
    std::string row = "Workbench" + std::to_string(n) + "Coin";
    WorkbenchInfo info;
    if (!cells.Float(row, "Powx", info.coin.bottom) || !cells.Float(row, "Powy", info.coin.Power, true) ||
        !cells.Float(row, "Coefficient", info.coin.Coefficient) || !cells.Float(row, "Unclock", info.unclock) ||
        !cells.Float(row, "ProfitCoefficient", info.Coefficient) ||
        !cells.Float(row, "UpperLimit", info.UpperLimit, true)) {
      return Fail(file, cells.problem());
    }
    WorkenchData[n - 1] = info;
  }
  return true;
}

bool NumberManager::ReadNumbers() {
  const std::string file = "/NumberData.csv";
  if (!OpenTable(file)) return false;
  CellReader cells(*_table);
  NumberInfo info;
  // The divisors are level steps: zero would divide by zero on the floor.
  if (!cells.Int("bossMoveTime", "Value", info.bossMoveTime, true) ||
      !cells.Int("bossLoadingMoney", "Value", info.bossLoadingMoney, true) ||
      !cells.Int("FlyCatMoveTime", "Value", info.flyMoveTime, true) ||
      !cells.Int("FlyCatLoadingMoney", "Value", info.flyLoadingmoney, true) ||
      !cells.Float("ShopExp", "Value", info.ShopValue) || !cells.Float("ShopExp", "Powx", info.ShopExp.bottom) ||
      !cells.Float("ShopExp", "Powy", info.ShopExp.Power, true) ||
      !cells.Float("ShopExp", "Coefficient", info.ShopExp.Coefficient) ||
      !cells.Float("OfflineReward", "Value", info.offlineReward, true)) {
    return Fail(file, cells.problem());
  }
  // NumberData is replaced in one go after all cells pass, so a bad cell leaves the previous
  // values intact.
  NumberData = info;
  return true;
}

float NumberManager::PowCurve(const UpgradeInfo& info, int lv) {
  // With Coefficient 100, bottom 10 and Power 30, level 60 gives exponent 2 and a result of 10000.
  // Computing the exponent in double could shift prices slightly.
  float exponent = static_cast<float>(lv) / info.Power;
  double value = static_cast<double>(info.Coefficient) * std::pow(static_cast<double>(info.bottom), static_cast<double>(exponent));
  return static_cast<float>(value);
}

float NumberManager::costUpgradeTreasury(int lv, int id) const {
  // Id 1 goes to the stepped curve and never reads the "Capacity" row stored under that id.
  if (id == 1) return Capacity(lv, "manager");
  const UpgradeInfo* info = Entry(TreasuryUpgrade, id, "treasury");
  return info ? PowCurve(*info, lv) : 0;
}

float NumberManager::costUpgradeFlying(int lv, int id) const {
  if (id == 1) return Capacity(lv, "courier");
  const UpgradeInfo* info = Entry(FlyingCatUpgrade, id, "courier");
  return info ? PowCurve(*info, lv) : 0;
}

float NumberManager::costUpgradeSecurity(float lv) {
  // The price grows tenfold every 30 levels: 200 at level 0, 2000 at 30, 20000 at 60.
  float exponent = lv / 30.0f;
  return static_cast<float>(200.0 * std::pow(10.0, static_cast<double>(exponent)));
}

const CommodityInfo& NumberManager::costUpgradeCommodity(int id) const {
  // Static because the function returns a reference, which must outlive the call when the id has
  // no record.
  static const CommodityInfo kNone{};
  const CommodityInfo* info = Entry(CommodityData, id, "ice-cream kind");
  return info ? *info : kNone;
}

float NumberManager::costWorkbenchCoin(int id, int lv) const {
  const WorkbenchInfo* info = Entry(WorkenchData, id, "counter");
  return info ? PowCurve(info->coin, lv) : 0;
}

float NumberManager::costWorkbenchCoinAhead(int id, int lv, int count) const {
  float sum = 0;
  // Adds levels lv + 1 to lv + count, so lv 10 with count 3 sums levels 11, 12 and 13; a count of
  // 0 or less gives 0. The limit is compared before lv + i is formed, since signed overflow is
  // undefined.
  for (int i = 1; i <= count && lv <= std::numeric_limits<int>::max() - i; ++i) sum += costWorkbenchCoin(id, lv + i);
  return sum;
}

float NumberManager::costWorkbenchProfit(int lv, int id) const {
  const WorkbenchInfo* info = Entry(WorkenchData, id, "counter");
  if (!info) return 0;
  // The curve takes a whole coefficient, so any fraction in the table's value is dropped here.
  auto seller = ResultCoffee2(lv, static_cast<int>(info->Coefficient));
  if (!seller) {
    Log::Error("NumberManager: no profit for counter " + std::to_string(id) + " at level " + std::to_string(lv));
    return 0;
  }
  return static_cast<float>(seller->price);
}

float NumberManager::costShopExp(int lv) const { return PowCurve(NumberData.ShopExp, lv); }

std::optional<CoffeeSeller> NumberManager::ResultCoffee2(int level, int Coefficient) {
  if (level < 1 || level > kCurveMaxLevel) return std::nullopt;
  // Level 1 sits at index 0. The range check above must come first, as operator[] does not check
  // bounds.
  return CurveFor(Coefficient)[static_cast<size_t>(level - 1)];
}

std::optional<CoffeeSeller> NumberManager::ResultCoffee2Walk(int level, int Coefficient) {
  double c = Coefficient;
  double price = c;
  // Arithmetic and order must stay the same as in BuildCurve, or rounding could make the two
  // results differ. A level outside the range matches no step and ends in nullopt.
  for (int lv = 1; lv <= kCurveMaxLevel; ++lv) {
    int g = Band(lv);
    double step = BandStep(g, c);
    if (Band(lv + 1) != g) step = 2 * price + 3 * step;
    if (lv == level) return CoffeeSeller{level, step, price};
    price = price + step;
  }
  return std::nullopt;
}

std::string NumberManager::formatDateTime(const std::string& secondTime) {
  Log::Error("Time:" + secondTime);
  if (secondTime.empty()) return {};
  size_t b = secondTime.find_first_not_of(" \t");
  size_t e = secondTime.find_last_not_of(" \t");
  // Blank text gives an empty result; past this check both b and e are valid positions.
  if (b == std::string::npos) return {};
  const char* first = secondTime.data() + b;
  const char* last = secondTime.data() + e + 1;
  if (*first == '+') ++first;
  int64_t t = 0;
  auto [end, ec] = std::from_chars(first, last, t);
  if (ec != std::errc() || end != last) {
    Log::Error("formatDateTime: not a whole number of seconds");
    return {};
  }
  int64_t r = t % 86400;
  int64_t h = r / 3600;
  int64_t m = (t % 3600) / 60;
  int64_t s = t % 60;
  std::string text;
  // Once hours are shown, minutes are shown even when 0: 3605 gives "1h:0m:5s", while 65 gives
  // "1m:5s" and 5 gives "5s".
  if (r >= 3600) {
    text = std::to_string(h) + "h:" + std::to_string(m) + "m:";
  } else if (t % 3600 >= 60) {
    text = std::to_string(m) + "m:";
  }
  text += std::to_string(s) + "s";
  Log::Error("转换Time:" + text);
  return text;
}

}  // namespace pelvora

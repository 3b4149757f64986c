#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/CSVTable.h"
#include "core/CoffeeSeller.h"
#include "core/CommodityInfo.h"
#include "core/NumberInfo.h"
#include "core/Singleton.h"
#include "core/UpgradeInfo.h"
#include "core/WorkbenchInfo.h"

namespace pelvora {

// The balance manager: picks the interface language, reads the five balance tables when it is
// created (before anything's Start) and turns levels into prices, capacities, profits and
// experience requirements. Tables are read once; a resource update applies at the next start.
// A missing or broken table leaves loaded() false with a message naming file, row and column.
class NumberManager : public Singleton<NumberManager> {
 public:
  // The growth curve's band rule continues past the 749 levels it was drawn for, so that the
  // treasury and courier (up to 1200, plus the ten-level price look-ahead) always have a value.
  static constexpr int kCurveMaxLevel = 1250;
  // The SDK facade's version label, for the start-up log line; the facade sets it.
  static inline std::string sdkVersionLabel;

  std::string _fileName = "TestTable";
  std::optional<CSVTable> _table;  // the table read last
  std::map<int, UpgradeInfo> TreasuryUpgrade;   // 0: price curve, 1: capacity row (unused)
  std::map<int, UpgradeInfo> FlyingCatUpgrade;  // likewise for the courier
  std::map<int, CommodityInfo> CommodityData;   // by kind 0..5
  std::map<int, WorkbenchInfo> WorkenchData;    // by counter 0..5
  NumberInfo NumberData;
  std::string Lan;  // the device's language name

  int ExecutionOrder() const override { return -200; }
  void Awake() override;

  bool loaded() const { return loaded_; }
  const std::string& loadError() const { return loadError_; }

  // id 1: the manager's capacity at treasury level lv; otherwise the curve of row id (0: price).
  float costUpgradeTreasury(int lv, int id) const;
  // id 1: a courier's capacity at courier level lv; otherwise the curve of row id (0: price).
  float costUpgradeFlying(int lv, int id) const;
  static float costUpgradeSecurity(float lv);
  const CommodityInfo& costUpgradeCommodity(int id) const;
  float costWorkbenchCoin(int id, int lv) const;
  // The prices of the `count` levels after lv, summed (the upgrade hints' look-ahead); levels
  // past the integer limit are not priced.
  float costWorkbenchCoinAhead(int id, int lv, int count) const;
  // Base profit per order of counter id at level lv (level first).
  float costWorkbenchProfit(int lv, int id) const;
  float costShopExp(int lv) const;

  // The stepped growth curve at `level`; nothing outside 1..kCurveMaxLevel. Each coefficient's
  // curve is computed once and kept (main thread only).
  static std::optional<CoffeeSeller> ResultCoffee2(int level, int Coefficient);
  // The same value by walking the curve from level 1 on every call: the reference for the kept
  // curves, used by tests and the benchmark.
  static std::optional<CoffeeSeller> ResultCoffee2Walk(int level, int Coefficient);

  // A duration in whole seconds, as decimal text, written as 1h:1m:1s / 1m:1s / 5s.
  static std::string formatDateTime(const std::string& secondTime);

  // The text of a shipped balance file: "/TreasuryData.csv" reads the resource data/TreasuryData.
  static std::optional<std::string> LoadRes(std::string fileName);
  // Coefficient x bottom ^ (lv / Power): the exponent in single precision, the rest in double.
  static float PowCurve(const UpgradeInfo& info, int lv);
  // "Chinese" for the Chinese system languages, "English" for every other.
  static std::string InterfaceLanguage(const std::string& systemLanguage);

 private:
  bool ReadTables();
  bool ReadTreasury();
  bool ReadCommodity();
  bool ReadWorkbench();
  bool ReadFlyingCat();
  bool ReadNumbers();
  bool ReadUpgradeRows(const std::string& fileName, std::map<int, UpgradeInfo>& into);
  // Reads a file into _table; false (with the error set) when it is missing or not a table.
  bool OpenTable(const std::string& fileName);
  bool Fail(const std::string& fileName, const std::string& what);

  bool loaded_ = false;
  std::string loadError_;
};

}  // namespace pelvora

#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/EventInfo.h"
#include "core/EventName.h"
#include "core/PanelLoader.h"
#include "platform/Ref.h"
#include "screens/UpgradeItem.h"

namespace pelvora {

class Button;
class GameObject;
class Image;
class Text;
class UiParts;

// What the four level upgrade panels share: the buy-amount tabs (+1, +10, +50 and as many as
// the coins pay for), the summed price, the affordability looks and the purchase. A member says
// which level it raises, its cap, its prices and its value rows.
class UpgradePanel : public PanelLoader {
 public:
  // Scene configuration.
  Ref<Text> txt_level, txt_upgradeNumber, upgradeNeedCoin;
  Ref<Image> image_level;
  // Child 0: the purchase flash; child 1: the affordable marker.
  Ref<GameObject> btn_Buy;
  Ref<GameObject> btn_Max;
  std::array<Ref<GameObject>, 4> Select;
  Ref<GameObject> BarEffect;
  std::vector<UpgradeItem> upgradeItem;
  std::string canBuy, cantBuy;

  // Panel state.
  int upgradeNumber = 1;
  float needCoin = 0;
  int KindId = 0;

  static constexpr int kTabs = 4;
  static constexpr int kMaxTab = 3;

  void Loading() override;
  void OnEnable() override;
  void SelectUpgradeKind(int tab);
  virtual void UpdateInfo(EventInfo* info);
  void ClickUpgradeBtn();
  void OnClose();
  virtual void UpdateItemInfo() {}

  // The member.
  virtual int Level() const = 0;
  virtual int Cap() const = 0;
  // Price of level n.
  virtual float Price(int n) const = 0;
  virtual EventName RefreshEvent() const = 0;
  // Raises the level through the progress; false when nothing could be given (a damaged save).
  virtual bool RaiseLevel(int amount) = 0;
  virtual void AfterPurchase() {}
  // The level bar's fill at level L.
  virtual float LevelFill(int L) const;

  // The summed price of levels L+1 .. L+count.
  float PriceSum(int L, int count);
  // The most levels from L on that `coins` pay for: at least 1, at most the levels left below
  // the cap.
  int Affordable(int L, float coins);

  // Finds the shared parts in a panel built from its layout, binds the tabs, the buy and the
  // close button; false with the fault in `parts` when one is missing.
  bool Bind(UiParts& parts);
  // The buy button is enabled (the price is affordable).
  bool canPurchase() const { return canPurchase_; }

 protected:
  // Whether Loading runs the refresh once (the counter panel waits for its first record).
  virtual bool RefreshOnLoading() const { return true; }
  virtual bool ClearsTutorialOnClose() const { return false; }
  virtual void TakeRecord(EventInfo*) {}
  // Which price list the prices come from (the counter panel: one per counter).
  virtual int PriceList() const { return 0; }
  // Anything else the texts depend on besides the level and the amount (the counter panel:
  // the kind it sells and that kind's level).
  virtual int TextsKey() const { return 0; }
  // Sets a row's two texts.
  void Row(UpgradeItemKind kind, const std::string& now, const std::string& next);
  // A value in its general short form: up to 6 significant digits, no trailing zeros (2.99), so
  // a single-precision step such as 2 - 120 x 0.01 reads 0.8.
  static std::string General(float value);
  // Level steps of a time row; a zero divisor (a broken table) gives no steps.
  static int Steps(int level, int divisor) { return divisor > 0 ? level / divisor : 0; }
  // The localised "after upgrade" the rows begin with.
  static std::string After();
  void Refresh();

 private:
  // Running sums of the prices: prefix_[n] = price of levels 1..n, extended on demand.
  double Prefix(int n);
  std::vector<double> prefix_;
  int prefixList_ = -1;
  bool canPurchase_ = false;
  // What the texts were last drawn for: most coin changes leave all of it as it was, and then
  // only the affordability is looked at again.
  struct Drawn {
    int level, amount, list, key;
    std::string language;
    bool operator==(const Drawn&) const = default;
  };
  std::optional<Drawn> drawn_;
  void ShowAffordable(float coins);
  bool drawnAffordable_ = false;
};

}  // namespace pelvora

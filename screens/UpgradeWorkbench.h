#pragma once

#include "core/IceCreamType.h"
#include "screens/UpgradePanel.h"

namespace pelvora {

// The counter panel: one counter's profit per sale. It learns its counter from the record the
// counter's upgrade sign raises, and offers the kind chooser for that counter.
class UpgradeWorkbench : public UpgradePanel {
 public:
  Ref<Text> _label;
  Ref<Image> _icon;
  Ref<Text> _NowProfit, _NextProfit;
  Ref<Text> txt_evolutionLevel;
  Ref<GameObject> evolutionObj;

  int id = 0;
  int level = 0;
  IceCreamType typeId = IceCreamType::韭菜火炬冰淇淋;
  float nowProfit = 0, nextProfit = 0;

  int Level() const override;
  int Cap() const override;
  float Price(int n) const override;
  EventName RefreshEvent() const override;
  bool RaiseLevel(int amount) override;
  void AfterPurchase() override { upgradeNumber = 0; }
  void UpdateItemInfo() override;
  // Takes the counter from the record when there is one; a record comes from the counter's
  // upgrade sign, and then the panel opens through the controller.
  void UpdateInfo(EventInfo* info) override;
  void UpdateWorkbenchinfo(EventInfo* info) { UpdateInfo(info); }
  void ClickKind();

 protected:
  bool RefreshOnLoading() const override { return false; }
  void TakeRecord(EventInfo* info) override;
  int PriceList() const override { return id; }
  int TextsKey() const override;
};

}  // namespace pelvora

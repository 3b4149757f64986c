#pragma once

#include <string>
#include <vector>

#include "core/StorePurchases.h"
#include "core/StoreKeys.h"
#include "floor/CommodityItem.h"
#include "screens/CurrentCanvas.h"
#include "screens/ScreensFixture.h"
#include "screens/ShopPanel.h"
#include "screens/UpgradeCommodity.h"

namespace pelvora::testing {

// A store whose answers the test gives, one purchase at a time.
class FakeStore final : public StorePurchases {
 public:
  struct Asked {
    int index;
    Done done;
  };
  std::vector<Asked> asked;
  void PurchaseItem(int index, Done done) override { asked.push_back({index, std::move(done)}); }
  std::optional<Product> ProductInfo(int index) const override {
    if (index < 0 || index > 2) return std::nullopt;
    static const double prices[] = {6, 68, 128};
    return Product{"pack", prices[index]};
  }
  // The answer to purchase `i` (the last by default); answering it again is allowed.
  void Answer(bool ok, const std::string& id = "product", int i = -1) {
    ASSERT_FALSE(asked.empty()) << "nothing was bought";
    Asked& a = asked[i < 0 ? asked.size() - 1 : static_cast<size_t>(i)];
    a.done(ok, id);
  }
};

// The game with its kind board, kind upgrade panel and shop, in English, played by tapping.
class ShopFixture : public ScreensFixture {
 protected:
  ShopFixture() { StorePurchases::Install(&shopStore); }
  ~ShopFixture() override { StorePurchases::Install(nullptr); }

  CommodityItem& Kind(int id) {
    GameObject* board = map().CommodityBoard.Get();
    for (size_t i = 0; i < board->childCount(); ++i) {
      auto* item = board->child(i)->GetComponent<CommodityItem>();
      if (item && item->CommodityId == id) return *item;
    }
    ADD_FAILURE() << "no board item for kind " << id;
    return *board->child(0)->GetComponent<CommodityItem>();
  }
  UpgradeCommodity& kindPanel() { return *controller().panel_CommodityUpgrade->GetComponent<UpgradeCommodity>(); }
  ShopPanel& shop() { return *controller().panel_Shop->GetComponent<ShopPanel>(); }
  CurrentCanvas& dialogs() { return *CurrentCanvas::instance; }

  // The kind's upgrade arrow on the board, as the player taps it.
  void OpenKind(int id) {
    Kind(id).UpgradeCommodity();
    engine->Step(1.0 / 60);
  }
  std::string KindPart(const std::string& part) { return "panel_CommodityUpgrade/window/" + part; }
  std::string ShopPart(const std::string& part) { return "panel_Shop/window/" + part; }

  int Running() { return store->GetInt(StoreKeys::kCommodityIsUpgrade, -1); }
  std::string End(int id) { return store->GetString(StoreKeys::CommodityEndUpgradeTime(id), ""); }
  int KindLevel(int id) { return progress().CommodityLevel()[static_cast<size_t>(id)]; }
  // Makes kind `id` unlocked at `level` through the progress.
  void KindAt(int id, int level) {
    while (KindLevel(id) < level) progress().UpdateCommodityLevel(id, 1);
  }
  // Starts kind `id`'s upgrade with `secondsLeft` to go, as a bought one would be stored.
  void Running(int id, double secondsLeft) {
    ASSERT_TRUE(progress().StartKindUpgrade(id, engine->Now().AddSeconds(secondsLeft)));
  }
  void SetGold(float gold) {
    progress().UpdateGold(-progress().Gold());
    progress().UpdateGold(gold);
  }

  FakeStore shopStore;
};

}  // namespace pelvora::testing

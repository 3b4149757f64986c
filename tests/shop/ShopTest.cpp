/*
 * Plays the shop panel by tapping its buttons and checks what each tap does to gold, coins, stored
 * video counts and the loading overlay. The test itself answers the ads and the fake store, so it
 * decides when an answer comes, whether it succeeds and whether it is repeated. Several tests also
 * call the panel's click handlers directly, to show that the handler refuses a request even when
 * its button is hidden or already used. The gold is set to a known amount before most purchases,
 * which lets the totals be compared exactly.
 */
#include <gtest/gtest.h>

#include "core/MathUtil.h"
#include "core/SourceBase.h"
#include "screens/Prompting.h"
#include "screens/ToastScript.h"
#include "shop/ShopFixture.h"

namespace pelvora {
namespace {

using testing::ShopFixture;

class ShopTest : public ShopFixture {
 protected:
  void OpenShop() {
    controller().ClickShop();
    engine->Step(1.0 / 60);
  }
  // The default of 0 makes a count never written look the same as one that was reset.
  int Stored(std::string_view key) { return store->GetInt(key, 0); }
};

// Item 2 counts ten videos and item 1 one; only a full count can be taken, and taking it pays
// its bars and starts the count again.
TEST_F(ShopTest, TheVideoItemsPayAtTheirCountsAndStartAgain) {
  struct Case {
    const char* item;
    std::string_view key;
    int videos;
    float gold;
  };
  // Start() is called again for each case, so the second item is played in a newly started game.
  for (Case c : {Case{"item1", StoreKeys::kItem1WatchTime, 1, 3}, Case{"item2", StoreKeys::kItem2WatchTime, 10, 40}}) {
    SCOPED_TRACE(c.item);
    Start();
    NoIncome();
    SetGold(0);
    OpenShop();
    std::string item = c.item;
    // Taken as a baseline, because this total also carries over what was watched before this item.
    int watched = progress().A_WatchTime();
    for (int i = 0; i < c.videos; ++i) {
      ASSERT_TRUE(Shown(Ui(ShopPart(item + "/video")))) << "after " << i << " videos";
      EXPECT_FALSE(Shown(Ui(ShopPart(item + "/take"))));
      Tap(ShopPart(item + "/video"));
      ads.Answer(true);
    }
    EXPECT_EQ(Stored(c.key), c.videos);
    EXPECT_FALSE(Shown(Ui(ShopPart(item + "/video"))));
    ASSERT_TRUE(Shown(Ui(ShopPart(item + "/take"))));
    EXPECT_EQ(progress().A_WatchTime(), watched + c.videos) << "these videos count";
    Tap(ShopPart(item + "/take"));
    EXPECT_EQ(progress().Gold(), c.gold) << "credited with the reset, not on the tokens' arrival";
    EXPECT_EQ(Stored(c.key), 0);
    // No frame has passed since the tap. The count is already 0, so the handler must find nothing
    // to pay.
    shop().BtnGetGoldClick(item == "item1" ? 1 : 2);
    EXPECT_EQ(progress().Gold(), c.gold) << "a second take in the same frame pays nothing";
    Settle();
    EXPECT_EQ(progress().Gold(), c.gold) << "the flying bars only show it";
    EXPECT_TRUE(Shown(Ui(ShopPart(item + "/video"))));
    controller().OnClose(nullptr);
  }
}

TEST_F(ShopTest, AVideoGivenUpOrMissingChangesNothing) {
  Start();
  OpenShop();
  Tap(ShopPart("item2/video"));
  // The video was opened but not watched to its end, so it may not count towards the ten.
  ads.Answer(false);
  EXPECT_EQ(Stored(StoreKeys::kItem2WatchTime), 0);
  ads.ready = false;
  Tap(ShopPart("item1/video"));
  EXPECT_EQ(Stored(StoreKeys::kItem1WatchTime), 0);
  EXPECT_EQ(notices.back(), XLocalization::Get("视频加载失败。"));
  // A video that could not be shown must not leave the sound muted.
  EXPECT_FALSE(SourceBase::instance->videoMute());
}

TEST_F(ShopTest, ADamagedCountIsReadInRange) {
  // Stored before Start() so that the shop meets the damaged values when it first reads them: 37
  // is cut to 10 and -4 is raised to 0. Item 2 can then be taken, while item 1 asks for its video.
  store->SetInt(StoreKeys::kItem2WatchTime, 37);
  store->SetInt(StoreKeys::kItem1WatchTime, -4);
  Start();
  OpenShop();
  EXPECT_EQ(shop().Item2WatchTime, 10);
  EXPECT_EQ(shop().Item1WatchTime, 0);
  EXPECT_TRUE(Shown(Ui(ShopPart("item2/take"))));
  EXPECT_TRUE(Shown(Ui(ShopPart("item1/video"))));
}

// Each coin pack shows what its bars buy now, sells at exactly its price and not a bar below.
TEST_F(ShopTest, CoinPacksSellAtTheirPriceAndNotBelow) {
  struct Case {
    const char* item;
    int id;
    float bars;
  };
  for (Case c : {Case{"item3", 3, 12}, Case{"item4", 4, 60}}) {
    SCOPED_TRACE(c.item);
    Start();
    NoIncome();
    SetCoins(0);
    std::string item = c.item;
    // A pack is worth 120 times the average income for each bar. With an average of 2, the 12 bar
    // pack gives 2 * 120 * 12 = 2880 coins.
    float coins = progress().avgCoin() * 120 * c.bars;
    // One bar short, 11 for the first pack, which is the highest whole amount that must still be
    // refused.
    SetGold(c.bars - 1);
    OpenShop();
    std::string reward = "X";
    reward += MathUtil::ReadLongNumber(coins);
    EXPECT_EQ(TextAt(ShopPart(item + "/reward")), reward);
    EXPECT_FALSE(Shown(Ui(ShopPart(item + "/buy"))));
    EXPECT_TRUE(Shown(Ui(ShopPart(item + "/short"))));
    // Goes past the hidden buy button straight to the handler, which has to check the price
    // itself.
    shop().BtnBuyCoinClick(c.id);
    EXPECT_EQ(progress().Gold(), c.bars - 1);
    EXPECT_EQ(progress().coinFloat(), 0);
    // This single bar brings the gold to exactly the price, and the open shop must change its
    // button without being opened again.
    progress().UpdateGold(1);
    ASSERT_TRUE(Shown(Ui(ShopPart(item + "/buy")))) << "the shop refreshes on a gold change";
    Tap(ShopPart(item + "/buy"));
    EXPECT_EQ(progress().Gold(), 0);
    EXPECT_EQ(progress().coinFloat(), coins);
    Settle();
    EXPECT_EQ(progress().coinFloat(), coins);
    controller().OnClose(nullptr);
  }
}

TEST_F(ShopTest, WithoutEnoughBarsTheShopOffersToBuyThemAndRemembersTheOffer) {
  Start();
  SetGold(0);
  OpenShop();
  Tap(ShopPart("item3/short"));
  Prompting& prompt = *dialogs().prompting;
  ASSERT_TRUE(prompt.shown());
  // The purchasing button replaces the plain OK button, so that accepting the prompt leads on to
  // the store.
  EXPECT_TRUE(Shown(&prompt.purchasingButton->gameObject()));
  EXPECT_FALSE(Shown(&prompt.okButton->gameObject()));
  prompt.PurchasingButtonOnClick();
  ASSERT_EQ(shopStore.asked.size(), 1u);
  // The offer asks for product 0, the smallest pack of bars.
  EXPECT_EQ(shopStore.asked[0].index, 0);
  EXPECT_TRUE(dialogs().loadingShown());
  shopStore.Answer(false);
  EXPECT_FALSE(dialogs().loadingShown());
}

// The store's answer pays the product asked for, once; a failure only hides the overlay.
TEST_F(ShopTest, StorePurchasesPayTheirBarsOnceOnSuccess) {
  struct Case {
    int product;
    float bars;
  };
  Start();
  NoIncome();
  OpenShop();
  EXPECT_EQ(TextAt(ShopPart("store/product1/buy/price")), "¥68.00");
  for (Case c : {Case{0, 6}, Case{1, 78}, Case{2, 153}}) {
    SCOPED_TRACE(c.product);
    SetGold(0);
    Tap(ShopPart("store/product" + std::to_string(c.product) + "/buy"));
    ASSERT_EQ(shopStore.asked.back().index, c.product);
    EXPECT_TRUE(dialogs().loadingShown());
    EXPECT_TRUE(shop().purchasePending());
    // A second request while one is pending must not reach the store. Each case therefore adds one
    // entry: after product 1 there are two.
    shop().BtnBuyGoldClick(c.product);
    EXPECT_EQ(shopStore.asked.size(), static_cast<size_t>(c.product + 1)) << "one purchase at a time";
    shopStore.Answer(true);
    EXPECT_EQ(progress().Gold(), c.bars);
    EXPECT_FALSE(dialogs().loadingShown());
    EXPECT_TRUE(Shown(&dialogs().toast->gameObject()));
    // Answers the same request again, as its callback can still be called after the purchase is
    // finished.
    shopStore.Answer(true);
    EXPECT_EQ(progress().Gold(), c.bars) << "a repeated answer pays nothing";
  }
  SetGold(0);
  Tap(ShopPart("store/product0/buy"));
  shopStore.Answer(false);
  EXPECT_EQ(progress().Gold(), 0);
  EXPECT_FALSE(dialogs().loadingShown());
  EXPECT_FALSE(shop().purchasePending());
}

// A store that never answers: the overlay gives up after its time with a notice, the shop can
// be used again, and an answer that comes late still pays, once.
TEST_F(ShopTest, APurchaseWithoutAnswerGivesUpAndALateSuccessStillPaysOnce) {
  Start();
  NoIncome();
  SetGold(0);
  OpenShop();
  Tap(ShopPart("store/product1/buy"));
  engine->Advance(shop().purchaseTimeoutSeconds - 1);
  EXPECT_TRUE(dialogs().loadingShown());
  // The two advances add up to half a second past the timeout.
  engine->Advance(1.5);
  EXPECT_FALSE(dialogs().loadingShown());
  EXPECT_FALSE(shop().purchasePending());
  EXPECT_EQ(notices.back(), XLocalization::Get("购买超时，请稍后再试。"));
  // Giving up ends the wait, not the request: it stays counted so that a late answer can still be
  // matched to its product.
  EXPECT_EQ(shop().purchasesUnanswered(), 1u);
  // Another purchase can start, and is answered on its own.
  Tap(ShopPart("store/product0/buy"));
  ASSERT_EQ(shopStore.asked.size(), 2u);
  // Request 0 was for product 1, so 78 bars are due and not the 6 of the purchase now pending.
  shopStore.Answer(true, "product", 0);
  EXPECT_EQ(progress().Gold(), 78) << "the late answer pays its own product";
  EXPECT_TRUE(dialogs().loadingShown()) << "the overlay waits for the second purchase";
  shopStore.Answer(true, "product", 0);
  EXPECT_EQ(progress().Gold(), 78);
  shopStore.Answer(false, "product", 1);
  EXPECT_FALSE(dialogs().loadingShown());
  // Both requests have had an answer by now, one late and one a failure, so none is left open.
  EXPECT_EQ(shop().purchasesUnanswered(), 0u);
}

TEST_F(ShopTest, WithoutAStoreEveryPurchaseFailsAtOnceAndNothingWaits) {
  // Removes the fake store the fixture installed, before the game starts.
  StorePurchases::Install(nullptr);
  Start();
  SetGold(0);
  OpenShop();
  // With no product information to take a price from, the button shows the general word for
  // buying.
  EXPECT_EQ(TextAt(ShopPart("store/product0/buy/price")), XLocalization::Get("购买"));
  Tap(ShopPart("store/product2/buy"));
  EXPECT_FALSE(dialogs().loadingShown());
  EXPECT_FALSE(shop().purchasePending());
  EXPECT_EQ(progress().Gold(), 0);
}

TEST_F(ShopTest, TheDisplaysShopButtonOpensTheShopAndItsCloseButtonClosesIt) {
  Start();
  Tap("hud/shop");
  EXPECT_TRUE(Shown(controller().panel_Shop.Get()));
  Tap(ShopPart("close"));
  EXPECT_FALSE(Shown(controller().panel_Shop.Get()));
  // The last sound played must be the closing one, not the one from opening.
  EXPECT_EQ(SourceBase::instance->recent().back(), "ClosePanel");
}

}  // namespace
}  // namespace pelvora

/*
 * Exercises the sandbox store at three depths: inside the whole game with the shop, the facade and
 * the purchase sheet; alone on a bare engine; and through its settings parser without an engine.
 * In the game tests a tap on a buy button reaches the store, the sheet or a script decides, and
 * the outcome is read back from the gold, the loading overlay and the store's records. Answers
 * come only after answerDelaySeconds, so the tests advance the engine slightly past it before
 * checking. Both fixtures swap the shared service settings for ones rooted in a temporary folder
 * and put the saved ones back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AutoPlayer.h"
#include "app/GameScenes.h"
#include "app/StoreSheet.h"
#include "core/StorePurchases.h"
#include "core/StoreKeys.h"
#include "screens/CurrentCanvas.h"
#include "screens/ScreensFixture.h"
#include "screens/ShopPanel.h"
#include "services/ServicesFixture.h"
#include "services/config/SDKData.h"
#include "services/facade/SDKBinding.h"
#include "services/iap/SandboxStore.h"
#include "services/net/HttpUtils.h"

namespace pelvora {
namespace {

using testing::ScreensFixture;

// The game as it runs with its services: the shop buys through the facade from the sandbox
// store, whose sheet the player answers. Nothing reaches the network.
class SandboxStoreTest : public ScreensFixture {
 protected:
  // The current settings are saved in the initializer list, before the body replaces them.
  // withServices is a static flag and has to be set before the test body starts the game.
  SandboxStoreTest() : savedSettings(SDKData::Settings()) {
    SDKData::Apply(testing::TestSettings(data.str()));
    HttpUtils::SetTransport(std::make_shared<testing::ScriptedTransport>(
        [](const HttpRequest&) { return testing::ScriptedTransport::Unreachable(); }));
    GameScenes::withServices = true;
  }
  // The engine goes first, while the test settings and transport are still installed. Left to the
  // base class it would be destroyed after this body had already put the old ones back.
  ~SandboxStoreTest() override {
    engine.reset();
    GameScenes::withServices = false;
    StorePurchases::Install(nullptr);
    HttpUtils::SetTransport(nullptr);
    SDKData::Apply(*savedSettings);
  }

  // Needs a started game: the store is looked up in the running engine on each call.
  SandboxStore& sandbox() { return *engine->FindObjectOfType<SandboxStore>(); }
  StoreSheet& sheet() { return *StoreSheet::instance; }
  ShopPanel& shop() { return *controller().panel_Shop->GetComponent<ShopPanel>(); }
  bool SheetShown() { return Shown(sheet().sheet.Get()); }
  // A failed ASSERT here returns from this helper only, so the button is not tapped but the
  // calling test goes on.
  void TapSheet(GameObject* button) {
    ASSERT_TRUE(Shown(button));
    Tap(button);
  }
  // Opens the shop and taps product `i`'s buy button; the sheet shows on the next frame.
  void Buy(int i) {
    // The step after opening gives the shop one frame before its button is tapped.
    controller().ClickShop();
    engine->Step(1.0 / 60);
    Tap("panel_Shop/window/store/product" + std::to_string(i) + "/buy");
    engine->Step(1.0 / 60);
  }
  std::vector<SandboxStore::Record> Records() { return sandbox().Records(); }

  testing::TempFolder data;
  std::shared_ptr<const ServicesSettings> savedSettings;
};

TEST_F(SandboxStoreTest, AConfirmedPurchaseAddsItsBarsOnceAndIsRecorded) {
  Start();
  NoIncome();
  float gold = progress().Gold();
  // Read before the shop is opened, so the label must already be filled once the game has started.
  EXPECT_EQ(TextAt("panel_Shop/window/store/product2/buy/price"), "¥128.00") << "the price of the catalogue";
  Buy(0);
  ASSERT_TRUE(SheetShown());
  EXPECT_TRUE(CurrentCanvas::instance->loadingShown());
  EXPECT_EQ(sheet().name->text, "6 Gold Bars");
  EXPECT_EQ(sheet().price->text, "¥6.00");
  EXPECT_EQ(sheet().description->text, "A little bag of gold bars");
  TapSheet(sheet().confirm.Get());
  engine->Step(1.0 / 60);
  EXPECT_TRUE(Shown(sheet().busy.Get())) << "the store answers after a short delay";
  EXPECT_EQ(progress().Gold(), gold);
  // The extra 0.1 s carries the clock past the delay, so the check does not depend on landing
  // exactly on it.
  engine->Advance(sandbox().answerDelaySeconds + 0.1);
  EXPECT_EQ(progress().Gold(), gold + 6);
  EXPECT_FALSE(SheetShown());
  EXPECT_FALSE(CurrentCanvas::instance->loadingShown());
  EXPECT_TRUE(SDKBinding::Instance()->AlreadyPurchase());
  Settle();
  // A second credit in a later frame would show here as gold + 12.
  EXPECT_EQ(progress().Gold(), gold + 6) << "paid once";
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].itemID, "pelvora.goldbars.6");
  EXPECT_TRUE(records[0].purchased);
  EXPECT_EQ(records[0].price, 6);
  EXPECT_TRUE(std::filesystem::exists(data / "store/purchases.jsonl"));

  // The callback runs inside RestorePurchase, since no frame passes before the comparison. One
  // recorded purchase gives exactly one call.
  std::vector<std::pair<bool, std::string>> restored;
  SDKBinding::Instance()->RestorePurchase(IAPSDKType::TaviIAP,
                                          [&](bool ok, const std::string& id) { restored.emplace_back(ok, id); });
  EXPECT_EQ(restored, (std::vector<std::pair<bool, std::string>>{{true, "pelvora.goldbars.6"}}));
}

TEST_F(SandboxStoreTest, ACancelledPurchasePaysNothingAndIsRecordedAsCancelled) {
  Start();
  float gold = progress().Gold();
  Buy(1);
  TapSheet(sheet().cancel.Get());
  engine->Advance(sandbox().answerDelaySeconds + 0.1);
  EXPECT_EQ(progress().Gold(), gold);
  EXPECT_FALSE(CurrentCanvas::instance->loadingShown());
  EXPECT_FALSE(SDKBinding::Instance()->AlreadyPurchase());
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].purchased);
  // With only a cancelled record there is nothing to restore, yet the callback still runs once,
  // with false.
  std::vector<std::pair<bool, std::string>> restored;
  sandbox().RestorePurchase([&](bool ok, const std::string& id) { restored.emplace_back(ok, id); });
  EXPECT_EQ(restored, (std::vector<std::pair<bool, std::string>>{{false, ""}}));
}

// The player leaves the sheet standing past the shop's patience: the overlay gives up with a
// notice; the purchase confirmed afterwards still pays, once.
TEST_F(SandboxStoreTest, ASheetAnsweredAfterTheTimeOutStillPaysOnce) {
  Start();
  NoIncome();
  float gold = progress().Gold();
  Buy(2);
  // One second past the patience the overlay is gone, but the sheet stays up and its request can
  // still be answered.
  engine->Advance(shop().purchaseTimeoutSeconds + 1);
  EXPECT_FALSE(CurrentCanvas::instance->loadingShown());
  EXPECT_EQ(notices.back(), XLocalization::Get("购买超时，请稍后再试。"));
  ASSERT_TRUE(SheetShown());
  TapSheet(sheet().confirm.Get());
  engine->Advance(sandbox().answerDelaySeconds + 0.1);
  EXPECT_EQ(progress().Gold(), gold + 153);
  Settle();
  EXPECT_EQ(progress().Gold(), gold + 153);
}

// A store that reports another product than the one asked for has not sold this one.
TEST_F(SandboxStoreTest, AnAnswerForAnotherProductPaysNothing) {
  Start();
  float gold = progress().Gold();
  // Test mode and the script are set before buying, because the store decides on the request
  // without showing a sheet.
  sandbox().SetTestMode(true);
  sandbox().ScriptAnswer(SandboxStore::Answer::WrongProduct);
  LogCapture log;
  Buy(1);
  EXPECT_FALSE(SheetShown()) << "test mode decides without a sheet";
  engine->Advance(sandbox().answerDelaySeconds + 0.1);
  // Product 1 is worth 78 bars and the store reports the 6 bar one; neither amount may be
  // credited.
  EXPECT_EQ(progress().Gold(), gold);
  EXPECT_FALSE(CurrentCanvas::instance->loadingShown());
  EXPECT_FALSE(SDKBinding::Instance()->AlreadyPurchase());
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "SDKBinding: purchase of pelvora.goldbars.78 reported success for pelvora.goldbars.6"));
  // Scripted answers come in order; with none left a purchase is confirmed.
  sandbox().ScriptAnswer(SandboxStore::Answer::Cancel);
  Buy(0);
  engine->Advance(sandbox().answerDelaySeconds + 0.1);
  EXPECT_EQ(progress().Gold(), gold);
  // The first Buy(0) used up the scripted Cancel, so this one finds no script left and pays its 6
  // bars.
  Buy(0);
  engine->Advance(sandbox().answerDelaySeconds + 0.1);
  EXPECT_EQ(progress().Gold(), gold + 6);
}

TEST_F(SandboxStoreTest, TheHeadlessPlayerDecidesOnTheSheet) {
  // The static flag is set before the game starts.
  AutoPlayer::enabled = true;
  ads.ready = false;
  StartGame();
  controller().OnClose(nullptr);
  auto* player = engine->FindObjectOfType<AutoPlayer>();
  ASSERT_NE(player, nullptr);
  // A chance of 1 makes each decision certain, so the test does not depend on luck.
  player->shopChance = 1;
  player->storeChance = 1;
  player->confirmChance = 1;
  float gold = progress().Gold();
  // Runs at most 120 simulated seconds and stops at the first record, so a player that never buys
  // fails the test instead of hanging it.
  for (int i = 0; i < 120 && Records().empty(); ++i) engine->Advance(1);
  // Switched off before the assertions: a failing ASSERT leaves the test at once, and the flag
  // would stay on for later tests.
  AutoPlayer::enabled = false;
  auto records = Records();
  ASSERT_FALSE(records.empty());
  EXPECT_TRUE(records[0].purchased);
  EXPECT_EQ(records[0].itemID, "pelvora.goldbars.6");
  engine->Advance(1);
  // Only a lower bound, as the player was free to act until the loop ended.
  EXPECT_GE(progress().Gold(), gold + 6);
}

// The store on its own: a purchase asked for while another waits answers the first as
// cancelled; an unknown product fails; a silent script leaves the request unanswered.
class SandboxStoreAlone : public ::testing::Test {
 protected:
  // A small catalogue of "a" and "b" stands in for the real one, which leaves "c" free as an
  // unknown product. The store belongs to the engine's object, so the raw pointer is good only
  // while the engine lives.
  SandboxStoreAlone() : savedSettings(SDKData::Settings()) {
    SDKData::Apply(testing::TestSettings(data.str()));
    GameObject* o = engine.CreateObject("TaviIAPSDKManager");
    store = o->AddComponent<SandboxStore>();
    store->Initial({}, {ItemUnit("a", "A", 1, 1, ""), ItemUnit("b", "B", 2, 2, "")});
  }
  ~SandboxStoreAlone() override { SDKData::Apply(*savedSettings); }
  // The callback keeps a reference to the list, so the list must outlive the last answer the store
  // can give.
  IPurchasingManager::Callback Into(std::vector<std::pair<bool, std::string>>& answers) {
    return [&answers](bool ok, const std::string& id) { answers.emplace_back(ok, id); };
  }
  testing::TempFolder data;
  std::shared_ptr<const ServicesSettings> savedSettings;
  Engine engine;
  SandboxStore* store = nullptr;
};

TEST_F(SandboxStoreAlone, EveryRequestIsAnsweredOnce) {
  std::vector<std::pair<bool, std::string>> first, second, unknown;
  store->PurchaseItem("a", Into(first));
  EXPECT_EQ(store->phase(), SandboxStore::Phase::Asking);
  // The second request answers the first at once: its failure is checked with no frame in between.
  store->PurchaseItem("b", Into(second));
  EXPECT_EQ(first, (std::vector<std::pair<bool, std::string>>{{false, "a"}}));
  store->Confirm();
  // The repeated Confirm must not produce a second answer, and neither must the Cancel after the
  // answer has been given.
  store->Confirm();
  engine.Advance(store->answerDelaySeconds + 0.1);
  EXPECT_EQ(second, (std::vector<std::pair<bool, std::string>>{{true, "b"}}));
  store->Cancel();
  engine.Advance(1);
  EXPECT_EQ(second.size(), 1u);
  // A product missing from the catalogue is still answered, with false and its own id, rather than
  // left waiting.
  store->PurchaseItem("c", Into(unknown));
  engine.Advance(store->answerDelaySeconds + 0.1);
  EXPECT_EQ(unknown, (std::vector<std::pair<bool, std::string>>{{false, "c"}}));
  EXPECT_EQ(first.size(), 1u);

  std::vector<std::pair<bool, std::string>> silent;
  store->SetTestMode(true);
  store->ScriptAnswer(SandboxStore::Answer::Silent);
  store->PurchaseItem("a", Into(silent));
  engine.Advance(10);
  EXPECT_TRUE(silent.empty());
}

TEST_F(SandboxStoreAlone, RecordsSurviveAndUnreadableLinesAreSkipped) {
  store->SetTestMode(true);
  std::vector<std::pair<bool, std::string>> answers;
  store->PurchaseItem("a", Into(answers));
  engine.Advance(store->answerDelaySeconds + 0.1);
  // Writes the file back with two bad lines added: one is not JSON at all, the other is valid JSON
  // with no fields. Only the record of "a" may come out.
  data.Write("store/purchases.jsonl", Resources::ReadFile(store->recordPath()).value_or("") + "not json\n{}\n");
  auto records = store->Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].itemID, "a");
}

TEST(SandboxStoreSettings, OnlyItsTwoSettingsInRangeAreRead) {
  std::string error;
  // Zero is the lowest delay accepted; the table below refuses -1.
  auto ok = SandboxStore::ParseSettings(R"({"answerDelaySeconds": 0, "recordFile": "x/y.jsonl"})", error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->answerDelaySeconds, 0);
  EXPECT_EQ(ok->recordFile, "x/y.jsonl");
  struct Case {
    const char* text;
    const char* fault;
  };
  // Besides broken JSON and values out of range, a number given as text, an empty file name and an
  // unknown key are refused.
  for (Case c : {Case{"{", "not a JSON object"}, Case{"[1]", "not a JSON object"},
                 Case{R"({"answerDelaySeconds": -1})", "answerDelaySeconds"},
                 Case{R"({"answerDelaySeconds": "1"})", "answerDelaySeconds"},
                 Case{R"({"recordFile": ""})", "recordFile"}, Case{R"({"delay": 1})", "delay"}}) {
    // Cleared so that a message left by the previous case cannot satisfy this one.
    error.clear();
    EXPECT_FALSE(SandboxStore::ParseSettings(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.text << ": " << error;
  }
}

}  // namespace
}  // namespace pelvora

/*
 * Drives the services facade the way a game does and watches what reaches the ad network, the
 * store, the listeners and the log. Start installs a scripted transport, builds an engine, adds an
 * SDKBinding and steps until the parameter reply is handled; a test then usually moves time past
 * the opening delay before it calls the facade. Adapters are created by class name through
 * SDKFactory, which is how the fakes registered by the fixture get into the facade's dictionaries.
 * Settings, resource root and transport are static, so the fixture's destructor resets them after
 * the engine is gone.
 */
#include "ServicesFixture.h"
#include "core/ServicesVersion.h"
#include "core/StoreKeys.h"
#include "services/ads/LocalAdNetwork.h"
#include "services/ads/UPAdsVideoSDKManager.h"
#include "services/config/SDKFactory.h"
#include "services/facade/SDKBinding.h"
#include "services/net/TaviParamManager.h"
#include "services/net/UFThreadLoom.h"
#include "services/util/EnumText.h"

namespace pelvora {
namespace {

using Report = LocalAdNetwork::Report;
using testing::ScriptedTransport;

// A second rewarded-video network for the draw: ready on request, counts its plays.
class FakeVideo : public Component, public IVideoAdsManager {
 public:
  const SDKUnitInfo& sdkInfo() const override { return info; }
  void SetSdkInfo(SDKUnitInfo i) override { info = std::move(i); }
  void Initial(SDKUnitInfo i) override { info = std::move(i); }
  // Answers success inside the call itself and does not look at `ready`, so a caller that skips
  // the availability check would still be counted in `plays`.
  void PlayVideo(Callback callback) override {
    ++plays;
    if (callback) callback(true);
  }
  bool VideoIsAvaliable() const override { return ready; }
  // The listener is dropped and the handle is a constant, so this network raises no events.
  int AddListener(Listener) override { return 1; }
  void RemoveListener(int) override {}
  SDKUnitInfo info;
  bool ready = true;
  int plays = 0;
};

// A store whose answer the test decides.
class FakeStore : public Component, public IPurchasingManager {
 public:
  const SDKUnitInfo& sdkInfo() const override { return info; }
  void SetSdkInfo(SDKUnitInfo i) override { info = std::move(i); }
  void Initial(SDKUnitInfo i, const std::vector<ItemUnit>& items) override {
    info = std::move(i);
    catalogue = items;
  }
  // The answer comes before PurchaseItem returns, and the callback is called unchecked, so it must
  // not be empty. An empty answerId echoes the item asked for; any other value makes the store
  // answer for a different product.
  void PurchaseItem(const std::string& itemID, Callback callback) override {
    asked.push_back(itemID);
    callback(answerSuccess, answerId.empty() ? itemID : answerId);
  }
  void RestorePurchase(Callback callback) override { callback(true, "restored"); }
  SDKUnitInfo info;
  std::vector<ItemUnit> catalogue;
  std::vector<std::string> asked;
  bool answerSuccess = true;
  std::string answerId;
};

// Implements no adapter interface at all.
class NotAnAdapter : public Component {};

// Wraps comma-separated Unit texts in the reply envelope; an empty string gives an empty dataList.
// dataCount is a fixed 1 and does not follow the number of units.
std::string Params(const std::string& units) {
  return R"({"code":0,"dataCount":1,"message":"","dataList":[)" + units + "]}";
}
// The name and value are pasted in as they are, so they must not contain quotes or backslashes.
std::string Unit(const std::string& name, const std::string& value) {
  return R"({"name":")" + name + R"(","value":")" + value + R"(","remark":""})";
}

class Facade : public ::testing::Test {
 protected:
  // The old settings and root are read in the initialiser list, before Apply replaces the settings
  // in the body. The data folder is declared ahead of them and exists by then.
  Facade() : savedSettings(SDKData::Settings()), savedRoot(Resources::Root()) {
    SDKData::Apply(testing::TestSettings(data.str()));
    // The factory forms a class name from the type's name plus "SDKManager", so AdmobVideo in a
    // configuration leads to this entry.
    SDKFactory::Register("AdmobVideoSDKManager", SDKFactory::Maker::Of<FakeVideo>());
    SDKFactory::Register("TaviIAPSDKManager", SDKFactory::Maker::Of<FakeStore>());
    SDKFactory::Register("ShareSDKManager", SDKFactory::Maker::Of<NotAnAdapter>());
  }
  ~Facade() override {
    // Components are destroyed while the transport, root and settings they ran with are still in
    // place; resetting those first would change them under a live engine.
    engine.reset();
    HttpUtils::SetTransport(nullptr);
    Resources::SetRoot(savedRoot);
    SDKData::Apply(*savedSettings);
  }

  // A configuration of the test's own instead of the shipped one.
  void UseConfig(const std::string& json) {
    // Has to come before Start, since the adapters are created from the configuration while the
    // facade starts.
    config.Write("Configs/SDKConfig.json", json);
    Resources::SetRoot(config.str());
  }
  // Starts the facade in a fresh engine; the parameter server answers `params`.
  SDKBinding& Start(const std::string& params = Params(""), bool scriptedAds = true) {
    // The lambda copies the reply text, because the transport keeps it after the reference passed
    // to Start has ended.
    HttpUtils::SetTransport(
        std::make_shared<ScriptedTransport>([params](const HttpRequest&) { return ScriptedTransport::Ok(params); }));
    // The store is shared with the fixture, so a test can read and change the stored values
    // directly.
    engine = std::make_unique<Engine>(EngineServices{store, nullptr, 1, 1280, 720});
    if (scriptedAds) {
      // Asking for the instance here brings the ad network up before the facade, already in test
      // mode when the ad adapters start.
      net = LocalAdNetwork::Instance();
      net->SetTestMode(true);
    }
    facade = engine->CreateObject("SDKBinding")->AddComponent<SDKBinding>();
    // A fixed seed makes the weighted draw repeatable.
    facade->SetDrawSeed(11);
    // The reply is handled in a later frame, so the engine must be stepped. A wait that runs out
    // is reported as a failure, but Start still returns the facade.
    EXPECT_TRUE(testing::StepUntil(*engine, [] { return TaviParamManager::Instance()->replyHandled(); }));
    return *facade;
  }
  // Moves just beyond the three seconds in which the facade refuses ads and has no additionData
  // yet.
  void PastTheDelay() { engine->Advance(3.1); }

  testing::TempFolder data, config;
  std::shared_ptr<const ServicesSettings> savedSettings;
  std::string savedRoot;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::unique_ptr<Engine> engine;
  // Both pointers refer to components that belong to the engine and dangle once it is reset.
  LocalAdNetwork* net = nullptr;
  SDKBinding* facade = nullptr;
};

TEST_F(Facade, StartsTheCommonServicesThenOneAdapterPerEnabledServiceInCategoryOrder) {
  LogCapture log;
  // With scriptedAds off the fixture does not create the ad network itself, so its place in the
  // list below, right after the banner adapter, shows that the first ad adapter brings it up.
  Start(Params(""), /*scriptedAds=*/false);
  std::vector<std::string> roots;
  Scene& kept = engine->persistentScene();
  for (size_t i = 0; i < kept.rootCount(); ++i) roots.push_back(kept.root(i)->name());
  // The comparison covers the order as well as the names: purchasing, banner, interstitial, video
  // and analytics follow the common services.
  EXPECT_EQ(roots, (std::vector<std::string>{"SDKBinding", "UFThreadLoom", "TaviParamManager", "SDKService",
                                             "SDKRateUs", "SDKBundleUpdate", "TaviIAPSDKManager", "UPAdsBannerSDKManager",
                                             "LocalAdNetwork", "UPAdsInterSDKManager", "UPAdsVideoSDKManager",
                                             "UmengSDKManager"}));
  EXPECT_EQ(facade->iapSDKDic.size(), 1u);
  EXPECT_EQ(facade->bannerAdsSDKDic.size(), 1u);
  EXPECT_EQ(facade->interAdsSDKDic.size(), 1u);
  EXPECT_EQ(facade->videoAdsSDKDic.size(), 1u);
  EXPECT_EQ(facade->analysticSDKDic.size(), 1u);
  EXPECT_EQ(facade->itemsDataList.size(), 3u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "SDKFactory: created the instance UPAdsVideoSDKManager"));
  EXPECT_TRUE(SDKBinding::alreadyInitial());
  // The parameter reply has already been handled at this point, yet the weights derived from it
  // appear only after the delay.
  EXPECT_FALSE(facade->additionData);
  PastTheDelay();
  ASSERT_TRUE(facade->additionData);
  EXPECT_EQ(facade->additionData->videoChance.size(), 7u);
  EXPECT_EQ(facade->additionData->interChance.at(InterAdsSDKType::UPAdsInter), 1);
  // The message says that the online parameter list has no value for UPAdsVideo and that the
  // default of 1 is used. The empty reply given to Start causes this, as it does for the
  // interstitial weight of 1 above.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "在线参数列表中无该值=>UPAdsVideo 使用默认值:1"));
}

TEST_F(Facade, AFacadeInALaterSceneRemovesItself) {
  Start();
  // Loading this scene adds a second SDKBinding while the first is still alive.
  engine->RegisterScene("Game", [](Engine& e, Scene&) { e.CreateObject("SDKBinding")->AddComponent<SDKBinding>(); });
  engine->LoadSceneAsync("Game");
  // The asynchronous load needs frames to finish, and the newcomer needs them to remove itself.
  engine->Advance(0.5);
  EXPECT_EQ(engine->FindObjectsOfType<SDKBinding>(), std::vector<SDKBinding*>{facade});
  // The second facade must go before it starts services of its own, so there is still one video
  // adapter and one loom.
  EXPECT_EQ(engine->FindObjectsOfType<UPAdsVideoSDKManager>().size(), 1u);
  EXPECT_EQ(engine->FindObjectsOfType<UFThreadLoom>().size(), 1u);
  EXPECT_EQ(SDKBinding::Instance(), facade);
}

TEST_F(Facade, AskingForTheInstanceFirstStartsTheLayer) {
  // Start is not used here because it adds the component itself. The server is unreachable, so the
  // start-up checked below cannot depend on a parameter reply.
  HttpUtils::SetTransport(
      std::make_shared<ScriptedTransport>([](const HttpRequest&) { return ScriptedTransport::Unreachable(); }));
  engine = std::make_unique<Engine>(EngineServices{store, nullptr, 1, 1280, 720});
  SDKBinding* made = SDKBinding::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(SDKBinding::alreadyInitial());
  EXPECT_EQ(made->gameObject().name(), "SDKBinding");
  EXPECT_EQ(made->videoAdsSDKDic.size(), 1u);
  EXPECT_EQ(SDKBinding::Instance(), made);
}

TEST_F(Facade, NothingPlaysDuringTheFirstThreeSeconds) {
  Start();
  // Both ad kinds are ready beforehand, which leaves the delay as the reason for the refusals.
  net->ScriptRewardedReady(true);
  net->ScriptInterstitialReady("ChaPing", true);
  int calls = 0;
  EXPECT_FALSE(facade->PlayVideo([&](bool) { ++calls; }));
  EXPECT_FALSE(facade->PlayInter([&](bool) { ++calls; }));
  EXPECT_FALSE(facade->ShowBanner(BannerAdsSDKType::UPAdsBanner));
  // No card means that the refused plays did not reach the network.
  EXPECT_EQ(net->card().format, LocalAdNetwork::Format::None);
  PastTheDelay();
  EXPECT_TRUE(facade->ShowBanner(BannerAdsSDKType::UPAdsBanner));
  EXPECT_TRUE(facade->BannerIsShowing());
  EXPECT_FALSE(facade->ShowBanner(BannerAdsSDKType::AdmobBanner)) << "no adapter of that type";
  // A refused play tells its caller by the return value alone; neither callback ran, not even
  // after the delay had passed.
  EXPECT_EQ(calls, 0);
}

TEST_F(Facade, TheOnlineSwitchKeepsBannersOff) {
  Start(Params(Unit("ShowBanner", "0")));
  PastTheDelay();
  // Availability is asserted first, so the refusal that follows comes from the online switch and
  // not from a missing banner.
  ASSERT_TRUE(facade->BannerIsAvaliable());
  EXPECT_FALSE(facade->ShowBanner(BannerAdsSDKType::UPAdsBanner));
  EXPECT_FALSE(net->bannerVisible());
}

TEST_F(Facade, ARewardedVideoEndToEnd) {
  LogCapture log;
  Start();
  PastTheDelay();
  std::vector<std::string> events;
  // Events are recorded as their name with "+" for true and "-" for false, for example
  // "OnVideoClose+".
  facade->onVideoEvent.Add([&](VideoEventType t, bool v) { events.push_back(EnumText::Name(t) + (v ? "+" : "-")); });
  std::vector<bool> outcomes;
  // This play is refused, so its callback must add nothing: the outcomes below hold the one entry
  // of the second play.
  EXPECT_FALSE(facade->PlayVideo([&](bool v) { outcomes.push_back(v); })) << "no video loaded yet";
  net->ScriptRewardedLoad(true);
  EXPECT_TRUE(facade->VideoIsAvaliable());
  ASSERT_TRUE(facade->PlayVideo([&](bool v) { outcomes.push_back(v); }));
  // Half a second beyond the length of the video lets the reward be earned before the card is
  // closed; closing then reports true.
  engine->Advance(net->timings().rewardedSeconds + 0.5);
  net->CloseCard();
  EXPECT_EQ(outcomes, std::vector<bool>{true});
  // The exact list also shows that the refused play raised no event.
  EXPECT_EQ(events, (std::vector<std::string>{"OnVideoLoaded+", "OnVideoPlay+", "OnVideoClose+"}));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "OnVideoClose  True"));
}

TEST_F(Facade, EveryPlayThatReturnsTrueCallsBackExactlyOnce) {
  Start();
  PastTheDelay();
  struct Case {
    const char* what;
    std::function<void()> network;  // what the network does after the play
    std::vector<bool> expected;
  };
  // Three endings of one play: two reward reports count once as true, a close without a reward
  // counts as false, and a network that reports nothing gives false when the timeout runs out.
  const Case cases[] = {
      {"given twice",
       [&] {
         net->ScriptReport(Report::RewardGiven);
         net->ScriptReport(Report::RewardGiven);
       },
       {true}},
      {"closed without outcome", [&] { net->ScriptReport(Report::RewardClosed); }, {false}},
      {"silent",
       [&] {
         // With the three reports muted, the timeout is the only thing left that can end the play.
         for (Report r : {Report::RewardGiven, Report::RewardAbandoned, Report::RewardClosed}) {
           net->ScriptSuppress(r, true);
         }
         engine->Advance(SDKData::Settings()->videoCallbackTimeoutSeconds + 1, 0.25);
       },
       {false}},
  };
  for (const auto& c : cases) {
    // A card left open by the previous case is closed with its reports muted, so its ending cannot
    // be taken for the outcome of the next play. The reports are switched on again before that
    // play starts.
    for (Report r : {Report::RewardGiven, Report::RewardAbandoned, Report::RewardClosed}) net->ScriptSuppress(r, true);
    net->CloseCard();
    for (Report r : {Report::RewardGiven, Report::RewardAbandoned, Report::RewardClosed}) net->ScriptSuppress(r, false);
    net->ScriptRewardedReady(true);
    std::vector<bool> outcomes;
    ASSERT_TRUE(facade->PlayVideo([&](bool v) { outcomes.push_back(v); })) << c.what;
    LogCapture log;
    c.network();
    // The outcome is compared after one more frame, so a report that is handled in the next frame
    // counts too.
    engine->Step(1.0 / 60);
    EXPECT_EQ(outcomes, c.expected) << c.what;
    // Nothing more arrives later, whatever the network still does.
    net->ScriptReport(Report::RewardAbandoned);
    // Waiting past the timeout again shows that a play which already has its outcome is not
    // answered a second time, neither by the late report nor by the timer.
    engine->Advance(SDKData::Settings()->videoCallbackTimeoutSeconds + 1, 0.25);
    EXPECT_EQ(outcomes, c.expected) << c.what;
  }
}

TEST_F(Facade, TheDrawFollowsTheOnlineWeightsInTheFileOrder) {
  UseConfig(R"({"allVideoAds": [0, 4],
      "videoAdsState": [{"sdkType": "AdmobVideo", "selected": true}, {"sdkType": "UPAdsVideo", "selected": true}]})");
  // The weights are 0 and 5, so the whole range of the draw belongs to AdmobVideo, although it is
  // not alone in the configuration.
  Start(Params(Unit("UPAdsVideo", "0") + "," + Unit("AdmobVideo", "5")));
  PastTheDelay();
  // Both networks are ready now, so the weights decide and not the availability.
  net->ScriptRewardedReady(true);
  auto* admob = dynamic_cast<FakeVideo*>(facade->videoAdsSDKDic.Get(VideoAdsSDKType::AdmobVideo)->Get());
  ASSERT_NE(admob, nullptr);
  int earned = 0;
  // The fake answers inside PlayVideo, so the 50 outcomes are complete when the loop ends; a true
  // adds 1 to `earned`.
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(facade->PlayVideo([&](bool v) { earned += v; }));
  EXPECT_EQ(admob->plays, 50) << "a weight of 0 is never drawn";
  EXPECT_EQ(earned, 50);
  EXPECT_EQ(net->card().format, LocalAdNetwork::Format::None);

  // A network whose weight is missing weighs nothing; without candidates nothing plays.
  facade->additionData->videoChance.erase(VideoAdsSDKType::AdmobVideo);
  int calls = 0;
  // Both networks are still ready, but one has no weight and the other weighs 0, so the total is 0
  // and nothing can be drawn.
  EXPECT_FALSE(facade->PlayVideo([&](bool) { ++calls; }));
  admob->ready = false;
  // Now UPAdsVideo has a weight of 2 but is not ready: a weight alone does not make a network a
  // candidate.
  facade->additionData->videoChance[VideoAdsSDKType::UPAdsVideo] = 2;
  net->ScriptRewardedReady(false);
  EXPECT_FALSE(facade->PlayVideo([&](bool) { ++calls; }));
  // A frame is run before counting, so a callback put off to the next frame would be noticed.
  engine->Step(1.0 / 60);
  EXPECT_EQ(calls, 0);
}

TEST_F(Facade, PurchasesGoThroughTheStoreOfTheTypeAsked) {
  UseConfig(R"({"allIAP": [0], "iapState": [{"sdkType": "TaviIAP", "selected": true}],
      "itemsDataList": [{"itemID": "gold6", "currencyNumber": 6, "price": 6},
                        {"itemID": "gold78", "currencyNumber": 78, "price": 68},
                        {"itemID": "gold153", "currencyNumber": 153, "price": 128}]})");
  Start();
  auto* shop = dynamic_cast<FakeStore*>(facade->iapSDKDic.Get(IAPSDKType::TaviIAP)->Get());
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->catalogue.size(), 3u);

  std::vector<std::pair<bool, std::string>> answers;
  // Starts as true, so the false expected below proves that the callback ran and read the flag.
  bool storedAtCallback = true;
  // ItemName picks a catalogue row by position: Item2 is the second row, gold78, and Item5 lies
  // beyond the three rows and finds nothing.
  facade->PurchaseItem(IAPSDKType::TaviIAP, ItemName::Item2, [&](bool ok, const std::string& id) {
    answers.emplace_back(ok, id);
    storedAtCallback = facade->AlreadyPurchase();
  });
  EXPECT_EQ(shop->asked, std::vector<std::string>{"gold78"});
  EXPECT_EQ(answers.back(), (std::pair<bool, std::string>{true, "gold78"}));
  EXPECT_FALSE(storedAtCallback) << "the caller hears of the purchase before it is stored";
  // The flag is written after the caller's callback has returned, so a callback that reads
  // AlreadyPurchase still sees the old value.
  EXPECT_EQ(store->GetInt(StoreKeys::kAlreadyPurchase), 1);

  // The flag is cleared by hand; otherwise the earlier purchase would hide whether the next one
  // stores it.
  store->SetInt(StoreKeys::kAlreadyPurchase, 0);
  // The store now claims success for gold153 while gold6 is asked for. The facade turns this into
  // a failure, passes on the id it was given and leaves the flag alone.
  shop->answerId = "gold153";
  LogCapture log;
  facade->PurchaseItem(IAPSDKType::TaviIAP, ItemName::Item1,
                       [&](bool ok, const std::string& id) { answers.emplace_back(ok, id); });
  EXPECT_EQ(answers.back(), (std::pair<bool, std::string>{false, "gold153"})) << "another product is no success";
  EXPECT_FALSE(facade->AlreadyPurchase());

  facade->PurchaseItem(IAPSDKType::TaviIAP, ItemName::Item5,
                       [&](bool ok, const std::string& id) { answers.emplace_back(ok, id); });
  // An item that is not in the catalogue still answers through the callback, with false and an
  // empty id, so the caller is not left waiting.
  EXPECT_EQ(answers.back(), (std::pair<bool, std::string>{false, ""}));
  EXPECT_FALSE(facade->GetItemInfo(ItemName::Item5));
  facade->PurchaseItem(IAPSDKType::GoogleIAP, ItemName::Item1,
                       [&](bool ok, const std::string& id) { answers.emplace_back(ok, id); });
  EXPECT_EQ(answers.back(), (std::pair<bool, std::string>{false, ""}));
  facade->RestorePurchase(IAPSDKType::TaviIAP, [&](bool ok, const std::string& id) { answers.emplace_back(ok, id); });
  EXPECT_EQ(answers.back(), (std::pair<bool, std::string>{true, "restored"}));
  // Four purchases and one restore give five answers, so no call was answered twice or left out.
  EXPECT_EQ(answers.size(), 5u);

  ItemUnit copy = *facade->GetItemInfo(ItemName::Item1);
  copy.price = 0;
  EXPECT_EQ(facade->itemsDataList[0].price, 6);
}

TEST_F(Facade, TheShippedConfigurationSellsTheCatalogueThroughItsOneStore) {
  Start();
  // No configuration was written by this test, so the adapters come from the shipped one, and the
  // fake is found by its type in the scene.
  auto* shop = engine->FindObjectOfType<FakeStore>();
  ASSERT_NE(shop, nullptr);
  std::vector<std::pair<bool, std::string>> answers;
  facade->PurchaseItem(IAPSDKType::TaviIAP, ItemName::Item1,
                       [&](bool ok, const std::string& id) { answers.emplace_back(ok, id); });
  // The fake echoes the id it was asked for, so this is the id the shipped catalogue holds for its
  // first item.
  EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{true, "pelvora.goldbars.6"}}));
  // The other purchasing type is not enabled: no adapter, a failure.
  facade->PurchaseItem(IAPSDKType::GoogleIAP, ItemName::Item1,
                       [&](bool ok, const std::string& id) { answers.emplace_back(ok, id); });
  EXPECT_EQ(answers.back(), (std::pair<bool, std::string>{false, ""}));
  EXPECT_EQ(facade->GetItemInfo(ItemName::Item3)->currencyNumber, 153);
}

TEST_F(Facade, ServicesWithoutAdapterAnswerNotAvailable) {
  Start();
  int calls = 0;
  // Unlike PurchaseItem, these calls do not report a missing adapter through the callback: they
  // return false, and the count below stays 0.
  EXPECT_FALSE(facade->Share(ShareSDKType::Share, ShareContentType::ScreenShot, [&](bool) { ++calls; }));
  EXPECT_FALSE(facade->ShowLeaderBoard(GameCenterSDKType::GameCenter));
  EXPECT_FALSE(facade->SubmitScores(GameCenterSDKType::GameCenter, "board", 5));
  EXPECT_FALSE(facade->ShowFeedback(FeedbackSDKType::AliFeedback));
  EXPECT_FALSE(facade->GetUnreadCount(FeedbackSDKType::AliFeedback, [&](int) { ++calls; }));
  EXPECT_FALSE(facade->Analystic_EventCount(AnalysticSDKType::Adjust, "e"));
  EXPECT_EQ(calls, 0);
  // The enabled analytics adapter takes what it is given.
  EXPECT_TRUE(facade->Analystic_EventCount(AnalysticSDKType::Umeng, "opened", "shop"));
  EXPECT_TRUE(facade->Analystic_Payment(AnalysticSDKType::Umeng, 6.0, 60, 1));
}

TEST_F(Facade, TheVersionLabelReachesTheBalanceLoaderThroughCore) {
  EXPECT_EQ(ServicesVersion::Label("fallback"), "fallback");
  Start();
  // The label follows the live facade's field. Before a facade exists, and again after the engine
  // is destroyed, the caller's fallback comes back.
  facade->verson = "v2.0";
  EXPECT_EQ(ServicesVersion::Label("fallback"), "v2.0");
  // The fixture's facade pointer dangles from here on and is not used again.
  engine.reset();
  EXPECT_EQ(ServicesVersion::Label("fallback"), "fallback");
}

TEST_F(Facade, TheFactoryCreatesOnlyRegisteredAdaptersOfTheRightKind) {
  Start();
  // Capturing starts after Start, so the lines logged during start-up do not disturb the check for
  // silence.
  LogCapture log;
  EXPECT_EQ(SDKFactory::GetSDKClassName(""), "SDKManager");
  EXPECT_EQ(SDKFactory::GetSDKClassName("Umeng"), "UmengSDKManager");
  EXPECT_EQ(SDKFactory::CreateSceneInstance<IBannerAdsManager>("AdmobBannerSDKManager", true), nullptr);
  EXPECT_EQ(engine->Find("AdmobBannerSDKManager"), nullptr);
  EXPECT_TRUE(log.Lines().empty()) << "an unknown class is skipped silently";
  // This name is registered, but its class does not implement IShareManager. That gives null and
  // an error line, while an unregistered name gives null without a word.
  EXPECT_EQ(SDKFactory::CreateSceneInstance<IShareManager>("ShareSDKManager", false), nullptr);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "SDKFactory: creating the instance ShareSDKManager failed; verify the class name"));
  auto plain = SDKFactory::CreateInstance<IVideoAdsManager>("AdmobVideoSDKManager");
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->VideoIsAvaliable());
  EXPECT_FALSE(SDKFactory::CreateInstance<IVideoAdsManager>("NoSuchSDKManager"));
}

TEST_F(Facade, AnEnabledServiceWithoutAdapterClassIsSkipped) {
  UseConfig(R"({"allBannerAds": [0, 2],
      "bannerAdsState": [{"sdkType": "AdmobBanner", "selected": true}, {"sdkType": "UPAdsBanner", "selected": true}],
      "allShare": [0], "shareState": [{"sdkType": "Share", "selected": true}]})");
  LogCapture log;
  Start();
  // Both banner types are selected but only UPAdsBanner has a registered class; the missing first
  // one does not keep the second from starting.
  EXPECT_EQ(facade->bannerAdsSDKDic.size(), 1u);
  EXPECT_TRUE(facade->bannerAdsSDKDic.contains(BannerAdsSDKType::UPAdsBanner));
  // A skipped service leaves no empty object behind in the scene.
  EXPECT_EQ(engine->Find("AdmobBannerSDKManager"), nullptr);
  EXPECT_TRUE(facade->shareSDKDic.empty()) << "a class of the wrong kind is no adapter";
  EXPECT_NE(engine->Find("UPAdsBannerSDKManager"), nullptr);
}

}  // namespace
}  // namespace pelvora

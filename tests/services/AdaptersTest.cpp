/*
 * Drives the banner, interstitial and video adapters against LocalAdNetwork and checks which
 * callbacks and events come out, and in what order. AdapterTest puts the network in test mode and
 * scripts loads and reports by hand, while LocalNetworkTimings lets the network's own clock do the
 * loading, countdown and reload. A Recorder turns each answer into a short text, and Take()
 * empties it, so each check sees only what happened since the last one. The network is one shared
 * instance, which the adapters reach by themselves after Initial.
 */
#include "ServicesFixture.h"
#include "services/ads/LocalAdNetwork.h"
#include "services/ads/UPAdsBannerSDKManager.h"
#include "services/ads/UPAdsInterSDKManager.h"
#include "services/ads/UPAdsVideoSDKManager.h"
#include "services/util/EnumText.h"

namespace pelvora {
namespace {

using Report = LocalAdNetwork::Report;

// Records every callback and event an adapter produces, as "callback:true" or "OnVideoClose:false".
struct Recorder {
  std::vector<std::string> seen;
  // The name tells several requests apart, as in "first:false" and "second:true"; the returned
  // function keeps its own copy of it.
  auto Callback(std::string name = "callback") {
    return [this, name](bool v) { seen.push_back(name + ":" + (v ? "true" : "false")); };
  }
  // E has to be named by the caller, since there is no argument to deduce it from. The text uses
  // the name of the event's enum value.
  template <class E>
  auto Events() {
    return [this](E type, bool v) { seen.push_back(EnumText::Name(type) + ":" + (v ? "true" : "false")); };
  }
  // Hands over the list and leaves an empty one behind in a single step.
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
};

// Adapters on the local network in test mode: nothing loads by itself, the test scripts it.
class AdapterTest : public ::testing::Test {
 protected:
  AdapterTest() {
    net = LocalAdNetwork::Instance();
    net->SetTestMode(true);
  }
  template <class T>
  T* Make() {
    // The adapter is a component, so it gets a GameObject of its own, which a test can destroy to
    // end the adapter.
    return engine.CreateObject("adapter")->AddComponent<T>();
  }
  // Answers that are put off until after the call arrive in this step.
  void Frame() { engine.Step(1.0 / 60); }

  Engine engine;
  LocalAdNetwork* net;
  Recorder rec;
};

TEST_F(AdapterTest, BannerShowsOnceAndHidesOnlyWhatIsShown) {
  auto* banner = Make<UPAdsBannerSDKManager>();
  banner->AddListener(rec.Events<BannerEventType>());
  // The one parameter "1" shows up twice below, as the version and as the zone number.
  banner->Initial({"1"});
  EXPECT_EQ(banner->sdkInfo().version, "1");
  EXPECT_TRUE(net->IsInitialized());
  EXPECT_EQ(net->zone(), 1);
  EXPECT_TRUE(banner->BannerIsAvaliable());

  banner->HideBanner();
  EXPECT_TRUE(rec.Take().empty()) << "hiding without a banner does nothing";
  banner->ShowBanner();
  // The second call finds the banner already shown, so a single OnBannerShow is expected for both.
  banner->ShowBanner();
  EXPECT_TRUE(net->bannerVisible());
  EXPECT_EQ(net->bannerPlacement(), "HengFu");
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnBannerShow:false"});
  banner->HideBanner();
  EXPECT_FALSE(net->bannerVisible());
  EXPECT_FALSE(banner->BannerIsShowing());
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnBannerHide:false"});
}

TEST_F(AdapterTest, BannerReportsALoadWhenTheNetworkWasAlreadyStarted) {
  // The network is started before the adapter exists, with zone 2, which the later Initial must
  // not replace.
  net->Initialize(2);
  auto* banner = Make<UPAdsBannerSDKManager>();
  // Listening before Initial sees the load that Initial reports at once.
  banner->AddListener(rec.Events<BannerEventType>());
  banner->Initial({});
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnBannerLoaded:true"});
  EXPECT_EQ(net->zone(), 2) << "only the first initialisation counts";
  // A failed load uses the same event as a successful one and differs only in its value, false.
  banner->BannerFailToLoad();
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnBannerLoaded:false"});
}

TEST_F(AdapterTest, InterstitialAnswersEachRequestOnce) {
  auto* inter = Make<UPAdsInterSDKManager>();
  inter->AddListener(rec.Events<InterEventType>());
  inter->Initial({});

  // Not ready when asked: nothing shows, and the callback hears false after the call.
  inter->PlayInter(rec.Callback());
  // An answer given inside PlayInter would already be recorded here; it has to wait for the next
  // frame.
  EXPECT_TRUE(rec.seen.empty());
  Frame();
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"callback:false"});

  // A failed load reaches the listeners too, and a later successful one still makes the
  // interstitial available.
  net->ScriptInterstitialLoad("ChaPing", false);
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnInterLoaded:false"});
  net->ScriptInterstitialLoad("ChaPing", true);
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnInterLoaded:true"});
  EXPECT_TRUE(inter->InterIsAvaliable());

  // From here the network sends its reports twice. The play event is passed on both times, but the
  // close answers the request once and then finds none waiting.
  net->ScriptDuplicateReports(true);
  inter->PlayInter(rec.Callback());
  EXPECT_EQ(net->card().format, LocalAdNetwork::Format::Interstitial);
  EXPECT_EQ(net->card().placement, "ChaPing");
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"OnInterPlay:false", "OnInterPlay:false"}));
  LogCapture log;
  // The card ignores CloseCard until its close button shows, so the delay has to pass first.
  engine.Advance(net->timings().interstitialCloseDelaySeconds + 0.1);
  net->CloseCard();
  // The callback hears the result before the listeners do.
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"callback:true", "OnInterClose:true"}))
      << "the duplicate close reaches nobody";
  EXPECT_FALSE(inter->InterIsAvaliable()) << "a shown interstitial is used up";
}

TEST_F(AdapterTest, InterstitialCloseButtonAppearsAfterItsDelay) {
  auto* inter = Make<UPAdsInterSDKManager>();
  inter->Initial({});
  net->ScriptInterstitialReady("ChaPing", true);
  inter->PlayInter(rec.Callback());
  // Half a second before the button is due. The later step of one second ends half a second after
  // it.
  engine.Advance(net->timings().interstitialCloseDelaySeconds - 0.5);
  EXPECT_FALSE(net->card().closeButton);
  net->CloseCard();
  // The card is still the interstitial, so the early CloseCard had no effect.
  EXPECT_EQ(net->card().format, LocalAdNetwork::Format::Interstitial) << "no closing before the button shows";
  engine.Advance(1);
  EXPECT_TRUE(net->card().closeButton);
  net->CloseCard();
  EXPECT_EQ(net->card().format, LocalAdNetwork::Format::None);
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"callback:true"});
}

TEST_F(AdapterTest, AnAbsentInterstitialCallbackIsAllowed) {
  auto* inter = Make<UPAdsInterSDKManager>();
  inter->AddListener(rec.Events<InterEventType>());
  inter->Initial({});
  net->ScriptInterstitialReady("ChaPing", true);
  inter->PlayInter(nullptr);
  // The close report is sent directly, so no waiting for the close button is needed.
  net->ScriptReport(Report::InterstitialClosed);
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"OnInterPlay:false", "OnInterClose:true"}));
}

// The outcome reports a video may get, and what the request's callback and events then hear.
TEST_F(AdapterTest, VideoOutcomesReachTheCallbackExactlyOnce) {
  struct Case {
    const char* what;
    std::vector<Report> reports;
    std::vector<std::string> expected;
  };
  // The first outcome settles the request: "given then abandoned" stays true. A close without an
  // outcome counts as false, and without a report nothing is answered.
  const Case cases[] = {
      {"given", {Report::RewardGiven, Report::RewardClosed}, {"callback:true", "OnVideoClose:true"}},
      {"abandoned", {Report::RewardAbandoned, Report::RewardClosed}, {"callback:false", "OnVideoClose:false"}},
      {"closed without outcome", {Report::RewardClosed}, {"callback:false", "OnVideoClose:false"}},
      {"given twice", {Report::RewardGiven, Report::RewardGiven}, {"callback:true", "OnVideoClose:true"}},
      {"given then abandoned", {Report::RewardGiven, Report::RewardAbandoned}, {"callback:true", "OnVideoClose:true"}},
      {"no report at all", {}, {}},
  };
  for (const auto& c : cases) {
    // Each case gets an adapter of its own, so no waiting request carries over.
    auto* video = Make<UPAdsVideoSDKManager>();
    video->AddListener(rec.Events<VideoEventType>());
    video->Initial({});
    // Reports are scripted here; the card's own flow stays silent.
    for (Report r : {Report::RewardGiven, Report::RewardAbandoned, Report::RewardClosed}) net->ScriptSuppress(r, true);
    net->ScriptRewardedReady(true);
    video->PlayVideo(rec.Callback());
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnVideoPlay:true"}) << c.what;
    // The reports are let through again only once the video is playing, so the ones sent below are
    // the only ones to arrive.
    for (auto& r : {Report::RewardGiven, Report::RewardAbandoned, Report::RewardClosed}) net->ScriptSuppress(r, false);
    LogCapture log;
    for (Report r : c.reports) net->ScriptReport(r);
    // One more frame before the check, so that a late second answer would be seen as well.
    Frame();
    EXPECT_EQ(rec.Take(), c.expected) << c.what;
    // Silenced again before CloseCard, because closing the card would otherwise send reports of
    // its own.
    for (Report r : {Report::RewardGiven, Report::RewardAbandoned, Report::RewardClosed}) net->ScriptSuppress(r, true);
    net->CloseCard();
    // The adapter goes away with its listener. Anything left over would appear in the next case,
    // whose first check allows only the play event.
    engine.DestroyImmediate(&video->gameObject());
    Frame();
  }
}

TEST_F(AdapterTest, VideoNotReadyAnswersFalseAfterTheCall) {
  auto* video = Make<UPAdsVideoSDKManager>();
  video->Initial({});
  EXPECT_FALSE(video->VideoIsAvaliable());
  video->PlayVideo(rec.Callback());
  EXPECT_TRUE(rec.seen.empty());
  // No card opened, so the viewer sees nothing when no video is ready.
  EXPECT_EQ(net->card().format, LocalAdNetwork::Format::None);
  Frame();
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"callback:false"});
}

TEST_F(AdapterTest, AGivenReportAfterASecondRequestPaysOnlyTheSecond) {
  auto* video = Make<UPAdsVideoSDKManager>();
  video->Initial({});
  net->ScriptRewardedReady(true);
  video->PlayVideo(rec.Callback("first"));
  net->CloseCard();  // the first showing is abandoned by the viewer
  // Throws away the answer of the first showing, so the checks below concern only the two later
  // requests.
  rec.Take();
  net->ScriptRewardedReady(true);
  video->PlayVideo(rec.Callback("first again"));
  // A second request while the first still waits answers the first at once.
  net->ScriptRewardedReady(true);
  video->PlayVideo(rec.Callback("second"));
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"first again:false"});
  // Only "second" is still waiting. "first again" was already answered with false, so the report
  // must not pay it too.
  net->ScriptReport(Report::RewardGiven);
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"second:true"});
}

TEST_F(AdapterTest, AnAbsentVideoCallbackStillRaisesTheCloseEvent) {
  auto* video = Make<UPAdsVideoSDKManager>();
  video->AddListener(rec.Events<VideoEventType>());
  video->Initial({});
  net->ScriptRewardedLoad(true);
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnVideoLoaded:true"});
  video->PlayVideo(nullptr);
  // RewardGiven alone brings OnVideoClose; no RewardClosed has to follow.
  net->ScriptReport(Report::RewardGiven);
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"OnVideoPlay:true", "OnVideoClose:true"}));
}

TEST_F(AdapterTest, ReportsAfterTheAdapterIsGoneReachNothing) {
  auto* video = Make<UPAdsVideoSDKManager>();
  video->Initial({});
  net->ScriptRewardedReady(true);
  video->PlayVideo(rec.Callback());
  // The request is still waiting when its adapter is destroyed. The report that follows must call
  // nothing, not even with false.
  engine.DestroyImmediate(&video->gameObject());
  net->ScriptReport(Report::RewardGiven);
  EXPECT_TRUE(rec.Take().empty());
}

// The network on its own clock, as a player meets it.
class LocalNetworkTimings : public ::testing::Test {
 protected:
  // Declared before net, so the engine exists by the time Instance() is called.
  Engine engine;
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  Recorder rec;
};

TEST_F(LocalNetworkTimings, VideosLoadThenGiveTheRewardWhenTheCountdownEnds) {
  auto* video = engine.CreateObject("v")->AddComponent<UPAdsVideoSDKManager>();
  video->AddListener(rec.Events<VideoEventType>());
  video->Initial({});
  EXPECT_FALSE(video->VideoIsAvaliable());
  // The extra 0.1 seconds step past the exact moment of loading, which would otherwise depend on
  // rounding.
  engine.Advance(net->timings().loadSeconds + 0.1);
  EXPECT_TRUE(video->VideoIsAvaliable());
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnVideoLoaded:true"});

  video->PlayVideo(rec.Callback());
  EXPECT_EQ(net->card().format, LocalAdNetwork::Format::Rewarded);
  EXPECT_EQ(net->card().placement, "JiLi");
  // A video can be closed from the start, unlike an interstitial, whose button comes after a
  // delay.
  EXPECT_TRUE(net->card().closeButton);
  engine.Advance(net->timings().rewardedSeconds / 2);
  EXPECT_NEAR(net->card().secondsLeft, net->timings().rewardedSeconds / 2, 0.1);
  // The second half of the countdown plus a small margin. The reward and the close event come when
  // it ends, while the card is still open.
  engine.Advance(net->timings().rewardedSeconds / 2 + 0.1);
  EXPECT_TRUE(net->card().rewardEarned);
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"OnVideoPlay:true", "callback:true", "OnVideoClose:true"}));
  net->Tap();
  EXPECT_EQ(net->taps(), 1);
  net->CloseCard();
  EXPECT_TRUE(rec.Take().empty()) << "closing after the reward adds nothing";
  // The reload time is counted out after the close, since the card was closed just before.
  engine.Advance(net->timings().reloadSeconds + 0.1);
  EXPECT_TRUE(video->VideoIsAvaliable()) << "the next video loads after the close";
}

TEST_F(LocalNetworkTimings, ClosingBeforeTheCountdownEndsAbandonsTheReward) {
  auto* video = engine.CreateObject("v")->AddComponent<UPAdsVideoSDKManager>();
  video->Initial({});
  engine.Advance(net->timings().loadSeconds + 0.1);
  video->PlayVideo(rec.Callback());
  // The three seconds must be shorter than rewardedSeconds, or the reward would already be given.
  engine.Advance(3);
  net->CloseCard();
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"callback:false"});
  EXPECT_EQ(net->card().format, LocalAdNetwork::Format::None);
}

TEST_F(LocalNetworkTimings, InterstitialsLoadForTheirPlacement) {
  auto* inter = engine.CreateObject("i")->AddComponent<UPAdsInterSDKManager>();
  inter->AddListener(rec.Events<InterEventType>());
  inter->Initial({});
  engine.Advance(net->timings().loadSeconds + 0.1);
  EXPECT_TRUE(inter->InterIsAvaliable());
  // Readiness belongs to a placement: the load for the adapter's own one leaves other names not
  // ready.
  EXPECT_FALSE(net->IsInterstitialReady("Elsewhere"));
  EXPECT_EQ(rec.Take(), std::vector<std::string>{"OnInterLoaded:true"});
}

}  // namespace
}  // namespace pelvora

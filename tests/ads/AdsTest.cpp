/*
 * Plays the game with its local ads and checks what is shown, what is paid and what reaches the
 * analytics. The tests tap and advance game time, then compare the overlay, the network's card and
 * the player's progress, which must agree. Steps for videos and interstitials rest on the
 * fixture's times: one second to load, three until an interstitial can be closed, fifteen for a
 * video. The house banner's test takes its times from the layout instead and starts the game
 * without waiting for ads.
 */
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "platform/ui/Image.h"
#include "screens/UiLayout.h"

namespace pelvora {
namespace {

using Format = LocalAdNetwork::Format;
using nlohmann::json;

class AdsTest : public testing::AdsFixture {
 protected:
  float Fill() {
    GameObject* fill = Ad("card/window/bar/fill");
    // -1 lies outside the 0 to 1 expected of the bar, so a missing bar fails the comparison.
    return fill ? fill->GetComponent<Image>()->fillAmount : -1;
  }
  // Which of the banner's lines shows, -1 for none.
  int BannerLine() {
    GameObject* lines = Ad("banner/lines");
    for (size_t i = 0; lines && i < lines->childCount(); ++i) {
      // activeSelf is the line's own flag and says nothing about the banner above it, so tests ask
      // bannerShown() first.
      if (lines->child(i)->activeSelf()) return static_cast<int>(i);
    }
    return -1;
  }
  float LayoutNumber(const char* name) {
    std::string error;
    const UiLayout* layout = UiLayout::Get(AdOverlay::kLayout, error);
    EXPECT_TRUE(layout) << error;
    // A missing layout or value is recorded as a failure and the test carries on with 0.
    auto v = layout ? layout->Number(name) : std::nullopt;
    EXPECT_TRUE(v) << name;
    return v.value_or(0);
  }
};

TEST_F(AdsTest, TheVideoCardCountsDownOnGameTimeAndPaysOnceAtItsEnd) {
  StartWithAds();
  NoIncome();
  TapDouble();
  ASSERT_TRUE(overlay().cardShown());
  EXPECT_EQ(net().card().format, Format::Rewarded);
  EXPECT_EQ(AdText("card/window/bar/count"), "Reward in 15 s");
  EXPECT_EQ(AdText("card/window/hint"), "Close now and there is no reward");
  EXPECT_TRUE(Shown(Ad("card/window/close"))) << "a video may be closed at any time";
  EXPECT_FALSE(Shown(Ad("card/window/wait")));

  engine->Advance(5);
  EXPECT_EQ(AdText("card/window/bar/count"), "Reward in 10 s");
  // A third of the bar after 5 of 15 seconds; the tolerance of 0.02 equals 0.3 s.
  EXPECT_NEAR(Fill(), 5.0f / 15, 0.02f);
  EXPECT_FALSE(progress().isDouble());
  EXPECT_EQ(progress().A_WatchTime(), 0);

  // Brings the total to 15.1 s, just past the end of the video.
  engine->Advance(10.1);
  EXPECT_TRUE(progress().isDouble());
  EXPECT_EQ(progress().A_WatchTime(), 1);
  EXPECT_EQ(AdText("card/window/bar/count"), "Reward earned!");
  EXPECT_EQ(AdText("card/window/hint"), "Close the ad and get back to your shop");
  EXPECT_FLOAT_EQ(Fill(), 1);
  // The card stays until the player closes it, and pays nothing more meanwhile or on closing.
  EXPECT_TRUE(overlay().cardShown());
  // Another 20 s with the card open would show a reward paid twice; the watch count must still be
  // 1 at the end.
  engine->Advance(20);
  TapAd("card/window/close");
  engine->Advance(2);
  EXPECT_FALSE(overlay().cardShown());
  EXPECT_EQ(net().card().format, Format::None);
  EXPECT_EQ(progress().A_WatchTime(), 1);
}

TEST_F(AdsTest, AVideoClosedBeforeItsEndPaysNothingAndCountsNoWatch) {
  StartWithAds();
  NoIncome();
  TapDouble();
  engine->Advance(5);
  TapAd("card/window/close");
  EXPECT_FALSE(overlay().cardShown());
  // Long past the end of the countdown: the reward stays given up.
  engine->Advance(20);
  EXPECT_FALSE(progress().isDouble());
  EXPECT_EQ(progress().A_WatchTime(), 0);
  EXPECT_TRUE(EventsLike("event", {{"id", "video_watched"}}).empty());
  // The button works again, and the next video loaded pays when watched through.
  ASSERT_TRUE(VideoAds::Current().IsVideoReady());
  TapDouble();
  ASSERT_TRUE(overlay().cardShown());
  // The second countdown starts from the full 15 s, so the 5 s watched of the first video do not
  // count towards it.
  engine->Advance(15.2);
  EXPECT_TRUE(progress().isDouble());
  EXPECT_EQ(progress().A_WatchTime(), 1);
}

TEST_F(AdsTest, TapsOnACardReachNeitherTheDisplayNorTheFloor) {
  StartWithAds();
  NoIncome();
  GameObject* shop = engine->Find("Shop");
  GameObject* door = shop ? shop->Find("Door") : nullptr;
  ASSERT_NE(door, nullptr);
  // Filling the experience brings up the level-up button, which gives the test something of the
  // interface to tap beneath the card.
  progress().UpdateExp(progress().shopMaxExp());
  engine->Step(1.0 / 60);
  ASSERT_TRUE(Shown(Ui("hud/level/up")));
  // Without a card, a tap on the door calls a guest.
  TapWorld(door->transform().position());
  // This tap proves that the door answers at all; without it, an unchanged count under the card
  // would prove nothing.
  ASSERT_EQ(progress().A_ClickDoor(), 1);

  TapDouble();
  ASSERT_TRUE(overlay().cardShown());
  TapWorld(door->transform().position());
  Tap("hud/level/up");
  Tap("hud/double");
  // Gives a tap that got through a second of game time to take effect before the counts are read.
  engine->Advance(1);
  EXPECT_EQ(progress().A_ClickDoor(), 1) << "the door was tapped through the card";
  EXPECT_EQ(progress().shopLevel(), 1) << "the level-up was tapped through the card";
  EXPECT_FALSE(reward().showing());
  // A tap on the card itself counts as a click on the ad, and the card stays.
  int taps = net().taps();
  // Counted as a difference, so earlier taps do not matter.
  TapAd("card/window");
  EXPECT_EQ(net().taps(), taps + 1);
  EXPECT_TRUE(overlay().cardShown());
  // Closed, the same taps reach the game again.
  TapAd("card/window/close");
  Tap("hud/level/up");
  EXPECT_EQ(progress().shopLevel(), 2);
}

TEST_F(AdsTest, TheInterstitialsCloseButtonComesAfterItsDelay) {
  StartWithAds();
  NoIncome();
  VideoAds::Current().PlayInter();
  engine->Step(1.0 / 60);
  ASSERT_TRUE(overlay().cardShown());
  EXPECT_EQ(net().card().format, Format::Interstitial);
  EXPECT_FALSE(Shown(Ad("card/window/close")));
  EXPECT_FALSE(Shown(Ad("card/window/bar")));
  EXPECT_EQ(AdText("card/window/wait"), "You can close this in 3 s");
  EXPECT_EQ(overlay().closePoint(), std::nullopt);
  // A tap where the button will be does nothing yet.
  TapAd("card/window/close");
  EXPECT_TRUE(overlay().cardShown());
  engine->Advance(1);
  EXPECT_EQ(AdText("card/window/wait"), "You can close this in 2 s");
  // With the second before it this makes 3.1 s, just over the delay of 3 s.
  engine->Advance(2.1);
  EXPECT_TRUE(Shown(Ad("card/window/close")));
  EXPECT_FALSE(Shown(Ad("card/window/wait")));
  ASSERT_TRUE(overlay().closePoint());
  TapAd("card/window/close");
  EXPECT_FALSE(overlay().cardShown());
  EXPECT_EQ(net().card().format, Format::None);
}

TEST_F(AdsTest, TheBannerShowsAndHidesWithTheNetworkAndItsCloseButtonSendsItAway) {
  StartWithAds();
  NoIncome();
  EXPECT_FALSE(overlay().bannerShown());
  ASSERT_TRUE(facade().ShowBanner(BannerAdsSDKType::UPAdsBanner));
  engine->Step(1.0 / 60);
  EXPECT_TRUE(overlay().bannerShown());
  EXPECT_EQ(AdText("banner/lines/line0/text"), "Upgrade your counters: double income for 5 minutes!");
  facade().HideBanner(BannerAdsSDKType::UPAdsBanner);
  // The overlay is read after a frame, here and after each ShowBanner, so that it can take up the
  // network's change.
  engine->Step(1.0 / 60);
  EXPECT_FALSE(overlay().bannerShown());

  ASSERT_TRUE(facade().ShowBanner(BannerAdsSDKType::UPAdsBanner));
  engine->Step(1.0 / 60);
  int taps = net().taps();
  TapAd("banner/lines");
  EXPECT_EQ(net().taps(), taps + 1);
  EXPECT_TRUE(overlay().bannerShown());
  TapAd("banner/close");
  EXPECT_FALSE(overlay().bannerShown());
  EXPECT_FALSE(facade().BannerIsShowing()) << "the adapter was not told";
}

TEST_F(AdsTest, TheHouseBannerComesInTheGameByItselfTakesTurnsAndComesBackAfterItsPause) {
  float first = LayoutNumber("bannerFirstSeconds"), show = LayoutNumber("bannerShowSeconds");
  float pause = LayoutNumber("bannerPauseSeconds"), line = LayoutNumber("bannerLineSeconds");
  ASSERT_GE(first, 5) << "the steps below need the banner to wait past the services' start";
  // Leaves room for the change of line to be seen while the banner is still up.
  ASSERT_GT(show, 2 * line + 2);
  Start();
  NoIncome();
  // With times of 20, 30, 150 and 6 s, the banner would be due from 20 to 50 and again at 200. The
  // steps then look at 19, 21, 27, 51, 199 and 202 s, close to both sides of each change.
  engine->Advance(first - 1);
  EXPECT_FALSE(overlay().bannerShown());
  engine->Advance(2);
  ASSERT_TRUE(overlay().bannerShown());
  int shown = BannerLine();
  engine->Advance(line);
  // Needs a layout with at least two lines, as a single one could not change.
  EXPECT_NE(BannerLine(), shown) << "the lines take turns";
  engine->Advance(show - line);
  EXPECT_FALSE(overlay().bannerShown());
  engine->Advance(pause - 2);
  EXPECT_FALSE(overlay().bannerShown());
  engine->Advance(3);
  ASSERT_TRUE(overlay().bannerShown());
  // Sent away early, it waits a whole pause again.
  TapAd("banner/close");
  EXPECT_FALSE(overlay().bannerShown());
  // Counted from the tap, not from when the banner would have ended by itself: one second short of
  // the pause it is still away, one second after it is back.
  engine->Advance(pause - 1);
  EXPECT_FALSE(overlay().bannerShown());
  engine->Advance(2);
  EXPECT_TRUE(overlay().bannerShown());
}

TEST_F(AdsTest, ALevelUpAndAWatchedVideoAreWrittenToTheAnalytics) {
  StartWithAds();
  NoIncome();
  progress().UpdateExp(progress().shopMaxExp());
  engine->Step(1.0 / 60);
  Tap("hud/level/up");
  ASSERT_EQ(progress().shopLevel(), 2);
  Tap("RewardPanel/window/now");
  TapDouble();
  engine->Advance(15.5);
  TapAd("card/window/close");
  engine->Step(1.0 / 60);

  EXPECT_EQ(EventsLike("userLevel", {{"level", 2}}).size(), 1u);
  // The label is the string "2" while the level above is a number; JSON equality tells them apart.
  EXPECT_EQ(EventsLike("event", {{"id", "level_up"}, {"label", "2"}}).size(), 1u);
  EXPECT_EQ(EventsLike("event", {{"id", "video_watched"}, {"label", "double income"}}).size(), 1u);
  // The reward panel that the level-up opened is a page of its own over the game's.
  EXPECT_EQ(EventsLike("pageBegin", {{"page", "RewardPanel"}}).size(), 1u);
  EXPECT_EQ(EventsLike("pageEnd", {{"page", "RewardPanel"}}).size(), 1u);
  // The game's page begins at the start and again once the panel over it has ended, hence two at
  // least.
  EXPECT_GE(EventsLike("pageBegin", {{"page", "Game"}}).size(), 2u);
}

TEST_F(AdsTest, PagesOverPagesEndInTurnAndTheOneBelowOpensAgain) {
  StartWithAds();
  NoIncome();
  Analytics& a = Analytics::Current();
  // Events already written at the start are skipped by this count. Events() flushes the writer
  // first, so the file is up to date at both readings.
  size_t before = Events().size();
  a.PageBegin("Shop");
  a.PageBegin("Dialog");
  a.PageEnd("Shop");  // under the dialog: nothing changes on screen yet
  a.PageEnd("Dialog");
  std::vector<json> lines = Events();
  ASSERT_GE(lines.size(), before);
  std::vector<std::string> seen;
  for (size_t i = before; i < lines.size(); ++i) {
    const json& e = lines[i];
    // Lines without a page are passed over, as other events may be written in between.
    if (e.contains("page")) seen.push_back(e["type"].get<std::string>() + " " + e["page"].get<std::string>());
  }
  // Beginning a page ends the one on screen, so "Shop" ends when "Dialog" begins. Ending the
  // covered "Shop" writes nothing but takes it out of the pile, so after "Dialog" the game's page
  // opens and not the shop's.
  EXPECT_EQ(seen, (std::vector<std::string>{"pageEnd Game", "pageBegin Shop", "pageEnd Shop", "pageBegin Dialog",
                                            "pageEnd Dialog", "pageBegin Game"}));
}

}  // namespace
}  // namespace pelvora

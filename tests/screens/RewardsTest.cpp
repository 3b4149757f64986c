/*
 * Covers the two ways rewards reach the player: RewardPanel for level-ups and pigs, and
 * OfflineRewardPanel for time spent away. Each offers a plain claim and a better one for a video,
 * which stays pending until ads.Answer ends it. Claimed coins and gold fly to the display before
 * they count, so the tests call Settle before they compare totals. The panels treat a video given
 * up differently: RewardPanel closes without pay, while the offline panel stays open for its plain
 * claim.
 */
#include <gtest/gtest.h>

#include "core/MathUtil.h"
#include "core/StoreKeys.h"
#include "floor/RewardEffects.h"
#include "screens/ScreensFixture.h"

namespace pelvora {
namespace {

using testing::ScreensFixture;

class RewardPanelTest : public ScreensFixture {
 protected:
  // The count is kept in the store, and a missing entry reads as 0.
  int PlainClaims() { return store->GetInt(StoreKeys::kGetRewardTime, 0); }
};

TEST_F(RewardPanelTest, EveryFourthPlainLevelUpClaimShowsAnInterstitialAndThePigsNeverCount) {
  Start();
  NoIncome();
  for (int claim = 1; claim <= 5; ++claim) {
    // The first argument chooses coins or gold, the second marks a pig's reward, and the third is
    // the amount for a plain one.
    reward().Initialize(true, false, 10);
    Tap("RewardPanel/window/now");
    EXPECT_EQ(ads.interstitials, claim >= 4 ? 1 : 0) << claim;
    // Claims 1 to 3 store 1, 2 and 3. Claim 4 shows the interstitial and sets the count back to 0,
    // and claim 5 starts again at 1 with the interstitials still at one.
    EXPECT_EQ(PlainClaims(), claim == 4 ? 0 : claim % 4) << claim;
  }
  reward().Initialize(true, true, 0);
  Tap("RewardPanel/window/now");
  reward().Initialize(false, true, 0);
  Tap("RewardPanel/window/now");
  // Still the 1 left by the fifth claim: neither the pig's coins nor its gold moved the count.
  EXPECT_EQ(PlainClaims(), 1);
  EXPECT_EQ(ads.interstitials, 1);
}

TEST_F(RewardPanelTest, ThePigsCoinRewardIsHalfAMinuteOfIncomeAndTenfoldWithAVideo) {
  Start();
  NoIncome();
  struct Case {
    float avgCoin, base;
  };
  // An income of 2 pays 2 * 30 = 60, or 600 with a video. An income of 0.5 pays 30 rather than 15,
  // so an income below 1 is paid as if it were 1.
  for (Case c : {Case{0.5f, 30}, Case{2, 60}}) {
    progress().UpdateAvgCoin(c.avgCoin);
    // The 999 must not appear anywhere: a pig's coin reward comes from the income and ignores the
    // amount handed in.
    reward().Initialize(true, true, 999);
    EXPECT_EQ(TextAt("RewardPanel/window/now/amount"), MathUtil::ReadLongNumber(c.base));
    EXPECT_EQ(TextAt("RewardPanel/window/video/amount"), MathUtil::ReadLongNumber(c.base * 10));
    EXPECT_EQ(TextAt("RewardPanel/window/video/multiple"), "X10");
    // Read again in each round, because the round before has already paid into the total.
    float coins = progress().coinFloat();
    Tap("RewardPanel/window/video");
    ads.Answer(true);
    Settle();
    EXPECT_FLOAT_EQ(progress().coinFloat(), coins + c.base * 10);
  }
}

TEST_F(RewardPanelTest, AGoldRewardWithAVideoPaysFourBars) {
  Start();
  NoIncome();
  reward().Initialize(false, true, 0);
  EXPECT_EQ(TextAt("RewardPanel/window/now/amount"), "1");
  EXPECT_EQ(TextAt("RewardPanel/window/video/amount"), "4");
  float gold = progress().Gold();
  int watched = progress().A_WatchTime();
  Tap("RewardPanel/window/video");
  ads.Answer(true);
  Settle();
  EXPECT_FLOAT_EQ(progress().Gold(), gold + 4);
  EXPECT_EQ(progress().A_WatchTime(), watched + 1);
  EXPECT_FALSE(reward().showing());
}

TEST_F(RewardPanelTest, AVideoGivenUpClosesThePanelWithoutPay) {
  Start();
  NoIncome();
  reward().Initialize(true, false, 500);
  // Taken before the video, so that any payment after the refusal, even the plain 500, would show.
  float coins = progress().coinFloat();
  Tap("RewardPanel/window/video");
  ads.Answer(false);
  Settle();
  EXPECT_FALSE(reward().showing());
  EXPECT_FLOAT_EQ(progress().coinFloat(), coins);
}

TEST_F(RewardPanelTest, WithoutAVideoThePanelStaysAndTheNoticeSaysSo) {
  Start();
  ads.ready = false;
  reward().Initialize(true, false, 500);
  Tap("RewardPanel/window/video");
  EXPECT_TRUE(reward().showing());
  // PlayVideo returned false and kept no callback. A panel left pending here would block its
  // buttons with no answer to release them.
  EXPECT_FALSE(reward().videoPending());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], XLocalization::Get("视频加载失败。"));
}

TEST_F(RewardPanelTest, WhileAVideoPlaysTheButtonsWaitAndTheAnswerPaysTheRewardItWasFor) {
  Start();
  NoIncome();
  reward().Initialize(true, false, 100);
  float coins = progress().coinFloat();
  Tap("RewardPanel/window/video");
  ASSERT_TRUE(reward().videoPending());
  // Neither the plain claim nor a second video can be had meanwhile.
  Tap("RewardPanel/window/now");
  Tap("RewardPanel/window/video");
  EXPECT_EQ(ads.videosAsked, 1);
  // A pig tapped meanwhile waits its turn; it does not change what the video pays.
  reward().Initialize(false, true, 0);
  ads.Answer(true);
  Settle();
  // A plain reward is worth five times as much with a video: 100 * 5 = 500. The gold reward queued
  // above must not replace it.
  EXPECT_FLOAT_EQ(progress().coinFloat(), coins + 100 * 5);
  ASSERT_TRUE(reward().showing());
  EXPECT_FALSE(reward().isMoney);
  // A second answer to the same video (an adapter that calls back twice) pays nothing.
  ads.Repeat(true);
  Settle();
  EXPECT_FLOAT_EQ(progress().coinFloat(), coins + 500);
}

TEST_F(RewardPanelTest, RewardsThatComeWhileOneShowsAreShownOneAfterTheOther) {
  Start();
  NoIncome();
  float coins = progress().coinFloat(), gold = progress().Gold();
  reward().Initialize(true, false, 250);
  reward().Initialize(false, true, 0);
  reward().Initialize(true, false, 40);
  // The first reward is on show and does not count as waiting.
  EXPECT_EQ(reward().waiting(), 2u);
  EXPECT_EQ(TextAt("RewardPanel/window/now/amount"), "250");
  Tap("RewardPanel/window/now");
  ASSERT_TRUE(reward().showing());
  EXPECT_EQ(TextAt("RewardPanel/window/now/amount"), "1");
  // The next reward opens within the frame of the tap that claims the last one, so no Settle is
  // needed in between. The totals are compared once at the end: 250 + 40 = 290 coins and 1 gold.
  Tap("RewardPanel/window/now");
  EXPECT_EQ(TextAt("RewardPanel/window/now/amount"), "40");
  Tap("RewardPanel/window/now");
  EXPECT_FALSE(reward().showing());
  Settle();
  EXPECT_FLOAT_EQ(progress().coinFloat(), coins + 290);
  EXPECT_FLOAT_EQ(progress().Gold(), gold + 1);
}

TEST_F(RewardPanelTest, ThePigsPanelOutcomesOpenThePanel) {
  Start();
  NoIncome();
  int coinPanels = 0, goldPanels = 0, bursts = 0;
  // The outcome differs from pig to pig, so thirty are tapped and each of the three outcomes has
  // to turn up at least once.
  for (int i = 0; i < 30; ++i) {
    GameObject* pig = engine->Instantiate("FeiZhu");
    pig->GetComponent<FeiZhu>()->OnClick();
    engine->Step(1.0 / 60);
    if (!reward().showing()) {
      ++bursts;
      continue;
    }
    (reward().isMoney ? coinPanels : goldPanels)++;
    // Closes the panel before the next pig, so that showing() speaks for that pig alone and
    // nothing queues up.
    Tap("RewardPanel/window/now");
  }
  EXPECT_GT(coinPanels, 0);
  EXPECT_GT(goldPanels, 0);
  EXPECT_GT(bursts, 0);
}

TEST_F(RewardPanelTest, ARewardWithoutABurstToFlyIsCreditedAtOnce) {
  Start();
  NoIncome();
  // Leaves both kinds of reward without a template to spawn. There is no Settle before the checks,
  // since the credit must be there as soon as generateCoin returns.
  map().MoneyItem.clear();
  map().GoldItem = "NoSuchTemplate";
  float coins = progress().coinFloat(), gold = progress().Gold();
  map().generateCoin(true, 5, 120);
  map().generateCoin(false, 2, 2);
  EXPECT_FLOAT_EQ(progress().coinFloat(), coins + 120);
  EXPECT_FLOAT_EQ(progress().Gold(), gold + 2);
}

class OfflineRewardTest : public ScreensFixture {
 protected:
  // Finds the panel open or closed, but needs a loaded scene, as the result is dereferenced
  // unchecked.
  OfflineRewardPanel& panel() { return *Ui("panel_OfflineReward")->GetComponent<OfflineRewardPanel>(); }
  bool Open() { return Shown(Ui("panel_OfflineReward")); }
  // Leaves as the player does (the game goes to the background) and comes back after `seconds`.
  void AwayFor(double seconds) {
    // The clock moves while the game is paused, so the shift counts as absence and not as play.
    // The frame after the return gives the panel its chance to open.
    engine->Pause(true);
    clock->Shift(seconds);
    engine->Pause(false);
    engine->Step(1.0 / 60);
  }
  // Writes the moment of leaving straight into the store, so call it before StartGame. A negative
  // value puts that moment in the future, as if the clock had been set back.
  void LeftAgo(double seconds) {
    if (!engine) NewEngine();
    store->SetString(StoreKeys::kLastTimeGetReward, clock->Now().AddSeconds(-seconds).ToText());
  }
};

TEST_F(OfflineRewardTest, ReturningAfterMoreThanAMinuteOpensThePanel) {
  Start();
  // Exactly 60 s is not enough, 61 s is. The second absence is counted from its own pause: both
  // together would be 121 s and read 2m:1s.
  AwayFor(60);
  EXPECT_FALSE(Open());
  AwayFor(61);
  ASSERT_TRUE(Open());
  EXPECT_EQ(TextAt("panel_OfflineReward/window/time"), XLocalization::Get("上次访问后经过了:") + " 1m:1s");
}

TEST_F(OfflineRewardTest, TheAwayTimeReadsInHoursMinutesAndSeconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Hours and minutes that are zero are left out, seconds stay: 7207 = 2 * 3600 + 7 reads "2h:7s".
  // Hours do not turn into days, so 90000 s is 25h.
  for (Case c : {Case{59, "59s"}, Case{3600, "1h:0s"}, Case{7207, "2h:7s"}, Case{3725, "1h:2m:5s"}, Case{0, "0s"},
                 Case{90000, "25h:0s"}}) {
    EXPECT_EQ(OfflineRewardPanel::AwayText(c.seconds), c.text) << c.seconds;
  }
}

TEST_F(OfflineRewardTest, APlainClaimPaysTheAbsenceOnceEvenAfterACrash) {
  LeftAgo(7200);
  // StartGame rather than Start, because Start closes the offline panel that this test needs open.
  StartGame();
  ASSERT_TRUE(Open());
  NoIncome();
  float reward = panel().reward;
  EXPECT_GT(reward, 100);
  float coins = progress().coinFloat();
  Tap("panel_OfflineReward/window/take");
  EXPECT_FALSE(Open());
  Settle();
  EXPECT_NEAR(progress().coinFloat(), coins + reward, reward * 1e-6);
  EXPECT_DOUBLE_EQ(OfflineRewardPanel::paidThisRun, reward);
  // The claim moved the moment of leaving: a crash now (no quit, no pause) and a start right
  // after pay nothing again.
  engine.reset();
  NewEngine();
  StartGame();
  EXPECT_FALSE(Open());
  // The same bound the real reward had to exceed above, so paying the two hours again would fail
  // here.
  EXPECT_LT(progress().OfflineRewardGold(), 100);
}

TEST_F(OfflineRewardTest, ADoubledClaimWaitsForItsVideoAndPaysTwice) {
  LeftAgo(7200);
  StartGame();
  ASSERT_TRUE(Open());
  NoIncome();
  float reward = panel().reward;
  float coins = progress().coinFloat();
  Tap("panel_OfflineReward/window/double");
  ASSERT_TRUE(panel().videoPending());
  // The plain claim and the close wait for the video's answer.
  Tap("panel_OfflineReward/window/take");
  Tap("panel_OfflineReward/window/close");
  EXPECT_TRUE(Open());
  ads.Answer(true);
  EXPECT_FALSE(Open());
  Settle();
  // The video pays the reward twice in all, not twice on top of a plain claim. The tap on the
  // plain claim during the video must have added nothing.
  EXPECT_NEAR(progress().coinFloat(), coins + 2 * reward, reward * 1e-5);
  EXPECT_EQ(progress().A_WatchTime(), 1);
}

TEST_F(OfflineRewardTest, AVideoGivenUpLeavesThePlainClaim) {
  LeftAgo(7200);
  StartGame();
  NoIncome();
  float reward = panel().reward;
  float coins = progress().coinFloat();
  Tap("panel_OfflineReward/window/double");
  ads.Answer(false);
  // The refusal ends the pending state but not the offer, so the plain claim still pays the single
  // amount.
  ASSERT_TRUE(Open());
  Tap("panel_OfflineReward/window/take");
  Settle();
  EXPECT_NEAR(progress().coinFloat(), coins + reward, reward * 1e-6);
}

TEST_F(OfflineRewardTest, AClockSetBackPaysNothingAndOpensNothing) {
  // Three hours ahead of the clock, which makes the time away negative.
  LeftAgo(-3 * 3600);
  StartGame();
  EXPECT_FALSE(Open());
  EXPECT_EQ(progress().OfflineRewardGold(), 0);
  // Asks for the reward directly, past the check that kept the panel shut. The negative time must
  // count as none: reward 0 and the text "0s".
  panel().SetOfflineReward(nullptr);
  EXPECT_EQ(panel().reward, 0);
  EXPECT_EQ(TextAt("panel_OfflineReward/window/time"), XLocalization::Get("上次访问后经过了:") + " 0s");
  AwayFor(30);
  EXPECT_FALSE(Open());
}

}  // namespace
}  // namespace pelvora

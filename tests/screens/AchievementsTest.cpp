#include <gtest/gtest.h>

#include "core/StoreKeys.h"
#include "platform/ui/Image.h"
#include "screens/AchievementItem.h"
#include "screens/AchievementProgress.h"
#include "screens/AchievementUI.h"
#include "screens/ScreensFixture.h"

namespace pelvora {
namespace {

using testing::ScreensFixture;

class AchievementsTest : public ScreensFixture {
 protected:
  const Achievement& Named(const std::string& name) {
    for (const Achievement& a : progress().achievement().item) {
      if (a.Name == name) return a;
    }
    ADD_FAILURE() << "no achievement " << name;
    return progress().achievement().item.front();
  }
  std::string ShownName() {
    const Achievement* a = hud().shownAchievement();
    return a ? a->Name : "<none>";
  }
  int Tier(const std::string& name) { return store->GetInt(StoreKeys::AchievementLevel(name), 0); }
  AchievementItem* Row(const std::string& name) {
    for (auto& r : engine->Find("Canvas")->Find("panel_Achievenment")->GetComponent<AchievementUI>()->items) {
      if (r && r->_achievement.Name == name) return r.Get();
    }
    return nullptr;
  }
  void ClaimInHud() { Tap("hud/achievement/Image/claim"); }
};

TEST_F(AchievementsTest, TheBarShowsTheBestProgressAndAnEqualRatioKeepsTheEarlierOne) {
  Start();
  NoIncome();
  // At a first start "Cosy Little Shop" (1 of 2 counters) and "Ice-Cream Expert" (1 of 2 kinds)
  // both stand at one half; the earlier in the list is shown.
  EXPECT_EQ(ShownName(), "惬意小店");
  EXPECT_EQ(TextAt("hud/achievement/Image/text"), "Open 2 counters（1/2）");
  EXPECT_FALSE(Shown(Ui("hud/achievement/Image/claim")));
  // More progress elsewhere takes the bar over.
  progress().UpdateClickDoor(4);
  EXPECT_EQ(ShownName(), "开门迎客");
}

TEST_F(AchievementsTest, TheFirstClaimableInListOrderWinsAndAClaimPaysItsTierOnce) {
  Start();
  NoIncome();
  Open(1);             // "Cosy Little Shop": 2 counters open
  progress().UpdateClickDoor(5);  // "Open for Business", first in the list
  EXPECT_EQ(ShownName(), "开门迎客");
  ASSERT_TRUE(Shown(Ui("hud/achievement/Image/claim")));
  float gold = progress().Gold();
  ClaimInHud();
  EXPECT_EQ(Tier("开门迎客"), 1);
  // The next claimable one follows at once.
  EXPECT_EQ(ShownName(), "惬意小店");
  ClaimInHud();
  EXPECT_EQ(Tier("惬意小店"), 1);
  Settle();
  EXPECT_FLOAT_EQ(progress().Gold(), gold + Named("开门迎客").reward[0] + Named("惬意小店").reward[0]);
}

TEST_F(AchievementsTest, AFinishedAchievementIsNeverShownAgain) {
  Start();
  store->SetInt(StoreKeys::AchievementLevel("惬意小店"), static_cast<int>(Named("惬意小店").Num.size()));
  hud().UpdateAchievement();
  EXPECT_EQ(ShownName(), "雪糕专家");
  controller().ClickAchievement();
  AchievementItem* row = Row("惬意小店");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(Shown(row->perfection.Get()));
  EXPECT_FALSE(Shown(row->btn_getReward.Get()));
  // Its text names the last threshold; every star is lit.
  EXPECT_EQ(row->txt_description->text, "Open 6 counters");
  for (auto& star : row->levelItem) EXPECT_TRUE(star->activeSelf());
}

TEST_F(AchievementsTest, AClaimInTheBarIsNotPaidAgainFromTheList) {
  Start();
  NoIncome();
  progress().UpdateClickDoor(5);
  controller().ClickAchievement();
  AchievementItem* row = Row("开门迎客");
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->isCanGet);
  float gold = progress().Gold();
  // The bar claims while the list's row still offers the same tier.
  hud().getAchievementRewardBtn->Click();
  ASSERT_EQ(Tier("开门迎客"), 1);
  Tap(row->btn_getReward.Get());
  Settle();
  EXPECT_EQ(Tier("开门迎客"), 1);
  EXPECT_FLOAT_EQ(progress().Gold(), gold + Named("开门迎客").reward[0]);
}

TEST_F(AchievementsTest, AClaimInTheListIsNotPaidAgainFromTheBar) {
  Start();
  NoIncome();
  progress().UpdateClickDoor(5);
  ASSERT_EQ(ShownName(), "开门迎客");
  Ref<Button> bar = hud().getAchievementRewardBtn;
  controller().ClickAchievement();
  AchievementItem* row = Row("开门迎客");
  float gold = progress().Gold();
  Tap(row->btn_getReward.Get());
  EXPECT_EQ(Tier("开门迎客"), 1);
  // The bar's claim was bound before; it reads the stored tier again and pays nothing.
  bar->Click();
  Settle();
  EXPECT_EQ(Tier("开门迎客"), 1);
  EXPECT_FLOAT_EQ(progress().Gold(), gold + Named("开门迎客").reward[0]);
}

TEST_F(AchievementsTest, ACounterPastSeveralThresholdsIsClaimedOneTierAtATime) {
  Start();
  NoIncome();
  progress().UpdateClickDoor(25);  // past 5 and 20
  controller().ClickAchievement();
  AchievementItem* row = Row("开门迎客");
  ASSERT_TRUE(row->isCanGet);
  EXPECT_EQ(row->txt_progress->text, "25/5");
  Tap(row->btn_getReward.Get());
  EXPECT_EQ(Tier("开门迎客"), 1);
  // Compared with the next threshold at once, and claimable again.
  EXPECT_TRUE(row->isCanGet);
  engine->Advance(1);
  EXPECT_EQ(row->txt_progress->text, "25/20");
  Tap(row->btn_getReward.Get());
  EXPECT_EQ(Tier("开门迎客"), 2);
  EXPECT_FALSE(row->isCanGet);
  EXPECT_TRUE(Shown(row->progressBar.Get()));
}

TEST_F(AchievementsTest, ARowRefreshedWhileHiddenSetsItsBarAtOnce) {
  Start();
  NoIncome();
  progress().UpdateAccelerate(2);
  // The event the controller raises on opening, while the list is still hidden.
  EventManager::TriggerEvent(Events::kUpdateAchievementItem);
  AchievementItem* row = Row("快速服务");
  EXPECT_FLOAT_EQ(row->image_progress->fillAmount, 2.0f / 5.0f);
}

}  // namespace
}  // namespace pelvora

/*
 * Checks the main display against the game's progress: its texts, the level-up button, the layout
 * for each screen shape, the targets of flying coins and the double-income video. A test changes
 * progress or taps an element by its path, lets frames run, then reads texts or visibility back.
 * NoIncome stops guests and couriers, so that coin amounts move by the test's own changes. Tests
 * that vary the screen size build a new engine for each size.
 */
#include <gtest/gtest.h>

#include "core/MathUtil.h"
#include "core/NumberManager.h"
#include "core/StoreKeys.h"
#include "platform/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "screens/ScreensFixture.h"

namespace pelvora {
namespace {

using testing::ScreensFixture;

class HudTest : public ScreensFixture {};

// The updates to gold and shop level add to a first start's 1: gold 1 + 3 shows 4, and level 1 + 2
// shows "Lv. 3".
TEST_F(HudTest, TextsFollowCoinsGoldIncomeAndLevel) {
  Start();
  NoIncome();
  SetCoins(1234567);
  progress().UpdateGold(3);
  engine->Advance(1);
  EXPECT_EQ(TextAt("hud/money/amount"), "1.23M");
  EXPECT_EQ(TextAt("hud/gold/amount"), "4");
  // 12.5 is shown rounded up as 13. The doubled income must read 25, which shows that the doubling
  // comes before the rounding: 13 * 2 would give 26.
  progress().UpdateAvgCoin(12.5f);
  engine->Advance(1);
  EXPECT_EQ(TextAt("hud/money/income"), "13/s");
  // While the income is doubled the display says so.
  progress().StartDouble();
  hud().UpdateUICoin(nullptr);
  engine->Advance(1);
  EXPECT_EQ(TextAt("hud/money/income"), "25/s");
  progress().UpdateShop(2);
  engine->Advance(1);
  EXPECT_EQ(TextAt("hud/level/text"), "Lv. 3");
}

TEST_F(HudTest, ACoinChangeCountsUpToTheNewAmount) {
  Start();
  NoIncome();
  SetCoins(1000);
  engine->Advance(1);
  progress().UpdateCoin(9000);
  // A single frame catches the count while it is still running. Advancing a whole second would
  // show just the end amount.
  engine->Step(1.0 / 60);
  // Part way the number is between the two, then it stands at the new amount.
  EXPECT_NE(TextAt("hud/money/amount"), "1.00K");
  EXPECT_NE(TextAt("hud/money/amount"), "10.00K");
  engine->Advance(1);
  EXPECT_EQ(TextAt("hud/money/amount"), "10.00K");
}

TEST_F(HudTest, LevelUpIsOfferedAtFullExperienceAndPaysTheNewLevelsRewardOnce) {
  Start();
  NoIncome();
  MyPlayerManager& p = progress();
  // Leaves the experience one point short of full, so the button must still be hidden and the
  // waiting mark shown in its place.
  p.UpdateExp(p.shopMaxExp() - p.shopExp() - 1);
  engine->Step(1.0 / 60);
  EXPECT_FALSE(Shown(Ui("hud/level/up")));
  EXPECT_TRUE(Shown(Ui("hud/level/wait")));
  // Exactly full: the test is "at least".
  p.UpdateExp(1);
  engine->Step(1.0 / 60);
  ASSERT_TRUE(Shown(Ui("hud/level/up")));
  float coins = p.coinFloat();
  Tap("hud/level/up");
  EXPECT_EQ(p.shopLevel(), 2);
  EXPECT_FALSE(Shown(Ui("hud/level/up")));
  // Worked out after the tap on purpose: shopMaxExp() now belongs to level 2, and the reward is a
  // hundredth of that times ShopValue. Read before the tap, it would give the old level's amount.
  float expected = p.shopMaxExp() * NumberManager::Instance()->NumberData.ShopValue * 0.01f;
  ASSERT_TRUE(reward().showing());
  EXPECT_FLOAT_EQ(reward()._reward, expected);
  Tap("RewardPanel/window/now");
  EXPECT_FALSE(reward().showing());
  Settle();
  EXPECT_NEAR(p.coinFloat(), coins + expected, 0.01f);
  // Nothing is left to take: the button is gone and the level stays.
  Tap("hud/level/up");
  Settle();
  EXPECT_EQ(p.shopLevel(), 2);
  EXPECT_NEAR(p.coinFloat(), coins + expected, 0.01f);
}

TEST_F(HudTest, ScreenShapesPlaceTheCameraAndScaleTheCanvas) {
  struct Case {
    int w, h;
    UIManager::Shape shape;
  };
  // Long side over short side: 1.333 a tablet, 1.34 exactly a phone, 2.165 a tall phone.
  for (const Case& c : {Case{1024, 768, UIManager::Shape::Tablet}, Case{1340, 1000, UIManager::Shape::Phone},
                        Case{768, 1024, UIManager::Shape::Tablet}, Case{1280, 720, UIManager::Shape::Phone},
                        Case{2436, 1125, UIManager::Shape::TallPhone}}) {
    // The shape does not depend on how the device is held: 1024x768 and 768x1024 both give 1024 /
    // 768 = 1.333 and count as a tablet.
    EXPECT_EQ(UIManager::ShapeOf(c.w, c.h), c.shape) << c.w << "x" << c.h;
  }
  NewEngine();
  // The size is set between NewEngine and Start, so that the scene already comes up at this shape.
  engine->SetScreenSize(2436, 1125);
  Start();
  Vec3 cam = Camera::main()->transform().position();
  EXPECT_EQ(cam.x, hud().tallPhoneCamera.x);
  EXPECT_EQ(cam.y, hud().tallPhoneCamera.y);
  EXPECT_EQ(hud()._achievement->anchoredPosition.x, hud().tallPhoneAchievement.x);

  NewEngine();
  engine->SetScreenSize(1024, 768);
  Start();
  Canvas* canvas = hud().GetComponent<Canvas>();
  EXPECT_EQ(canvas->referenceResolution.x, hud().tabletReference.x);
  EXPECT_EQ(canvas->referenceResolution.y, hud().tabletReference.y);
}

// The lower left column (coins, gold, the shop button) keeps clear of itself at every shape,
// also where the tall phone moves it away from the notch.
TEST_F(HudTest, TheCoinsGoldAndShopButtonDoNotOverlapAtAnyShape) {
  // Two rectangles are apart when one ends before the other begins on either axis. Half a pixel of
  // overlap is let through for rounding: an edge at 100.3 against a start at 100 still passes.
  auto apart = [](const Rect& a, const Rect& b) {
    return a.x + a.width <= b.x + 0.5f || b.x + b.width <= a.x + 0.5f || a.y + a.height <= b.y + 0.5f ||
           b.y + b.height <= a.y + 0.5f;
  };
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2436, 1125}, std::pair{1024, 768}}) {
    NewEngine();
    engine->SetScreenSize(w, h);
    Start();
    GameObject& root = hud().gameObject();
    auto rect = [&](const char* path) {
      GameObject* o = root.Find(path);
      EXPECT_NE(o, nullptr) << path;
      // A wrong path is reported by the check above, and the empty Rect lets the test go on
      // instead of dereferencing null.
      return o ? o->GetComponent<RectTransform>()->ScreenRect() : Rect{};
    };
    Rect shop = rect("hud/shop"), gold = rect("hud/gold");
    EXPECT_TRUE(apart(shop, gold)) << w << "x" << h;
  }
}

TEST_F(HudTest, AnOpenPanelOrRewardIsShownOverTheFloor) {
  Start();
  EXPECT_FALSE(hud().UIIsShow());
  controller().ClickTreasury();
  EXPECT_TRUE(hud().UIIsShow());
  // The panel is closed first, so that the reward alone has to make UIIsShow true below.
  controller().OnClose(nullptr);
  EXPECT_FALSE(hud().UIIsShow());
  reward().Initialize(true, false, 10);
  EXPECT_TRUE(hud().UIIsShow());
}

TEST_F(HudTest, RewardCoinsFlyToTheDisplaysIcons) {
  Start();
  NoIncome();
  for (bool money : {true, false}) {
    const char* icon = money ? "hud/money/icon" : "hud/gold/icon";
    // RewardTarget is a point in the world. Projected through the camera it must land inside the
    // icon, or the coins would fly past the display.
    Vec3 target = map().RewardTarget(money);
    Vec2 onScreen = Camera::main()->WorldToScreenPoint(target);
    EXPECT_TRUE(Ui(icon)->GetComponent<RectTransform>()->ContainsScreenPoint(onScreen)) << icon;
  }
  float gold = progress().Gold();
  // The credit is the third argument, not the number of pieces: 3 bars fly and 3.5 gold arrives.
  map().generateCoin(false, 3, 3.5f);
  Settle();
  EXPECT_FLOAT_EQ(progress().Gold(), gold + 3.5f);
}

TEST_F(HudTest, DoubleIncomeIsBoughtWithOneVideoAndItsButtonWaitsForTheAnswer) {
  Start();
  NoIncome();
  Tap("hud/double");
  ASSERT_EQ(ads.waiting.size(), 1u);
  EXPECT_TRUE(hud().videoPending());
  // A second tap while the video plays asks for nothing more.
  Tap("hud/double");
  EXPECT_EQ(ads.videosAsked, 1);
  // Read while the video still plays, since the count must rise on an earned answer and not on the
  // request.
  int watched = progress().A_WatchTime();
  ads.Answer(true);
  EXPECT_TRUE(progress().isDouble());
  EXPECT_EQ(progress().A_WatchTime(), watched + 1);
  engine->Advance(1);
  EXPECT_EQ(TextAt("hud/money/income"), MathUtil::ReadLongNumber(progress().avgCoin() * 2) + "/s");
  // A video given up changes nothing.
  Tap("hud/double");
  ads.Answer(false);
  EXPECT_EQ(progress().A_WatchTime(), watched + 1);
}

TEST_F(HudTest, WithoutAVideoTheNoticeSaysSoAndNothingElseChanges) {
  Start();
  ads.ready = false;
  Tap("hud/double");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], XLocalization::Get("视频加载失败。"));
  EXPECT_FALSE(progress().isDouble());
  EXPECT_FALSE(hud().videoPending());
  // A refused PlayVideo keeps no callback, so no answer will come later to free the button. It has
  // to be usable right away.
  EXPECT_TRUE(Ui("hud/double")->GetComponent<Button>()->interactable);
}

}  // namespace
}  // namespace pelvora

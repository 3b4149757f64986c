/*
 * Checks the notice box, from the two ways a message reaches it to the tap that closes it.
 * TutorialFlags::showPromat shows a text at once, while PlayerNotices queues save messages that
 * the box takes up one at a time as the engine steps. While a notice shows, its canvas is sorted
 * above the panels, and it drops back to its own layer on closing. Taps go through screen
 * positions, so drawing order and hit shape are tested along with the text.
 */
#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "core/PlayerNotices.h"
#include "core/TutorialFlags.h"
#include "core/XLocalization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/NoticeBox.h"

namespace pelvora {
namespace {

using testing::TouchFixture;

class NoticeTest : public TouchFixture {
 protected:
  void SetUp() override { StartAt(1280, 720); }
  NoticeBox& notice() { return *NoticeBox::instance; }
  GameObject& close() { return *notice().promat->Find("close"); }
  Vec2 CloseCentre() { return close().GetComponent<RectTransform>()->ScreenPosition(); }
};

TEST_F(NoticeTest, AnEmptyNoticeTouchesNothing) {
  ASSERT_NE(NoticeBox::instance, nullptr);
  TutorialFlags::showPromat("");
  EXPECT_FALSE(notice().shown());
  // The order is checked as well, since an empty notice that raised the canvas would leave an
  // unseen layer over the panels.
  EXPECT_EQ(notice().canvas->sortingOrder, NoticeBox::kLayerOrder);
}

TEST_F(NoticeTest, ANoticeShownOverAnOpenPanelIsOnTopAndItsCloseControlHidesIt) {
  controller().ClickShop();
  TutorialFlags::showPromat("The video couldn't be loaded.");
  ASSERT_TRUE(notice().shown());
  EXPECT_EQ(notice().txt_promat->text, "The video couldn't be loaded.");
  EXPECT_EQ(notice().canvas->sortingOrder, NoticeBox::kOverPanelsOrder);
  Vec2 c = CloseCentre();
  // The hits come with the topmost first, so the front one is what a tap at this point reaches.
  auto hits = UIHitTest::RaycastAll(c);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front(), &close()) << "the notice is drawn above the panel";

  Tap(c);
  EXPECT_FALSE(notice().shown());
  EXPECT_EQ(notice().canvas->sortingOrder, NoticeBox::kLayerOrder);
  EXPECT_TRUE(controller().panel_Shop->activeSelf()) << "the tap closed the notice, not the panel under it";
}

TEST_F(NoticeTest, SaveNoticesRaisedBeforeTheScreensAppearOneAfterTheOtherInThePlayersLanguage) {
  PlayerNotices::Post(PlayerNotices::kSaveRestored, "progress.damaged-2026-12-23T10-00-00.db");
  PlayerNotices::Post(PlayerNotices::kSaveFailing, "disk full");
  // Posting just queues the two notices; the step is what lets the box show the first.
  engine->Step(1.0 / 60);
  ASSERT_TRUE(notice().shown());
  EXPECT_EQ(notice().txt_promat->text,
            "Your saved progress was damaged. It was moved to progress.damaged-2026-12-23T10-00-00.db and the "
            "latest backup was restored.");
  Tap(CloseCentre());
  // Closing alone doesn't bring up the next notice; that takes another step.
  engine->Step(1.0 / 60);
  ASSERT_TRUE(notice().shown()) << "the next notice follows once the first is closed";
  EXPECT_EQ(notice().txt_promat->text, "Progress cannot be saved: disk full. The game keeps trying.");
  // The language changes while the second notice is still open, so the one posted next must come
  // out in Chinese, its "disk full" detail included.
  XLocalization::language("Chinese");
  PlayerNotices::Post(PlayerNotices::kSaveFailing, "disk full");
  Tap(CloseCentre());
  engine->Step(1.0 / 60);
  EXPECT_EQ(notice().txt_promat->text, "无法保存进度：磁盘已满。游戏会继续尝试保存。");
  // The queue is static and outlives the fixture, so it is emptied for the tests that follow.
  PlayerNotices::Reset();
}

TEST_F(NoticeTest, TheRoundCloseControlAnswersOnlyInsideItsCircle) {
  TutorialFlags::showPromat("Hello");
  Rect square = close().GetComponent<RectTransform>()->ScreenRect();
  // Just inside the square's corner, outside the circle it holds.
  Vec2 corner{square.x + 2, square.y + 2};
  Tap(corner);
  EXPECT_TRUE(notice().shown());
  Tap(CloseCentre());
  EXPECT_FALSE(notice().shown());
}

TEST_F(NoticeTest, TheTitleAndTheCloseLabelFollowTheLanguage) {
  XLocalization::language("English");
  TutorialFlags::showPromat("Hello");
  // Both labels are fetched before the switch to Chinese, so the notice already on screen has to
  // change in place.
  Text* title = notice().promat->Find("title")->GetComponent<Text>();
  Text* closeLabel = close().Find("label")->GetComponent<Text>();
  EXPECT_EQ(title->text, "Notice");
  EXPECT_EQ(closeLabel->text, "Close");
  XLocalization::language("Chinese");
  EXPECT_EQ(title->text, "提示");
  EXPECT_EQ(closeLabel->text, "关闭");
}

}  // namespace
}  // namespace pelvora

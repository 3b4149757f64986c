/*
 * Drives the on-screen test panel and the demo component against a running reference server. The
 * fixture logs in, adds the panel and steps a frame, after which a test presses buttons by row and
 * column and watches the panel's label, the log, the opened links or the server's store. Server
 * answers come from other threads, so such results are awaited with StepUntil, while local effects
 * are checked right after the press. The panel's open and hidden flags are static and outlive a
 * test unless reset.
 */
#include "BackendFixture.h"
#include "platform/UrlOpener.h"
#include "services/facade/SDKBinding.h"
#include "services/facade/SDKDemo.h"
#include "services/facade/TestSDK.h"
#include "services/net/SDKService.h"
#include "services/update/SDKBundleUpdate.h"

namespace pelvora {
namespace {

using testing::StepUntil;

// The game's services against the reference server, logged in, with the panel over them.
class TestPanel : public testing::WithServer {
 protected:
  // Statics are reset before the panel exists, so it starts closed whatever an earlier test did.
  TestPanel() {
    TestSDK::ResetStatics();
    UrlOpener::Set(opener);
    NewStart();
    facade = engine->CreateObject("SDKBinding")->AddComponent<SDKBinding>();
    // The account stays empty until the login answer has been handled. EXPECT is used because a
    // constructor cannot contain gtest's fatal assertions.
    EXPECT_TRUE(StepUntil(*engine, [] { return !SDKService::Instance()->_taviAccount.empty(); }));
    panel = engine->CreateObject("TestSDK")->AddComponent<TestSDK>();
    // The button list is filled by a frame, so one runs here and tests can read or press buttons
    // at once.
    engine->Step(1.0 / 60);
  }
  ~TestPanel() override {
    TestSDK::ResetStatics();
    UrlOpener::Set(nullptr);
  }
  // Presses a drawn button and runs the frame that handles it.
  void Press(int row, int column) {
    // A failed ASSERT leaves only Press, not the test that called it. A press on a cell without a
    // drawn button is refused by Click.
    ASSERT_TRUE(panel->Click(row, column)) << row << "," << column;
    engine->Step(1.0 / 60);
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (const auto& b : panel->buttons()) out.push_back(b.label);
    return out;
  }

  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  // Plain pointers that do not own: both components sit on objects created through the engine, so
  // they must not be used once it is gone.
  SDKBinding* facade = nullptr;
  TestSDK* panel = nullptr;
};

TEST_F(TestPanel, TheLayoutFollowsTheScreenWidth) {
  EXPECT_FLOAT_EQ(TestSDK::startPos_x, 51.2f);
  EXPECT_FLOAT_EQ(TestSDK::startPos_y, 51.2f);
  EXPECT_FLOAT_EQ(TestSDK::buttonSize_Width, 102.4f);
  EXPECT_FLOAT_EQ(TestSDK::buttonSize_Height, 61.44f);
  // The arguments are row, then column, with a gap of 20 between cells. For (1, 2), x is 51.2 + 2
  // * 122.4 = 296 and y is 51.2 + 81.44 = 132.64.
  Rect r = TestSDK::ButtonRect(1, 2);
  EXPECT_FLOAT_EQ(r.x, 51.2f + 2 * (20 + 102.4f));
  EXPECT_FLOAT_EQ(r.y, 51.2f + 1 * (20 + 61.44f));
  EXPECT_FLOAT_EQ(r.width, 102.4f);
  Rect first = TestSDK::ButtonRect(0, 9);
  // One unit inside the corner keeps the point clear of the edge, so rounding cannot decide the
  // hit.
  auto at = panel->ButtonAt(first.x + 1, first.y + 1);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->label, "测试");
  EXPECT_FALSE(panel->ButtonAt(r.x + 1, r.y + 1));  // not drawn while the panel is closed
}

TEST_F(TestPanel, TheTestButtonOpensThePanelAndHideRemovesItForTheRun) {
  EXPECT_EQ(Labels(), std::vector<std::string>{"测试"});
  EXPECT_FALSE(panel->Click(0, 0));
  Press(0, 9);
  // Press has already run the frame that handles the click; another one draws the changed set of
  // buttons before they are counted.
  engine->Step(1.0 / 60);
  EXPECT_TRUE(TestSDK::TEST);
  EXPECT_EQ(panel->buttons().size(), 20u);
  Press(0, 9);
  engine->Step(1.0 / 60);
  EXPECT_EQ(Labels(), std::vector<std::string>{"测试"});
  // The panel is closed at this point and shows one button, so it must be opened again before the
  // hide button at (1, 9) can be pressed.
  Press(0, 9);
  engine->Step(1.0 / 60);
  Press(1, 9);
  engine->Step(1.0 / 60);
  EXPECT_TRUE(TestSDK::HIDE);
  EXPECT_TRUE(panel->buttons().empty());
  // Once hidden, even the cell that opens the panel refuses a click, so only resetting the statics
  // brings it back.
  EXPECT_FALSE(panel->Click(0, 9));
}

TEST_F(TestPanel, TheButtonsReachTheFacadeAndItsServices) {
  Press(0, 9);
  engine->Step(1.0 / 60);
  LogCapture log;

  Press(3, 0);  // Get Server Time
  // The label starts empty, so any text in it is the answer to this press.
  ASSERT_TRUE(StepUntil(*engine, [&] { return !panel->logLabel.empty(); }));
  // The bound checks the unit as well: a present-day time in seconds has ten digits and would fall
  // far below it.
  EXPECT_GT(std::stoll(panel->logLabel), 1600000000000LL);

  Press(3, 2);  // Up Rank score
  ASSERT_TRUE(StepUntil(*engine, [&] { return !server->store().Ranks().empty(); }));
  EXPECT_EQ(server->store().Ranks()[0].userName, "DEBUG");
  // The tolerance allows for a float on the way: 11.2 as a float differs from the double by about
  // 2e-7.
  EXPECT_NEAR(server->store().Ranks()[0].score, 11.2, 1e-6);

  // Without the clear, the server time still in the label would end the wait below at once. The
  // rank expected there is the one uploaded by the previous step.
  panel->logLabel.clear();
  Press(3, 3);  // Show Today Rank
  ASSERT_TRUE(StepUntil(*engine, [&] { return !panel->logLabel.empty(); }));
  EXPECT_NE(panel->logLabel.find("\"userName\":\"DEBUG\""), std::string::npos) << panel->logLabel;

  Press(1, 0);  // 评论
  EXPECT_EQ(opener->opened(),
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.pelvora"});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "True"));

  Press(0, 0);  // Video, before the facade is ready
  EXPECT_TRUE(log.Contains(LogLevel::Error, "False"));

  Press(2, 2);  // 下载网络配置: the server holds no list
  // An absent list must end the check as a failure and clear the busy state, not leave it waiting.
  ASSERT_TRUE(StepUntil(*engine, [] { return !SDKBundleUpdate::Instance()->busy(); }));
  EXPECT_EQ(SDKBundleUpdate::Instance()->lastCheck().kind, SDKBundleUpdate::Outcome::Kind::Failed);

  Press(4, 1);  // Test Upload Image
  ASSERT_TRUE(StepUntil(*engine, [&] { return testing::LogHas(log, "result:"); }));
  // The count is asserted before the first entry is read, so a missing upload stops the test here.
  ASSERT_EQ(server->store().Uploads().size(), 1u);
  EXPECT_EQ(server->store().Uploads()[0].fileName, "test.png");
  EXPECT_GT(server->store().Uploads()[0].size, 0);
}

TEST_F(TestPanel, TheDemoListensToBannersWhileItLivesAndMakesItsSampleCalls) {
  // The count is compared with a baseline, as the facade may have listeners of its own.
  size_t before = facade->onBannerEvent.Size();
  GameObject* object = engine->CreateObject("SDKDemo");
  SDKDemo* demo = object->AddComponent<SDKDemo>();
  EXPECT_EQ(facade->onBannerEvent.Size(), before + 1);
  // The sample calls are made without waiting for answers; the one effect checked is that a single
  // link was opened.
  demo->TaviParams();
  demo->PurchaseItem();
  demo->Ads();
  demo->Share();
  demo->ShowFeedback();
  demo->ShowLeaderBoard();
  demo->Analystic();
  demo->Review();
  EXPECT_EQ(opener->opened().size(), 1u);
  engine->Destroy(object);
  // Destroy takes effect with a frame, so the listener count is read only after one.
  engine->Step(1.0 / 60);
  EXPECT_EQ(facade->onBannerEvent.Size(), before);
}

}  // namespace
}  // namespace pelvora

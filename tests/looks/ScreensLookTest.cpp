/*
 * Walks through the game's panels and dialogs in one long session, writes a picture of each state
 * and checks that labels fit their boxes and that a named window stays on the screen. The walk is
 * repeated for several screen sizes in two languages. Progress and saved values are changed
 * between the pictures and carry over, so the order of the steps matters. Most states are reached
 * through the screen controller, and a few through saved keys, events or a real tap.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/StoreSheet.h"
#include "core/StoreKeys.h"
#include "core/XLocalization.h"
#include "floor/CommodityItem.h"
#include "floor/Workbench.h"
#include "platform/SystemInfo.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "screens/CurrentCanvas.h"
#include "screens/Prompting.h"
#include "screens/RewardPanel.h"
#include "screens/ToastScript.h"
#include "screens/UIManager.h"
#include "services/config/SDKConfigReader.h"
#include "services/iap/SandboxStore.h"
#include "support/GameFixture.h"
#include "support/LookFrames.h"

namespace pelvora {
namespace {

using testing::LabelMeasure;
using testing::Name;
using testing::OffscreenWindow;
using testing::OutDir;
using testing::Shape;

// Labels of the screens (world labels and those clipped by a scrolling view are not judged).
bool ScreenLabels(const DrawItem& item, const std::string&) {
  // A RectTransform marks a label as part of the interface; a label in the world has none.
  return !item.clipped && item.source->GetComponent<RectTransform>();
}

class ScreensLookTest : public testing::GameFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    const Shape& s = GetParam();
    backend_ = OffscreenWindow(s);
    // A fatal failure in SetUp skips the test body, but TearDown still runs, which is why it works
    // on pointers that may be empty.
    ASSERT_TRUE(backend_) << "no offscreen renderer";
    measure_ = std::make_unique<LabelMeasure>();
    // Two hours away, so the offline panel has something to show.
    store->SetString(StoreKeys::kLastTimeGetReward, StartMoment().AddSeconds(-7200 - 7).ToText());
    // The engine starts after the save was written, so the game finds the earlier reward time when
    // it loads.
    NewEngine();
    engine->SetScreenSize(s.width, s.height);
    StartGame();
    engine->Advance(2);
  }
  void TearDown() override {
    // Taken down in the reverse order of creation, so the engine goes while the window and the
    // measure still exist. The language settings after it are static and would reach the next
    // test.
    engine.reset();
    measure_.reset();
    backend_.reset();
    SystemInfo::SetLanguageOverride("");
    XLocalization::Reset();
  }

  // Settles the animations, writes the frame and checks its labels and its open panel.
  void Look(const std::string& what, const char* window = nullptr) {
    engine->Advance(1.5);
    std::filesystem::path file = OutDir() / (Name(GetParam()) + "_" + what + ".png");
    EXPECT_TRUE(backend_->SavePng(*engine, file.string())) << file;
    // Without a ready measure the label check is skipped and the picture is still written.
    if (measure_ && measure_->ready()) {
      for (const std::string& fault : measure_->Overflows(*engine, ScreenLabels)) ADD_FAILURE() << what << ": " << fault;
    }
    if (window) {
      GameObject* canvas = engine->Find("Canvas");
      GameObject* w = canvas ? canvas->Find(window) : nullptr;
      // This leaves Look alone: the failure is recorded, and the walk goes on to the next screen.
      ASSERT_TRUE(w) << window;
      Rect r = w->GetComponent<RectTransform>()->ScreenRect();
      EXPECT_GE(r.x, 0) << what;
      EXPECT_GE(r.y, 0) << what;
      EXPECT_LE(r.x + r.width, static_cast<float>(GetParam().width)) << what;
      EXPECT_LE(r.y + r.height, static_cast<float>(GetParam().height)) << what;
    }
  }

  // The kind board's upgrade arrow for kind `id`, as the player taps it.
  void OpenKind(int id) {
    GameObject* board = MapManager::instance->CommodityBoard.Get();
    for (size_t i = 0; i < board->childCount(); ++i) {
      if (auto* item = board->child(i)->GetComponent<CommodityItem>(); item && item->CommodityId == id) {
        // Calls the item's own handler, so no hit test is involved. The step after it gives the
        // panel a frame.
        item->UpgradeCommodity();
      }
    }
    engine->Step(1.0 / 60);
  }
  void Tap(const std::string& path) {
    GameObject* o = engine->Find("Canvas")->Find(path);
    ASSERT_NE(o, nullptr) << path;
    Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    // Goes through the input at the element's centre, so something lying over it would take the
    // tap. This checks that the button can be reached, not just its handler.
    engine->input().Tap({r.x + r.width / 2, r.y + r.height / 2});
    engine->Step(1.0 / 60);
  }
  void Settle() { engine->Advance(6); }
  // A frame whose labels change while it is taken (a toast fading) is only written.
  void WriteFrame(const std::string& what) {
    // Unlike Look this does not advance the clock first, so the caller chooses the exact moment.
    // The labels are measured here too.
    std::filesystem::path file = OutDir() / (Name(GetParam()) + "_" + what + ".png");
    EXPECT_TRUE(backend_->SavePng(*engine, file.string())) << file;
    if (measure_ && measure_->ready()) {
      for (const std::string& fault : measure_->Overflows(*engine, ScreenLabels)) ADD_FAILURE() << what << ": " << fault;
    }
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<LabelMeasure> measure_;
};

TEST_P(ScreensLookTest, EveryScreenFitsAndIsWrittenOut) {
  // The offline reward opens by itself at the start.
  Look("offline", "panel_OfflineReward/window");
  // The offline panel is up from the start and has to go before the plain game view is taken.
  controller().OnClose(nullptr);
  progress().UpdateCoin(123456);
  progress().UpdateExp(1e9f);
  Look("hud");
  controller().ClickTreasury();
  Look("treasury", "panel_UpgradeTreasury/window");
  controller().ClickFlying();
  Look("courier", "panel_CashTruckUpgrade/window");
  controller().ClickSucurity();
  Look("security", "panel_SucurityUpgrade/window");
  MapManager::instance->workBench.at(0)->OnUpgrade();
  Look("counter", "panel_WorkbenchUpgrade/window");
  controller().ClickAchievement();
  Look("achievements", "panel_Achievenment/window");
  // Further down: a claimable row (the coins above earned it) and a finished one.
  store->SetInt(StoreKeys::AchievementLevel("升级柜台"), 8);
  // Opened again so that the panel is filled from the level just written to the store.
  controller().ClickAchievement();
  // 1 is the top of the list and 0 its end, so 0.42 lies a little below the middle.
  engine->Find("Canvas")->Find("panel_Achievenment/window/list")->GetComponent<ScrollRect>()->SetVerticalNormalizedPosition(0.42f);
  Look("achievements_middle", "panel_Achievenment/window");
  progress().UpdateTreasuryLevel(1199);
  controller().ClickTreasury();
  Look("treasury_max", "panel_UpgradeTreasury/window");
  controller().OnClose(nullptr);
  UIManager::manager->rewardPanel->Initialize(true, false, 4321);
  Look("reward_coins", "RewardPanel/window");
  // Collecting ends the first reward before the panel is set up for the second one.
  UIManager::manager->rewardPanel->GetReward();
  UIManager::manager->rewardPanel->Initialize(false, true, 0);
  Look("reward_gold", "RewardPanel/window");
  UIManager::manager->rewardPanel->GetReward();
  // Leaves time for the effects of collecting to run out, so they do not show in the pictures that
  // follow.
  Settle();

  // The kind upgrade panel: ready to start, counting down, and at the top level.
  OpenKind(0);
  Look("kind", "panel_CommodityUpgrade/window");
  Tap("panel_CommodityUpgrade/window/start");
  // Replaces the end time with 3 * 3600 + 125 = 10925 seconds from now, or 3:02:05. The picture
  // shows slightly less, because Look lets 1.5 seconds pass first.
  store->SetString(StoreKeys::CommodityEndUpgradeTime(0), engine->Now().AddSeconds(3 * 3600 + 125).ToText());
  // The store was changed behind the game's back; the event tells it to read the upgrade times
  // again.
  EventManager::TriggerEvent(Events::kUpdateUpgradeInfo);
  OpenKind(0);
  Look("kind_countdown", "panel_CommodityUpgrade/window");
  controller().OnClose(nullptr);
  // An end time of now makes the running upgrade due, and the half second lets the game notice it.
  // The loop then adds single levels until the kind stands at 5.
  store->SetString(StoreKeys::CommodityEndUpgradeTime(0), engine->Now().ToText());
  engine->Advance(0.5);
  while (progress().CommodityLevel()[0] < 5) progress().UpdateCommodityLevel(0, 1);
  OpenKind(0);
  Look("kind_max", "panel_CommodityUpgrade/window");

  // The shop with a count under way, and with enough gold bars for both coin packs.
  store->SetInt(StoreKeys::kItem2WatchTime, 4);
  controller().ClickShop();
  Look("shop", "panel_Shop/window");
  progress().UpdateGold(100);
  store->SetInt(StoreKeys::kItem1WatchTime, 1);
  // The saved count and the gold were changed while the shop was open, so it is opened again to
  // show them.
  controller().ClickShop();
  Look("shop_full", "panel_Shop/window");
  controller().OnClose(nullptr);
  controller().ClickSetting();
  Look("settings", "panel_Setting/window");
  controller().ClickUserProtocol();
  Look("agreement", "panel_UserProtocol/window");
  engine->Find("Canvas")->Find("panel_UserProtocol/window/view")->GetComponent<ScrollRect>()->SetVerticalNormalizedPosition(0);
  Look("agreement_end", "panel_UserProtocol/window");
  controller().OnClose(nullptr);

  CurrentCanvas& dialogs = *CurrentCanvas::instance;
  // No button is pressed in this picture, so both answers can be empty.
  dialogs.prompting->Show(XLocalization::Get("金条不足，是否购买金条？"), [] {}, [] {});
  Look("prompt");
  dialogs.prompting->Hide();
  dialogs.ShowLoading(60, "", nullptr);
  dialogs.toast->Show("ui/gold_icon", XLocalization::Get("购买成功") + " +78");
  // A fifth of a second shows the toast while it is still up. The longer wait in Look would let it
  // fade.
  engine->Advance(0.2);
  WriteFrame("loading_toast");
  // The loading cover is removed before the shop is opened for the last pictures.
  dialogs.HideLoading();

  // The sandbox store's sheet over the shop, asking and then answering.
  std::string error;
  // The sheet is built before the store component exists, and a failed build ends the test here,
  // since the steps below need it.
  ASSERT_TRUE(StoreSheet::Build(*engine, error)) << error;
  GameObject* storeObject = engine->CreateObject("TaviIAPSDKManager");
  auto* sandbox = storeObject->AddComponent<SandboxStore>();
  sandbox->Initial({}, SDKConfigReader::ReadConfigData().itemsDataList);
  // The delay is far longer than the time the test lets pass, so the purchase stays unanswered
  // after Confirm and the busy state can be pictured.
  sandbox->answerDelaySeconds = 1e6;
  controller().ClickShop();
  // The result is ignored: the test looks at the sheet, not at the purchase.
  sandbox->PurchaseItem("pelvora.goldbars.78", [](bool, const std::string&) {});
  Look("store_sheet", nullptr);
  // The 1.5 seconds inside Look have passed by now, so this also shows that the sheet waits for
  // the player and does not close by itself.
  EXPECT_TRUE(StoreSheet::instance->sheet->activeInHierarchy());
  sandbox->Confirm();
  Look("store_sheet_busy", nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensLookTest,
                         ::testing::Values(Shape{1280, 720, "en"}, Shape{1280, 720, "zh"}, Shape{1024, 768, "en"},
                                           Shape{1024, 768, "zh"}, Shape{2436, 1125, "en"}, Shape{2436, 1125, "zh"}),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace pelvora

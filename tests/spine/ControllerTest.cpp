/*
 * Tests the game controller from the loading scene onwards: the handover to the game, the opening
 * and closing of panels, the offline reward, the routing of taps to objects in the world, the
 * flying pig, muting and the single instances. Time and input are driven by hand, by stepping the
 * engine and placing pointer events before a step, so frame order is part of what is checked.
 * Panel tests read which panels are active after each action. Tap tests share one world button
 * that counts its clicks, and compare the count with the panels that lie above it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Events.h"
#include "core/LoadingManager.h"
#include "core/MusicBase.h"
#include "core/PanelLoader.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "core/TapTarget.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/GameFixture.h"

namespace pelvora {
namespace {

using testing::EventRecorder;
using testing::GameFixture;

// Gathers the panels in a fixed order that OpenPanels keeps. An entry can be null, which is why
// the helpers that look for open panels check it first.
std::vector<GameObject*> Panels(GameManager& gm) {
  std::vector<GameObject*> out;
  for (auto* r : {&gm.panel_UpgradeTreasury, &gm.panel_CashTruckUpgrade, &gm.panel_WorkbenchUpgrade,
                  &gm.panel_CommodityUpgrade, &gm.panel_SucurityUpgrade, &gm.panel_IceCreamKind,
                  &gm.panel_Achievenment, &gm.panel_OfflineReward, &gm.panel_Shop, &gm.panel_Setting,
                  &gm.panel_UserProtocol}) {
    out.push_back(r->Get());
  }
  return out;
}

// Returns names rather than pointers, so a failed comparison prints which panels were open.
std::vector<std::string> OpenPanels(GameManager& gm) {
  std::vector<std::string> open;
  for (GameObject* p : Panels(gm)) {
    if (p && p->activeSelf()) open.push_back(p->name());
  }
  return open;
}

class ControllerTest : public GameFixture {};

TEST_F(ControllerTest, LoadingSceneFadesItsCoverAndHandsOverToTheGame) {
  NewEngine();
  ASSERT_TRUE(engine->LoadScene("Loading"));
  auto* loading = engine->FindObjectOfType<LoadingManager>();
  ASSERT_NE(loading, nullptr);
  Ref<Image> cover = loading->zhegai;
  // Just short of the 1.5 s at which the change may first happen, so the cover must be partly
  // faded in.
  engine->Advance(1.45);
  EXPECT_EQ(engine->activeScene()->name(), "Loading");
  EXPECT_GT(cover->color.a, 0);
  EXPECT_LT(cover->color.a, 1);
  EXPECT_EQ(engine->time().targetFrameRate(), 60);
  // Frame by frame up to the change: the last frame of the loading scene shows the cover fully
  // dark, and the player waits no longer than about two seconds.
  float lastAlpha = cover->color.a;
  // The limit of 3 s ends the loop if the scene never changes, and the checks below then fail.
  while (engine->activeScene()->name() == "Loading" && engine->time().time() < 3) {
    // Read before the step, because the cover belongs to the loading scene and must not be read
    // once that scene is replaced.
    lastAlpha = cover->color.a;
    engine->Step(1.0 / 60);
  }
  EXPECT_EQ(engine->activeScene()->name(), "Game");
  EXPECT_FLOAT_EQ(lastAlpha, 1) << "the cover is fully dark when the scene changes";
  EXPECT_GE(engine->time().time(), 1.5);
  EXPECT_LE(engine->time().time(), 2.0);
  ASSERT_NE(engine->FindObjectOfType<GameManager>(), nullptr);
  EXPECT_TRUE(progress().started());
  EXPECT_EQ(MusicBase::instance->playing(), "GameBgm") << "the music player survived the change";
}

TEST_F(ControllerTest, OpeningAPanelClosesTheOthersAndRefreshesItFirst) {
  StartGame();
  GameManager& gm = controller();
  bool hiddenWhenRefreshed = false;
  // Notes whether the panel was still inactive when its refresh event fired. Refreshing first
  // means the player never sees old values for a frame.
  EventManager::StartListening(Events::kUpdateTreasuryinfo,
                               [&](EventInfo*) { hiddenWhenRefreshed = !gm.panel_UpgradeTreasury->activeSelf(); });
  gm.ClickShop();
  EXPECT_EQ(OpenPanels(gm), (std::vector<std::string>{"panel_Shop"}));
  // Set by hand so that the check below proves opening the treasury clears it.
  TutorialFlags::isTutorialTes = true;
  gm.ClickTreasury();
  EXPECT_EQ(OpenPanels(gm), (std::vector<std::string>{"panel_UpgradeTreasury"}));
  EXPECT_TRUE(hiddenWhenRefreshed);
  EXPECT_FALSE(TutorialFlags::isTutorialTes);
  EXPECT_EQ(SourceBase::instance->recent().back(), "OpenPanel");
  EventManager::TriggerEvent(Events::kCloseMenu);
  EXPECT_TRUE(OpenPanels(gm).empty());
}

TEST_F(ControllerTest, HiddenPanelsAreLoadedInOrderAtStart) {
  // Static because a member function of a local class cannot use the enclosing function's
  // automatic variables. For the same reason it is cleared before use, as it would keep its
  // entries if the test were repeated.
  static std::vector<std::string> loaded;
  struct Loader : PanelLoader {
    void Loading() override { loaded.push_back(gameObject().name()); }
  };
  loaded.clear();
  NewEngine();
  // Starts the game step by step so that the loaders can be added after the scene exists and
  // before its first frame.
  GameScenes::CreatePersistent(*engine);
  ASSERT_TRUE(engine->LoadScene("Game"));
  for (GameObject* p : Panels(controller())) p->AddComponent<Loader>();
  engine->Step(0.016);
  // The order is the controller's own and differs from that of Panels(). The settings and user
  // protocol panels get a loader too, but are not among those loaded.
  EXPECT_EQ(loaded, (std::vector<std::string>{"panel_UpgradeTreasury", "panel_CommodityUpgrade",
                                              "panel_SucurityUpgrade", "panel_WorkbenchUpgrade",
                                              "panel_CashTruckUpgrade", "panel_IceCreamKind", "panel_Achievenment",
                                              "panel_OfflineReward", "panel_Shop"}));
}

TEST_F(ControllerTest, OfflinePanelAtStartOnlyAboveOneHundredCoins) {
  struct Case {
    float reward;
    bool opens;
  };
  for (Case c : {Case{100.0f, false}, Case{100.5f, true}}) {
    store->DeleteAll();
    store->SetString("lastTimeGetReward", StartMoment().AddSeconds(-50).ToText());
    // The divisor that makes 50 seconds away at the shop's income worth this reward (for 100
    // exactly: half the income, a power of two away, so no rounding creeps in).
    MyPlayerManager::offlineRewardDivisor = [r = c.reward] {
      // The reward is income * 50 / divisor. With an income of 8 the divisor is 4 and the reward 8
      // * 50 / 4 = 100, which must not open the panel; 100.5 must.
      float avg = MyPlayerManager::Instance()->avgCoin();
      return r == 100.0f ? avg / 2 : avg * 50 / r;
    };
    NewEngine();
    StartGame();
    EXPECT_EQ(controller().panel_OfflineReward->activeSelf(), c.opens) << c.reward;
  }
}

TEST_F(ControllerTest, ReturningAfterMoreThanAMinuteOffersTheOfflineReward) {
  // Both sides of the limit: exactly 60 seconds away offers nothing, 61 does.
  for (int away : {60, 61}) {
    store->DeleteAll();
    NewEngine();
    StartGame();
    engine->Pause(true);
    // The clock is moved while the game is paused, so the time counts as time away and not as
    // play.
    clock->Shift(away);
    engine->Pause(false);
    EXPECT_EQ(controller().panel_OfflineReward->activeSelf(), away > 60) << away;
  }
}

// A world button on layer 8, and a taps-on-screen helper that goes through the camera.
class TapTest : public GameFixture {
 protected:
  // Counts its clicks and can run an action on each, so a test can open a panel from inside the
  // click.
  struct Button : TapTarget {
    int clicks = 0;
    std::function<void()> action;
    void OnClick() override {
      ++clicks;
      if (action) action();
    }
  };

  void SetUp() override {
    StartGame();
    // Made inactive, so that tag, layer, position and collider are all in place before the button
    // is switched on.
    GameObject* b = engine->CreateObject("worldButton", nullptr, false);
    b->SetTag("ButtonManager");
    b->SetLayer(8);
    b->transform().SetLocalPosition({3, 2, 0});
    b->AddComponent<BoxCollider2D>()->size = {2, 2};
    button = b->AddComponent<Button>();
    b->SetActive(true);
    engine->Step(0.016);
  }

  Vec2 ScreenOf(Vec3 world) { return Camera::main()->WorldToScreenPoint(world); }
  // Press and Release each take a frame of their own; tests that need both in one frame use the
  // input directly.
  void Press(Vec2 p) {
    engine->input().PointerDown(p);
    engine->Step(0.016);
  }
  void Release(Vec2 p) {
    engine->input().PointerUp(p);
    engine->Step(0.016);
  }

  Button* button = nullptr;
};

TEST_F(TapTest, ATapOnAWorldButtonClicksIt) {
  Vec2 p = ScreenOf({3, 2, 0});
  Press(p);
  Release(p);
  EXPECT_EQ(button->clicks, 1);
  // The collider is 2 by 2 around (3, 2) and so covers x from 2 to 4 and y from 1 to 3. This point
  // lies well outside it.
  Press(ScreenOf({-5, -5, 0}));
  Release(ScreenOf({-5, -5, 0}));
  EXPECT_EQ(button->clicks, 1) << "a tap on bare floor hits nothing";
}

TEST_F(TapTest, APanelOpenedByAWorldButtonStaysOpenHoweverShortThePress) {
  GameManager& gm = controller();
  // The panel opens during the click, under the same pointer. The gesture that opened it must not
  // also close it.
  button->action = [&gm] { gm.ClickShop(); };
  struct Case {
    const char* what;
    double held;  // seconds between press and release; 0: both in one frame
  };
  for (Case c : {Case{"press and release in one frame", 0}, Case{"an 80 ms press", 0.08}}) {
    SCOPED_TRACE(c.what);
    // Closes what the previous case may have left open; the clicks are then counted from a new
    // baseline.
    gm.OnClose(nullptr);
    int clicks = button->clicks;
    Vec2 p = ScreenOf({3, 2, 0});
    engine->input().PointerDown(p);
    // With 0 seconds held no frame runs here, so the engine sees press and release together.
    if (c.held > 0) engine->Advance(c.held);
    engine->input().PointerUp(p);
    engine->Advance(0.1);
    EXPECT_EQ(button->clicks, clicks + 1);
    EXPECT_EQ(OpenPanels(gm), (std::vector<std::string>{"panel_Shop"}));
    // A one-frame tap on the open panel stays on the panel.
    engine->input().Tap(p);
    engine->Advance(0.1);
    EXPECT_EQ(OpenPanels(gm), (std::vector<std::string>{"panel_Shop"}));
    EXPECT_EQ(button->clicks, clicks + 1) << "the tap on the panel did not reach the floor";
    // Its close button answers a one-frame tap.
    Rect close = gm.panel_Shop->Find("window/close")->GetComponent<RectTransform>()->ScreenRect();
    // Aims at the middle of the button's rectangle on screen, so the tap does not depend on the
    // layout.
    engine->input().Tap({close.x + close.width / 2, close.y + close.height / 2});
    engine->Advance(0.1);
    EXPECT_TRUE(OpenPanels(gm).empty());
  }
}

TEST_F(TapTest, AReleaseAfterADragIsIgnored) {
  Vec2 p = ScreenOf({3, 2, 0});
  Press(p);
  // Stands in for the camera, which is not dragged here. The mark is static and has to be cleared
  // by the release, or the next tap would be ignored too.
  GameManager::ScreenIsMove = true;  // the camera drag marks the gesture
  Release(p);
  EXPECT_EQ(button->clicks, 0);
  EXPECT_FALSE(GameManager::ScreenIsMove) << "the routed release clears the mark";
}

TEST_F(TapTest, AGestureThatBeganOnThePanelsIsNotRouted) {
  GameManager& gm = controller();
  gm.ClickShop();  // a full-screen panel
  Vec2 p = ScreenOf({3, 2, 0});
  Press(p);
  // A press that lands on a panel sets the same mark as a drag, so the release is dropped even
  // though the panel has gone by then.
  EXPECT_TRUE(GameManager::ScreenIsMove);
  gm.OnClose(nullptr);  // the panel closes under the finger
  Release(p);
  EXPECT_EQ(button->clicks, 0);
}

TEST_F(TapTest, AReleaseOverTheInterfaceIsNotRouted) {
  GameObject* canvas = engine->Find("Canvas");
  GameObject* bar = engine->CreateObject("bar", canvas, false);
  auto* rt = bar->AddComponent<RectTransform>();
  // Covers the whole canvas with a plain image. It has no click handler, which shows that any
  // interface graphic in the way is enough to keep the tap from the floor.
  rt->Stretch();
  bar->AddComponent<Image>();
  bar->SetActive(true);
  Vec2 p = ScreenOf({3, 2, 0});
  Press(p);
  Release(p);
  EXPECT_EQ(button->clicks, 0);
}

TEST_F(ControllerTest, FlyingPigChancesComeAfterAMinuteAndEveryHalfMinute) {
  int made = 0;
  NewEngine();
  // Replaces the pig with a counter, registered before the game starts so that the first chance
  // already uses it.
  engine->RegisterTemplate("FeiZhu", [&](GameObject&) { ++made; });
  StartGame();
  engine->Advance(59);
  EXPECT_EQ(made, 0);
  engine->Advance(60 * 10);
  // 21 chances in the ten minutes after the first: about half of them make a pig.
  EXPECT_GT(made, 3);
  // The outcome is random, so the bounds are wide: anything from 4 to 17 pigs passes.
  EXPECT_LT(made, 18);
}

TEST_F(ControllerTest, VideoMuteSwitchSilencesBothPlayersWithoutStoringIt) {
  StartGame();
  GameManager::SetSoundMute(true);
  EXPECT_TRUE(MusicBase::instance->silenced());
  EXPECT_TRUE(SourceBase::instance->silenced());
  // A key never written also reads 0, so a stored mute would show here as a different value.
  EXPECT_EQ(store->GetInt("MusicIsMute"), 0) << "the player's own choice is not written";
  EXPECT_EQ(store->GetInt("SoundIsMute"), 0);
  GameManager::SetSoundMute(false);
  EXPECT_FALSE(MusicBase::instance->silenced());
  EXPECT_FALSE(SourceBase::instance->silenced());
}

TEST_F(ControllerTest, ASingleInstanceIsFoundOrMadeOnceAndSurvivesSceneChanges) {
  StartGame();
  MyPlayerManager* first = MyPlayerManager::Instance();
  EXPECT_EQ(MyPlayerManager::Instance(), first);
  EXPECT_EQ(engine->FindObjectsOfType<MyPlayerManager>().size(), 1u);
  EXPECT_EQ(first->gameObject().name(), "MyPlayerManager");
  // Loading the scene again must neither destroy the instance nor make a second one, so the
  // pointer stays the same.
  engine->LoadScene("Game");
  EXPECT_EQ(MyPlayerManager::Instance(), first);
}

}  // namespace
}  // namespace pelvora

namespace pelvora {
namespace {

// The player is never stuck behind a panel: each one the controller opens closes on a tap of
// its close button.
TEST_F(ControllerTest, EveryPanelTheControllerOpensClosesOnItsCloseButton) {
  StartGame();
  GameManager& gm = controller();
  using Click = void (GameManager::*)();
  // Each round begins with no panel open, because the one before ended by checking that its panel
  // closed.
  for (Click click : {&GameManager::ClickTreasury, &GameManager::ClickFlying, &GameManager::ClickSucurity,
                      &GameManager::ClickWorkbench, &GameManager::ClickAchievement, &GameManager::ClickSetting,
                      &GameManager::ClickShop, &GameManager::ClickUserProtocol}) {
    (gm.*click)();
    std::vector<std::string> open = OpenPanels(gm);
    ASSERT_EQ(open.size(), 1u);
    SCOPED_TRACE(open[0]);
    GameObject* panel = nullptr;
    // OpenPanels gives only names, so the open panel itself is looked up again to reach its close
    // button.
    for (GameObject* p : Panels(gm)) {
      if (p && p->activeSelf()) panel = p;
    }
    GameObject* close = panel->Find("window/close");
    ASSERT_NE(close, nullptr);
    Rect r = close->GetComponent<RectTransform>()->ScreenRect();
    Vec2 middle{r.x + r.width / 2, r.y + r.height / 2};
    // Press and release fall in separate frames here, unlike the one-frame taps tested above.
    engine->input().PointerDown(middle);
    engine->Step(1.0 / 60);
    engine->input().PointerUp(middle);
    engine->Step(1.0 / 60);
    EXPECT_TRUE(OpenPanels(gm).empty());
  }
}

}  // namespace
}  // namespace pelvora

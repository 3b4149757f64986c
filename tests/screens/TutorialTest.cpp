#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "app/Report.h"
#include "core/StoreKeys.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "screens/ButtonManager.h"
#include "screens/CurrentCanvas.h"
#include "screens/NoticeBox.h"
#include "screens/Tutorial.h"
#include "screens/TutorialManager.h"
#include "support/TutorialWalker.h"

namespace pelvora {
namespace {

class TutorialTest : public testing::ScreensFixture {
 protected:
  TutorialTest() { GameScenes::withTutorial = true; }
  Tutorial& guide() { return *Tutorial::tutorial; }
  int order() { return guide().canvas->sortingOrder; }
  TutorialManager& overlay() { return *CurrentCanvas::instance->tutorial->GetComponent<TutorialManager>(); }
  // Taps what the pointer points at.
  void TapTarget() {
    auto at = guide().targetScreenPoint();
    ASSERT_TRUE(at) << "entry " << guide().shownEntry() << " has no target";
    engine->input().Tap(*at);
    engine->Step(1.0 / 60);
  }
  void WaitForEntry(int entry, double seconds = 10) {
    for (double t = 0; t < seconds && guide().shownEntry() != entry; t += 0.1) engine->Advance(0.1);
    ASSERT_EQ(guide().shownEntry(), entry);
  }
};

// A first start, walked through by taps: each step shows its entry at its drawing order and waits
// for its own condition; the stored flag is set at once; the guide ends with part two.
TEST_F(TutorialTest, AFirstStartIsLedThroughEveryStepByTaps) {
  Start();
  ASSERT_NE(Tutorial::tutorial, nullptr);
  EXPECT_EQ(store->GetInt(StoreKeys::kFirstShowBaseTutorial, 0), 1);
  struct Expect {
    int order;
    bool running;
    int step;
  };
  // By entry: the order it shows at, whether it holds drags, the step that waits on it.
  const std::map<int, Expect> expected = {{0, {40, true, 1}},  {1, {40, true, 2}},  {2, {40, true, 3}},
                                          {3, {40, false, 5}}, {7, {60, true, 6}},  {4, {40, false, 8}},
                                          {8, {60, true, 9}},  {9, {40, false, 12}}, {10, {60, true, 13}},
                                          {5, {40, true, 15}}, {6, {40, false, 16}}, {11, {60, true, 17}}};
  std::vector<int> seen;
  progress().UpdateCoin(1e9f);
  testing::WalkTutorial(*engine, 900, [&](int entry) {
    seen.push_back(entry);
    auto e = expected.find(entry);
    ASSERT_NE(e, expected.end()) << entry;
    EXPECT_EQ(order(), e->second.order) << "entry " << entry;
    EXPECT_EQ(TutorialFlags::isTutorial, e->second.running) << "entry " << entry;
    EXPECT_EQ(Tutorial::step, e->second.step) << "entry " << entry;
    // The text is the player's language, through the text table.
    const std::string& key = guide().data.tutorial[static_cast<size_t>(entry)].description;
    EXPECT_EQ(guide().des->text, XLocalization::Get(key));
    EXPECT_NE(guide().des->text, key) << "an English player reads English";
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 7, 4, 8, 9, 10, 5, 6, 11}));
  EXPECT_TRUE(Tutorial::done);
  EXPECT_EQ(Tutorial::step, 0);
  EXPECT_FALSE(guide().shown());
  EXPECT_GT(progress().A_ClickDoor(), 4);
  EXPECT_GT(progress().A_Accelerate(), 4);
  EXPECT_GT(progress().A_BossLevel(), 1);
  EXPECT_GT(progress().A_FlyCatLevel(), 1);
  EXPECT_GE(progress().CommodityLevel()[1], 0);
  // The last step's closing notice stays until the player closes it.
  EXPECT_TRUE(NoticeBox::instance->shown());
  std::string line = Report::ProgressLine(*engine);
  EXPECT_NE(line.find("\"tutorialDone\":true,\"tutorialStep\":0}"), std::string::npos) << line;
}

// Returning players: part one is never shown again; part two only until a kind was upgraded.
// The pointer's badge is in the player's language.
TEST_F(TutorialTest, ThePointerIsThePictureOfThePlayersLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"en", "tutorial/hand_en"}, {"zh", "tutorial/hand_zh"}};
  for (const auto& [language, picture] : cases) {
    SystemInfo::SetLanguageOverride(language);
    XLocalization::Reset();
    if (engine) {
      engine->Quit();
      NewEngine();
    }
    Start();
    ASSERT_NE(Tutorial::tutorial, nullptr) << language;
    EXPECT_EQ(guide().Click->sprite, picture) << language;
  }
}

TEST_F(TutorialTest, AReturningPlayerSeesOnlyWhatIsLeft) {
  struct Case {
    const char* name;
    bool partOneDone;
    int kind0Level;  // added to the first start's 0
    int expectedEntry;  // -1: nothing shown
    bool done;
  };
  const Case cases[] = {
      {"first start", false, 0, 0, false},
      {"part one done, no kind upgraded", true, 0, 9, false},
      {"part one done, a kind upgraded", true, 1, -1, true},
      {"part one quit half-way, a kind upgraded", false, 1, 0, false},
  };
  for (const Case& c : cases) {
    store = std::make_shared<MemoryStore>();
    NewEngine();
    Start();
    if (c.kind0Level) progress().UpdateCommodityLevel(0, c.kind0Level);
    progress().UpdateCoin(1e6f);
    engine->Quit();
    store->SetInt(StoreKeys::kFirstShowBaseTutorial, c.partOneDone ? 1 : 0);
    NewEngine();
    Start();
    engine->Advance(1);
    EXPECT_EQ(guide().shownEntry(), c.expectedEntry) << c.name;
    EXPECT_EQ(Tutorial::done, c.done) << c.name;
    EXPECT_EQ(store->GetInt(StoreKeys::kFirstShowBaseTutorial, 0), 1) << c.name;
  }
}

// Closing the treasury panel without buying ends its step as if the upgrade had been bought.
TEST_F(TutorialTest, ClosingTheTreasuryPanelEndsItsStep) {
  Start();
  progress().UpdateCoin(1e6f);
  WaitForEntry(0);
  for (int i = 0; i < 5; ++i) progress().UpdateClickDoor(1);
  WaitForEntry(1, 4);
  for (int i = 0; i < 5; ++i) progress().UpdateAccelerate(1);
  WaitForEntry(2);
  TapTarget();
  WaitForEntry(3);
  TapTarget();
  WaitForEntry(7);
  EXPECT_EQ(order(), 60);
  int level = progress().TreasuryLevel();
  Tap(controller().panel_UpgradeTreasury->Find("window/close"));
  engine->Advance(0.1);
  EXPECT_EQ(progress().TreasuryLevel(), level);
  EXPECT_FALSE(guide().shown());
  EXPECT_FALSE(TutorialFlags::isTutorial);
  WaitForEntry(4, 5);
}

// The routine ends cleanly when the scene's objects go instead of waiting on removed panels.
TEST_F(TutorialTest, TheStepsEndWhenTheSceneGoes) {
  Start();
  WaitForEntry(0);
  ASSERT_TRUE(TutorialFlags::isTutorial);
  // The controller (and with it the panels the steps wait on) goes first.
  engine->DestroyImmediate(&controller().gameObject());
  engine->Advance(0.2);
  EXPECT_EQ(Tutorial::step, 0);
  EXPECT_FALSE(TutorialFlags::isTutorial);
  // A scene change takes the guide itself.
  ASSERT_TRUE(engine->LoadScene("Loading"));
  engine->Advance(0.5);
  EXPECT_EQ(Tutorial::tutorial, nullptr);
  EXPECT_FALSE(TutorialFlags::isTutorial);
}

// The box sits at the placement of the screen's shape; the pointer follows its target.
TEST_F(TutorialTest, TheBoxTakesThePlacementOfTheScreensShape) {
  struct Case {
    int width, height;
    Vec3 TutorialVectorPos::*field;
  };
  const Case cases[] = {{1280, 720, &TutorialVectorPos::desPos},
                        {2436, 1125, &TutorialVectorPos::IphoneXDesPos},
                        {1024, 768, &TutorialVectorPos::IpadDesPos}};
  for (const Case& c : cases) {
    store = std::make_shared<MemoryStore>();
    NewEngine();
    engine->SetScreenSize(c.width, c.height);
    Start();
    WaitForEntry(0);
    Vec3 want = guide().data.tutorial[0].*(c.field);
    Vec2 at = guide().desGround->GetComponent<RectTransform>()->anchoredPosition;
    EXPECT_EQ(at.x, want.x) << c.width;
    EXPECT_EQ(at.y, want.y) << c.width;
    Vec2 tip = guide().anchor->ScreenPosition();
    Vec2 target = *guide().targetScreenPoint();
    EXPECT_LT(std::hypot(tip.x - target.x, tip.y - target.y), 2.0f) << c.width;
  }
}

// The highlight frames an element of a scrolled list, lifts it over the dimming and freezes the
// list; its tap ends the highlight and gives everything back; a tap on the dimming does nothing.
TEST_F(TutorialTest, TheHighlightFramesAndReleasesAScrolledElement) {
  Start();
  controller().ClickAchievement();
  engine->Step(1.0 / 60);
  GameObject* content = Ui("panel_Achievenment/window/list/content");
  ASSERT_TRUE(content && content->childCount() > 0);
  GameObject* row = content->child(0);
  GameObject* claim = row->Find("claim");
  ASSERT_NE(claim, nullptr);
  // A row's claim shows only when there is something to claim: shown here by hand.
  claim->SetActive(true);
  auto* button = claim->GetComponent<Button>();
  button->interactable = true;
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  size_t listeners = button->listenerCount();
  auto* scroll = Ui("panel_Achievenment/window/list")->GetComponent<ScrollRect>();
  ASSERT_NE(scroll, nullptr);

  overlay().HightLightShowObject(row, claim, 1, "点击地毯更快地送上冰淇淋");
  engine->Step(1.0 / 60);
  EXPECT_TRUE(overlay().gameObject().activeSelf());
  EXPECT_TRUE(overlay().isTutorial);
  EXPECT_TRUE(scroll->frozen);
  auto* lifted = row->GetComponent<Canvas>();
  ASSERT_NE(lifted, nullptr);
  EXPECT_TRUE(lifted->overrideSorting);
  EXPECT_EQ(lifted->sortingOrder, 60);
  EXPECT_NE(row->GetComponent<GraphicRaycaster>(), nullptr);
  EXPECT_EQ(overlay().hightLightArea->GetComponent<Image>()->sprite, overlay().cubeSprite);
  EXPECT_EQ(overlay().info->text, XLocalization::Get("点击地毯更快地送上冰淇淋"));
  Vec2 size = overlay().GetHightLightScaleSize(*claim->GetComponent<RectTransform>());
  Vec2 frame = overlay().hightLightArea->GetComponent<RectTransform>()->sizeDelta;
  EXPECT_EQ(frame.x, size.x);
  EXPECT_EQ(frame.y, size.y);

  // Taps reach the lifted element over the dimming; the dimming takes a tap beside it.
  claim->SetActive(true);
  button->interactable = true;
  Rect r = claim->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_EQ(EventSystem::ControlAt({r.x + r.width / 2, r.y + r.height / 2}), button);
  EXPECT_TRUE(UIHitTest::IsPointerOverUI({5, 5}));
  engine->input().Tap({5, 5});
  engine->Step(1.0 / 60);
  EXPECT_TRUE(overlay().isTutorial);
  // The list refreshes its claim buttons every frame; the tap's click comes straight here.
  claim->SetActive(true);
  button->interactable = true;
  button->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(overlay().isTutorial);
  EXPECT_EQ(button->listenerCount(), listeners) << "the end handler is detached";
  EXPECT_FALSE(scroll->frozen);
  engine->Step(1.0 / 60);
  EXPECT_EQ(row->GetComponent<Canvas>(), nullptr);
  EXPECT_EQ(row->GetComponent<GraphicRaycaster>(), nullptr);
  EXPECT_FALSE(overlay().info->gameObject().activeSelf());
  EXPECT_TRUE(overlay().gameObject().activeSelf());
  engine->Advance(0.6);
  EXPECT_FALSE(overlay().gameObject().activeSelf());
}

// Without an object or without a button the highlight does nothing.
TEST_F(TutorialTest, TheHighlightNeedsBothAnObjectAndAButton) {
  Start();
  GameObject* close = Ui("panel_Achievenment/window/close");
  ASSERT_NE(close, nullptr);
  for (auto [obj, button] : {std::pair<GameObject*, GameObject*>{nullptr, close}, {close, nullptr}, {nullptr, nullptr}}) {
    overlay().HightLightShowObject(obj, button, 2, "");
    EXPECT_FALSE(overlay().isTutorial);
    EXPECT_FALSE(overlay().gameObject().activeSelf());
  }
}

// The development key "T" frames the first counter's carpet; tapping the carpet ends it.
TEST_F(TutorialTest, TheTKeyShowsTheHighlight) {
  GameScenes::withTutorial = false;
  Start();
  GameManager::devShortcuts = true;
  engine->input().KeyDown("T");
  engine->Step(1.0 / 60);
  engine->input().KeyUp("T");
  ASSERT_TRUE(overlay().isTutorial);
  GameObject* carpet = overlay().framedButton();
  ASSERT_NE(carpet, nullptr);
  EXPECT_EQ(carpet->name(), "carpetButton");
  auto* world = carpet->GetComponent<ButtonManager>();
  size_t listeners = world->listenerCount();
  TapWorld(carpet->transform().position());
  EXPECT_FALSE(overlay().isTutorial);
  EXPECT_EQ(world->listenerCount(), listeners - 1);
}

// One listener of a screen or a world button goes, the others stay, in their order.
TEST_F(TutorialTest, OneHandlerOfAButtonCanBeRemoved) {
  Start();
  auto check = [](auto& button, auto click) {
    std::string got;
    button.AddListener([&] { got += "a"; });
    int b = button.AddListener([&] { got += "b"; });
    button.AddListener([&] { got += "c"; });
    EXPECT_TRUE(button.RemoveListener(b));
    EXPECT_FALSE(button.RemoveListener(b)) << "already gone";
    EXPECT_FALSE(button.RemoveListener(12345));
    click();
    EXPECT_EQ(got, "ac");
  };
  GameObject* close = Ui("panel_Achievenment/window/close");
  controller().ClickAchievement();
  auto* screen = close->GetComponent<Button>();
  screen->RemoveAllListeners();
  check(*screen, [&] { screen->Click(); });
  auto* door = engine->Find("Shop")->Find("Door")->GetComponent<ButtonManager>();
  door->RemoveAllListeners();
  controller().OnClose(nullptr);
  check(*door, [&] { door->OnClick(); });
}

}  // namespace
}  // namespace pelvora

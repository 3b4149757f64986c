/*
 * Runs the game scene's interface and its taps. Start subscribes to the close event, loads the
 * panels and may show the offline reward; from then on the Click methods go through Open, which
 * hides what is showing before it activates one panel. Update turns pointer presses and releases
 * into OnPress and OnClick on a TapTarget, with the interface taking precedence over the world.
 * ScreenIsMove is shared with the code that drags the view: while it is true, a release does not
 * click.
 */
#include "core/GameManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MusicBase.h"
#include "core/MyPlayerManager.h"
#include "core/PanelLoader.h"
#include "core/SourceBase.h"
#include "core/TapTarget.h"
#include "core/TutorialFlags.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/GraphicRaycaster.h"

namespace pelvora {
namespace {

constexpr uint32_t kWorldButtonMask = 256;  // layer 8

// A reference that resolves to null is skipped, so the loop in OnClose reaches the remaining
// panels even when one is absent.
void Hide(Ref<GameObject>& panel) {
  if (GameObject* p = panel.Get()) p->SetActive(false);
}

void LoadPanel(Ref<GameObject>& panel) {
  GameObject* p = panel.Get();
  if (!p) return;
  for (auto* loader : p->GetComponents<PanelLoader>()) loader->Loading();
}

}  // namespace

void GameManager::Start() {
  if (MusicBase::instance) MusicBase::instance->PlaySound("GameBgm");
  // The callback captures this, so the component is also passed as the owner: the bus drops the
  // listener when the component is destroyed, and no later raise reaches a dangling pointer.
  EventManager::StartListening(Events::kCloseMenu, [this](EventInfo* info) { OnClose(info); }, this);
  // Loading comes before the offline reward below, because ClickOfflineReward calls OnShown on a
  // loader that should have had its Loading call.
  for (Ref<GameObject>* panel : {&panel_UpgradeTreasury, &panel_CommodityUpgrade, &panel_SucurityUpgrade,
                                 &panel_WorkbenchUpgrade, &panel_CashTruckUpgrade, &panel_IceCreamKind,
                                 &panel_Achievenment, &panel_OfflineReward, &panel_Shop}) {
    LoadPanel(*panel);
  }
  // The comparison is strict, so a reward of exactly 100 does not open the panel.
  if (MyPlayerManager::Instance()->OfflineRewardGold() > 100) ClickOfflineReward();
  StartRoutine("GenerateFlyPig", GenerateFlyPig());
}

void GameManager::OnClose(EventInfo*) {
  for (Ref<GameObject>* panel : {&panel_UpgradeTreasury, &panel_CashTruckUpgrade, &panel_WorkbenchUpgrade,
                                 &panel_SucurityUpgrade, &panel_CommodityUpgrade, &panel_IceCreamKind,
                                 &panel_Achievenment, &panel_OfflineReward, &panel_Shop, &panel_UserProtocol,
                                 &panel_Setting}) {
    Hide(*panel);
  }
}

// The event is delivered synchronously while the panel is still hidden, so its listeners have
// finished before the panel appears. With std::nullopt the panel opens without a refresh from
// here.
void GameManager::Open(Ref<GameObject>& panel, std::optional<EventName> event) {
  OnClose(nullptr);
  if (event) EventManager::TriggerEvent(*event);
  if (GameObject* p = panel.Get()) p->SetActive(true);
  SourceBase::Play("OpenPanel");
}

void GameManager::ClickTreasury() {
  Log::Info("点击金库升级按钮");
  Open(panel_UpgradeTreasury, Events::kUpdateTreasuryinfo);
  // Cleared after Open, so listeners of the refresh event still see the former value.
  TutorialFlags::isTutorialTes = false;
}

void GameManager::ClickFlying() {
  Log::Info("运钞车升级按钮");
  Open(panel_CashTruckUpgrade, Events::kUpdateFlyingCatinfo);
  TutorialFlags::isTutorialFly = false;
}

void GameManager::ClickSucurity() { Open(panel_SucurityUpgrade, std::nullopt); }
void GameManager::ClickWorkbench() { Open(panel_WorkbenchUpgrade, std::nullopt); }
void GameManager::ClickAchievement() { Open(panel_Achievenment, Events::kUpdateAchievementItem); }
void GameManager::ClickSetting() { Open(panel_Setting, std::nullopt); }
void GameManager::ClickShop() { Open(panel_Shop, Events::kSetShopItemInfo); }
void GameManager::ClickUserProtocol() { Open(panel_UserProtocol, std::nullopt); }

void GameManager::ClickOfflineReward() {
  Open(panel_OfflineReward, std::nullopt);
  if (GameObject* p = panel_OfflineReward.Get()) {
    if (auto* loader = p->GetComponent<PanelLoader>()) loader->OnShown();
  }
}

void GameManager::SetSoundMute(bool isMute) {
  // Videos mute on a layer of their own: a player who muted the game in the settings stays
  // muted after the video.
  if (MusicBase::instance) MusicBase::instance->SetVideoMute(isMute);
  if (SourceBase::instance) SourceBase::instance->SetVideoMute(isMute);
}

// Checks the same panels as OnClose; a new panel has to be added to both lists. A panel under an
// inactive parent counts as closed.
bool GameManager::AnyPanelOpen() const {
  for (const Ref<GameObject>* panel : {&panel_UpgradeTreasury, &panel_CashTruckUpgrade, &panel_WorkbenchUpgrade,
                                       &panel_SucurityUpgrade, &panel_CommodityUpgrade, &panel_IceCreamKind,
                                       &panel_Achievenment, &panel_OfflineReward, &panel_Shop, &panel_UserProtocol,
                                       &panel_Setting}) {
    if (GameObject* p = panel->Get(); p && p->activeInHierarchy()) return true;
  }
  return false;
}

// Without a raycaster the answer is false, and the tap goes on to the world.
bool GameManager::CheckGuiRaycastObjects() const {
  GraphicRaycaster* raycaster = RaycastInCanvas.Get();
  if (!raycaster) return false;
  std::vector<GameObject*> hits;
  raycaster->Raycast(engine().input().mousePosition(), hits);
  return !hits.empty();
}

TapTarget* GameManager::WorldButtonAt(Vec2 pointer) {
  Camera* cam = Camera::main();
  if (!cam) return nullptr;
  Vec3 world = cam->ScreenToWorldPoint(pointer);
  hit = engine().physics().Raycast(world.xy(), {0, 0}, 100, kWorldButtonMask);
  if (!hit) return nullptr;
  GameObject& target = hit.collider->gameObject();
  if (target.tag() != "ButtonManager") return nullptr;
  return target.GetComponent<TapTarget>();
}

// The reference is cleared before the call, so an OnPress that leads back here finds nothing to
// release a second time.
void GameManager::EndPress() {
  TapTarget* button = pressed_.Get();
  pressed_ = nullptr;
  if (button) button->OnPress(false);
}

void GameManager::Update() {
  Input& input = engine().input();
  if (devShortcuts && input.GetKeyDown("T")) StartRoutine("IE_Tutorial", IE_Tutorial());
  Vec2 pointer = input.mousePosition();
  if (input.GetMouseButtonDown(0)) {
    // Releases a button still held from an earlier press before a new one is recorded.
    EndPress();
    ScreenIsMove = false;
    if (UIHitTest::IsPointerOverUI(pointer)) {
      ScreenIsMove = true;
    } else if (!CheckGuiRaycastObjects()) {
      // The button under the finger shows its press at once.
      pressed_ = WorldButtonAt(pointer);
      if (TapTarget* button = pressed_.Get()) button->OnPress(true);
    }
  }
  // A press that turned into a drag of the view lets go of its button (the drag runs first).
  if (ScreenIsMove && pressed_) EndPress();
  if (!input.GetMouseButtonUp(0)) return;
  // The press look ends wherever the finger lifts, so this runs before the checks that may return
  // early.
  EndPress();
  if (UIHitTest::IsPointerOverUI(pointer)) {
    ScreenIsMove = false;
    return;
  }
  if (CheckGuiRaycastObjects()) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  Vec3 world = cam->ScreenToWorldPoint(pointer);
  // The target is looked up again at the release point, so OnClick goes to the button under the
  // lifted finger.
  hit = engine().physics().Raycast(world.xy(), {0, 0}, 100, kWorldButtonMask);
  if (!hit) return;
  GameObject& target = hit.collider->gameObject();
  if (target.tag() == "ButtonManager" && !ScreenIsMove) {
    if (auto* button = target.GetComponent<TapTarget>()) button->OnClick();
  }
  ScreenIsMove = false;
}

void GameManager::OnApplicationPause(bool paused) {
  // MyPlayerManager records the moment of leaving on pause; only the return matters here.
  if (paused) return;
  // Whole seconds on both sides, so exactly a minute away is not "more than a minute".
  if (MyPlayerManager::Instance()->SecondsAway() > 60) ClickOfflineReward();
}

Routine GameManager::GenerateFlyPig() {
  co_await WaitSeconds(60);
  for (;;) {
    // The first draw comes after 60 seconds and the next ones 30 seconds apart; any result but 0
    // sends nothing that round.
    if (engine().random().Range(0, 2) == 0) engine().Instantiate("FeiZhu", nullptr);
    co_await WaitSeconds(30);
  }
}

Routine GameManager::IE_Tutorial() {
  // The hook may be unset, and calling an empty std::function throws.
  if (tutorialHighlight) tutorialHighlight();
  co_await NextFrame();
}

}  // namespace pelvora

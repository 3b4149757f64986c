#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/EventInfo.h"
#include "core/EventName.h"
#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;
class GraphicRaycaster;
class TapTarget;

// The game scene's controller: starts the music, prepares the hidden panels, offers the offline
// reward, sends the flying pig now and then, routes a released tap on the floor to the world
// button under it, and opens the panels one at a time.
class GameManager : public Component {
 public:
  // Set while the current gesture began on the interface or dragged the view.
  static inline bool ScreenIsMove = false;

  Ref<GameObject> panel_UpgradeTreasury, panel_CashTruckUpgrade, panel_WorkbenchUpgrade, panel_CommodityUpgrade,
      panel_SucurityUpgrade, panel_IceCreamKind, panel_Achievenment, panel_OfflineReward, panel_Shop, panel_Setting,
      panel_UserProtocol;
  Ref<GraphicRaycaster> RaycastInCanvas;
  RaycastHit2D hit;
  // The "T" shortcut: shows the first tutorial highlight (filled by the tutorial's screen).
  static inline std::function<void()> tutorialHighlight;
  // Development shortcuts ("T") are off unless the run asks for them.
  static inline bool devShortcuts = false;

  void ClickTreasury();
  void ClickFlying();
  void ClickSucurity();
  void ClickWorkbench();
  void ClickAchievement();
  void ClickSetting();
  void ClickShop();
  void ClickUserProtocol();
  void ClickOfflineReward();
  void OnClose(EventInfo* info);
  // Mutes music and effects for a video, or lifts that mute; the player's own stored mute
  // flags are left as they are.
  static void SetSoundMute(bool isMute);
  bool CheckGuiRaycastObjects() const;
  // Whether one of the panels is open.
  bool AnyPanelOpen() const;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  // The world button the pointer went down on, while that press lasts.
  TapTarget* WorldButtonAt(Vec2 pointer);
  void EndPress();
  Ref<TapTarget> pressed_;

  Routine GenerateFlyPig();
  Routine IE_Tutorial();
  void Open(Ref<GameObject>& panel, std::optional<EventName> event);
};

}  // namespace pelvora

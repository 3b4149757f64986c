#pragma once

#include <optional>
#include <string>

#include "core/Achievement.h"
#include "core/EventInfo.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Button;
class Camera;
class GameObject;
class Image;
class RectTransform;
class RewardPanel;
class Text;
class UiLayout;
class UiParts;

// The heads-up display over the shop floor: coins, income per second, gold bars, the shop level
// with its experience bar and level-up button, the double-income button and one achievement at
// a time with its claim. Panels and overlays kept under it tell whether one is open.
class UIManager : public Component {
 public:
  static inline UIManager* manager = nullptr;

  enum class Shape { Tablet, Phone, TallPhone };

  // Scene configuration.
  Ref<RewardPanel> rewardPanel;
  Ref<Text> _level, _MyCoin, _avgCoin, _Gold;
  Ref<Image> _MyCoinImage, _GoldImage, _exp;
  Ref<GameObject> _getCoin, _CantGetCoin;
  Ref<RectTransform> _achievement;
  Ref<Image> achiecementBar;
  Ref<Text> achiecementText;
  Ref<GameObject> chiecementGetBtn, chicementCantBtn;
  Ref<Button> getAchievementRewardBtn;
  Ref<GameObject> ClickEffect;
  Ref<Button> doubleButton;
  float GuestNum1 = 1.4f;
  float GuestNUm2 = 0.7f;
  // The screen-shape layout (layout data): where the camera and the achievement block go on a
  // tall phone, and the canvases' reference resolution on a tablet.
  Vec3 tallPhoneCamera{-6, 2, -10};
  Vec2 tallPhoneAchievement{0, -15};
  Vec2 tallPhoneAchievementImageSize{684, 1218.1f};
  Vec2 tallPhoneAchievementImagePos{5.5f, -18.3f};
  Vec2 tabletReference{930, 600};
  // On a tall phone the coin and gold blocks move right by this much, clear of the door and
  // the security guard in the lower left of the wider view.
  float tallPhoneLeftShift = 0;
  Ref<RectTransform> moneyBlock, goldBlock, shopButton;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void UpdateUICoin(EventInfo* info);
  void UpdateUILevel(EventInfo* info);
  void GetRewardShopExp();
  void ClickDoubleCoin();
  void DoubleCallBack(bool isSuccess);
  void UpdateAchievement();
  void SetAchievement(const Achievement* a);
  bool UIIsShow() const;
  void GetAchievementReward() {}
  void ClickAchievementList();

  // Long side over short side: below 1.34 a tablet, below 2.1 a phone, else a tall phone.
  static Shape ShapeOf(int width, int height);
  // The achievement the bar shows; nothing before the first selection finds one.
  const Achievement* shownAchievement() const;
  bool videoPending() const { return videoPending_; }
  // Finds the display's parts and its screen-shape values; false with the fault in `error`.
  bool Bind(UiParts& parts, const UiLayout& layout, std::string& error);
  // Where flying coins (true) or gold bars aim: the icon's place in the world.
  Vec3 IconWorldPosition(bool isMoney) const;

 private:
  void AdaptToScreen();
  void Claim(size_t index);
  // The bars move towards their targets; a new target while one moves redirects it.
  Routine IE_FillMoveToExp();
  Routine IE_FillMoveToAchiecementBar();
  // Moves `bar` to `target` with the `fill` routine named `routine`.
  void StartFill(Image* bar, float target, const char* routine, Routine (UIManager::*fill)());
  void FillAchievementBar(float target);
  float expTarget_ = 0;
  float achievementTarget_ = 0;

  std::optional<size_t> _ach;
  float MaxSchedule = 0;
  std::optional<size_t> shown_;
  bool videoPending_ = false;
};

}  // namespace pelvora

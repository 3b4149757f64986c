/*
 * Keeps the heads-up display in step with the player's data. Bind fills the part references and
 * screen-shape values, so it has to come before Start, which hooks up events and static callbacks,
 * draws the first numbers and fits the screen. After that, coin and level events repaint the
 * counters, while UpdateAchievement picks one achievement for SetAchievement, whose claim button
 * leads back through Claim to a new pick. Both bars move through StartFill, towards targets held
 * in members.
 */
#include "screens/UIManager.h"

#include <algorithm>
#include <cmath>

#include "core/Analytics.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/TutorialFlags.h"
#include "core/VideoAds.h"
#include "core/XLocalization.h"
#include "floor/MapManager.h"
#include "floor/RewardEffects.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/AchievementProgress.h"
#include "screens/CountUpText.h"
#include "screens/RewardPanel.h"
#include "screens/UiLayout.h"
#include "screens/UiParts.h"

namespace pelvora {
namespace {

void SetShown(Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.Get()) g->SetActive(shown);
}

// Puts the number in place of each capital X, wherever it stands: "Serve X guests" with "500"
// becomes "Serve 500 guests". A description cannot use that letter for anything else.
std::string WithThreshold(const std::string& text, const std::string& number) {
  std::string out;
  for (char c : text) {
    if (c == 'X') out += number;
    else out += c;
  }
  return out;
}

std::string Short(float v) { return MathUtil::ReadLongNumber(v); }

}  // namespace

// The lookups run to the end before the one ok() check, and listeners are added on the way. Call
// it once per display: a second call would add the listeners again, and one tap would then act
// twice.
bool UIManager::Bind(UiParts& parts, const UiLayout& layout, std::string& error) {
  _MyCoinImage = parts.Get<Image>("hud/money/icon", "an image");
  _MyCoin = parts.Get<Text>("hud/money/amount", "a text");
  _avgCoin = parts.Get<Text>("hud/money/income", "a text");
  _GoldImage = parts.Get<Image>("hud/gold/icon", "an image");
  _Gold = parts.Get<Text>("hud/gold/amount", "a text");
  _level = parts.Get<Text>("hud/level/text", "a text");
  _exp = parts.Get<Image>("hud/level/bar/fill", "an image");
  _getCoin = parts.Object("hud/level/up");
  _CantGetCoin = parts.Object("hud/level/wait");
  _achievement = parts.Get<RectTransform>("hud/achievement", "a rectangle");
  achiecementBar = parts.Get<Image>("hud/achievement/Image/bar/fill", "an image");
  achiecementText = parts.Get<Text>("hud/achievement/Image/text", "a text");
  chiecementGetBtn = parts.Object("hud/achievement/Image/claim");
  chicementCantBtn = parts.Object("hud/achievement/Image/wait");
  getAchievementRewardBtn = parts.Get<Button>("hud/achievement/Image/claim", "a button");
  ClickEffect = parts.Object("hud/achievement/Image/effect");
  doubleButton = parts.Get<Button>("hud/double", "a button");
  moneyBlock = parts.Get<RectTransform>("hud/money", "a rectangle");
  goldBlock = parts.Get<RectTransform>("hud/gold", "a rectangle");
  shopButton = parts.Get<RectTransform>("hud/shop", "a rectangle");
  if (auto* b = parts.Get<Button>("hud/level/up", "a button")) b->AddListener([this] { GetRewardShopExp(); });
  if (Button* b = doubleButton.Get()) b->AddListener([this] { ClickDoubleCoin(); });
  if (auto* b = parts.Get<Button>("hud/achievement/Image/list", "a button")) b->AddListener([this] { ClickAchievementList(); });
  if (!parts.ok()) {
    error = parts.error();
    return false;
  }
  auto v3 = layout.Vector3("tallPhoneCamera");
  auto a = layout.Vector2("tallPhoneAchievement");
  auto size = layout.Vector2("tallPhoneAchievementImageSize");
  auto at = layout.Vector2("tallPhoneAchievementImagePos");
  auto tablet = layout.Vector2("tabletReference");
  auto shift = layout.Number("tallPhoneLeftShift");
  // The values reach the members only when all six are there, so a failed read leaves the class
  // defaults in place.
  if (!v3 || !a || !size || !at || !tablet || !shift) {
    error = layout.fileName() +
            ": values needs tallPhoneCamera [x, y, z], tallPhoneAchievement, tallPhoneAchievementImageSize, "
            "tallPhoneAchievementImagePos, tabletReference [x, y] and tallPhoneLeftShift [x]";
    return false;
  }
  tallPhoneLeftShift = *shift;
  tallPhoneCamera = *v3;
  tallPhoneAchievement = *a;
  tallPhoneAchievementImageSize = *size;
  tallPhoneAchievementImagePos = *at;
  tabletReference = *tablet;
  return true;
}

void UIManager::Awake() { manager = this; }

// Only the current display clears the hooks. If a newer one has already taken over `manager`, an
// older one going away must not cut the newer one's callbacks.
void UIManager::OnDestroy() {
  if (manager != this) return;
  manager = nullptr;
  MapManager::rewardTarget = nullptr;
  MyPlayerManager::onAchievementRefresh = nullptr;
  FeiZhu::openRewardPanel = nullptr;
}

void UIManager::Start() {
  manager = this;
  // These callbacks capture nothing and go through `manager`, so a call that finds no display does
  // nothing or gives the zero point.
  MyPlayerManager::onAchievementRefresh = [] {
    if (manager) manager->UpdateAchievement();
  };
  MapManager::rewardTarget = [](bool isMoney) {
    return manager ? manager->IconWorldPosition(isMoney) : Vec3{};
  };
  FeiZhu::openRewardPanel = [](bool isMoney) {
    if (manager && manager->rewardPanel) manager->rewardPanel->Initialize(isMoney, true, 0);
  };
  UpdateAchievement();
  EventManager::StartListening(Events::kUpdateUILevel, [this](EventInfo* i) { UpdateUILevel(i); }, this);
  EventManager::StartListening(Events::kUpdateUICoin, [this](EventInfo* i) { UpdateUICoin(i); }, this);
  // The listeners hear only later changes, so the values the player already has are drawn once by
  // hand.
  UpdateUICoin(nullptr);
  UpdateUILevel(nullptr);
  AdaptToScreen();
}

// Portrait and landscape give the same answer: 2048x1536 is 1.33, a tablet; 1920x1080 is 1.78, a
// phone; 2340x1080 is 2.17, a tall phone. The inner max keeps a zero side from dividing by zero.
UIManager::Shape UIManager::ShapeOf(int width, int height) {
  float a = static_cast<float>(std::max(width, height)) / static_cast<float>(std::max(1, std::min(width, height)));
  if (a < 1.34f) return Shape::Tablet;
  if (a < 2.1f) return Shape::Phone;
  return Shape::TallPhone;
}

// Start calls this once, and that matters: the blocks are shifted from where they stand, so a
// second call on a tall phone would move them again.
void UIManager::AdaptToScreen() {
  switch (ShapeOf(engine().screenWidth(), engine().screenHeight())) {
    case Shape::TallPhone: {
      if (Camera* cam = Camera::main()) cam->transform().SetLocalPosition(tallPhoneCamera);
      // The shop button sits beside the blocks and moves clear of the notch with them.
      for (Ref<RectTransform>* block : {&moneyBlock, &goldBlock, &shopButton}) {
        if (RectTransform* rt = block->Get()) rt->anchoredPosition.x += tallPhoneLeftShift;
      }
      if (RectTransform* block = _achievement.Get()) {
        block->anchoredPosition = tallPhoneAchievement;
        if (GameObject* image = block->gameObject().Find("Image")) {
          if (auto* rt = image->GetComponent<RectTransform>()) {
            rt->sizeDelta = tallPhoneAchievementImageSize;
            rt->anchoredPosition = tallPhoneAchievementImagePos;
          }
        }
      }
      break;
    }
    case Shape::Tablet: {
      if (Canvas* own = GetComponentInParent<Canvas>()) own->referenceResolution = tabletReference;
      for (const char* name : {"Tutorial", "gameCanvas"}) {
        if (GameObject* o = engine().Find(name)) {
          if (auto* c = o->GetComponent<Canvas>()) c->referenceResolution = tabletReference;
        }
      }
      break;
    }
    case Shape::Phone: break;
  }
}

// Goes from canvas to screen to world through the main camera, with depth set to 0. A missing icon
// or camera gives the zero point.
Vec3 UIManager::IconWorldPosition(bool isMoney) const {
  Image* icon = isMoney ? _MyCoinImage.Get() : _GoldImage.Get();
  Camera* cam = Camera::main();
  auto* rt = icon ? icon->GetComponent<RectTransform>() : nullptr;
  if (!rt || !cam) return {};
  Vec3 w = cam->ScreenToWorldPoint(rt->ScreenPosition());
  return {w.x, w.y, 0};
}

bool UIManager::UIIsShow() const {
  const GameObject& self = gameObject();
  // Child 0 is skipped, so whatever stands first under this object never counts as open. A new
  // panel has to come after it.
  for (size_t i = 1; i < self.childCount(); ++i) {
    if (self.child(i)->activeSelf()) return true;
  }
  return false;
}

void UIManager::UpdateUICoin(EventInfo*) {
  MyPlayerManager* p = MyPlayerManager::Instance();
  CountUpText::ShowNumber(_MyCoin.Get(), p->coinFloat(), Short);
  float income = p->avgCoin() * (p->isDouble() ? 2.0f : 1.0f);
  CountUpText::ShowNumber(_avgCoin.Get(), income, [](float v) { return Short(v) + "/s"; });
  CountUpText::ShowNumber(_Gold.Get(), p->Gold(), Short);
}

void UIManager::UpdateUILevel(EventInfo*) {
  MyPlayerManager* p = MyPlayerManager::Instance();
  CountUpText::Show(_level.Get(), "Lv. " + std::to_string(p->shopLevel()));
  // Experience past the maximum is held at a full bar, and a maximum of 0 also counts as full,
  // which avoids a division by zero. 30 of 120 gives 0.25.
  expTarget_ = p->shopMaxExp() > 0 ? std::min(1.0f, p->shopExp() / p->shopMaxExp()) : 1.0f;
  StartFill(_exp.Get(), expTarget_, "IE_FillMoveToExp", &UIManager::IE_FillMoveToExp);
  bool full = p->shopExp() >= p->shopMaxExp();
  SetShown(_getCoin, full);
  SetShown(_CantGetCoin, !full);
}

// Each step covers a share of the gap that is left: a delta of 0.02 s gives a tenth, so from 0
// towards 1 the bar goes 0.1, 0.19, 0.271. The share is capped at 1, so a long frame lands on the
// target instead of passing it. The routine ends once the gap is under 0.005.
Routine UIManager::IE_FillMoveToExp() {
  for (;;) {
    Image* bar = _exp.Get();
    if (!bar || std::abs(expTarget_ - bar->fillAmount) < 0.005f) co_return;
    float t = engine().time().deltaTime() * 5;
    bar->fillAmount += (expTarget_ - bar->fillAmount) * std::min(1.0f, t);
    co_await WaitPhysicsStep();
  }
}

Routine UIManager::IE_FillMoveToAchiecementBar() {
  for (;;) {
    Image* bar = achiecementBar.Get();
    if (!bar || std::abs(achievementTarget_ - bar->fillAmount) < 0.005f) co_return;
    float t = engine().time().deltaTime() * 5;
    bar->fillAmount += (achievementTarget_ - bar->fillAmount) * std::min(1.0f, t);
    co_await WaitPhysicsStep();
  }
}

// The target has to be stored before StartFill: when a routine is already moving the bar,
// StartFill returns early and that routine picks the new value up from the member.
void UIManager::FillAchievementBar(float target) {
  achievementTarget_ = std::min(1.0f, target);
  StartFill(achiecementBar.Get(), achievementTarget_, "IE_FillMoveToAchiecementBar", &UIManager::IE_FillMoveToAchiecementBar);
}

void UIManager::StartFill(Image* bar, float target, const char* routine, Routine (UIManager::*fill)()) {
  // A bar already there needs no routine (coin and experience changes come many a frame); one
  // nobody sees is set at once.
  if (!bar || std::abs(target - bar->fillAmount) < 0.005f || IsRoutineRunning(routine)) return;
  if (engine().visualsShown()) {
    StartRoutine(routine, (this->*fill)());
  } else {
    bar->fillAmount = target;
  }
}

void UIManager::GetRewardShopExp() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  // A tap that reaches a button no longer due (a second tap in one frame) levels nothing.
  if (p->shopExp() < p->shopMaxExp()) return;
  p->UpdateShop(1);
  Analytics::Current().LevelUp(p->shopLevel());
  // ShopValue counts as a percentage of the maximum read after the level-up: 200 at a value of 50
  // gives 100. Without a reward panel the map drops the coins directly.
  float amount = p->shopMaxExp() * NumberManager::Instance()->NumberData.ShopValue * 0.01f;
  if (RewardPanel* panel = rewardPanel.Get()) panel->Initialize(true, false, amount);
  else if (MapManager* map = MapManager::instance) map->generateCoin(true, 5, amount);
  SetShown(_getCoin, false);
  SetShown(_CantGetCoin, true);
  SourceBase::Play("LevelUpgroad");
}

void UIManager::ClickDoubleCoin() {
  SourceBase::Play("btnClick");
  if (videoPending_) return;
  GameManager::SetSoundMute(true);
  // Set before PlayVideo, since DoubleCallBack ignores a result while nothing is pending; a
  // callback made from inside the call would otherwise be lost.
  videoPending_ = true;
  if (Button* b = doubleButton.Get()) b->interactable = false;
  // The video may end after this display is gone, so the callback holds a Ref and not `this`. Even
  // then it turns the sound back on.
  Ref<UIManager> self(this);
  bool started = VideoAds::Current().PlayVideo([self](bool ok) {
    if (UIManager* hud = self.Get()) hud->DoubleCallBack(ok);
    else GameManager::SetSoundMute(false);
  });
  if (!started) {
    videoPending_ = false;
    if (Button* b = doubleButton.Get()) b->interactable = true;
    GameManager::SetSoundMute(false);
    TutorialFlags::showPromat(XLocalization::Get("视频加载失败。"));
  }
}

void UIManager::DoubleCallBack(bool isSuccess) {
  GameManager::SetSoundMute(false);
  // One started video pays at most once: a repeated callback finds the flag down and stops here.
  if (!videoPending_) return;
  videoPending_ = false;
  if (Button* b = doubleButton.Get()) b->interactable = true;
  if (!isSuccess) return;
  MyPlayerManager* p = MyPlayerManager::Instance();
  // A new video restarts the five minutes from now.
  p->StartDouble(300);
  if (MapManager* map = MapManager::instance) map->SetDouble();
  EventManager::TriggerEvent(Events::kUpdateUICoin);
  p->UpdateWatchTime(1);
  Analytics::Current().VideoWatched("double income");
}

void UIManager::ClickAchievementList() {
  if (auto* gm = engine().FindObjectOfType<GameManager>()) gm->ClickAchievement();
}

const Achievement* UIManager::shownAchievement() const {
  const auto& list = MyPlayerManager::Instance()->achievement().item;
  return shown_ && *shown_ < list.size() ? &list[*shown_] : nullptr;
}

// Order of choice: the first tier that can be claimed, in list order; else the highest share of
// the next threshold; else the one picked before; else the first unfinished one; else none. With
// 30 of 100 and 45 of 50 the shares are 0.3 and 0.9, so the second is shown. The strict comparison
// lets the earlier entry win a tie.
void UIManager::UpdateAchievement() {
  const auto& list = MyPlayerManager::Instance()->achievement().item;
  for (bool again = true; again;) {
    again = false;
    MaxSchedule = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const Achievement& a = list[i];
      int level = AchievementProgress::Level(a);
      if (level < static_cast<int>(a.Num.size())) {
        float value = AchievementProgress::Counter(a).value_or(0);
        float need = a.Num[static_cast<size_t>(level)];
        if (value >= need) {
          SetAchievement(&a);
          return;
        }
        float ratio = value / need;
        if (ratio > MaxSchedule) {
          _ach = i;
          MaxSchedule = ratio;
        }
      } else if (_ach == i) {
        // The one shown is finished now: the scan starts over without it.
        _ach.reset();
        again = true;
        break;
      }
    }
  }
  if (_ach) {
    SetAchievement(&list[*_ach]);
    return;
  }
  // Nothing has progress yet: the first unfinished one, so the bar never stands empty.
  for (const Achievement& a : list) {
    if (!AchievementProgress::Finished(a)) {
      SetAchievement(&a);
      return;
    }
  }
  SetAchievement(nullptr);
}

// `a` must be null or point into the player's own achievement list, because its index is the
// pointer distance from the list's start. Null and finished both end in the all-done display.
void UIManager::SetAchievement(const Achievement* a) {
  const auto& list = MyPlayerManager::Instance()->achievement().item;
  if (!a || AchievementProgress::Finished(*a)) {
    shown_.reset();
    FillAchievementBar(1);
    CountUpText::Show(achiecementText.Get(), XLocalization::Get("成就全部完成"));
    SetShown(chiecementGetBtn, false);
    SetShown(chicementCantBtn, true);
    return;
  }
  size_t index = static_cast<size_t>(a - list.data());
  shown_ = index;
  int level = AchievementProgress::Level(*a);
  float value = AchievementProgress::Counter(*a).value_or(0);
  float need = a->Num[static_cast<size_t>(level)];
  FillAchievementBar(need > 0 ? value / need : 1);
  CountUpText::Show(achiecementText.Get(), WithThreshold(XLocalization::Get(a->Description), Short(need)) + "（" +
                                               Short(value) + "/" + Short(need) + "）");
  bool claimable = value >= need;
  SetShown(chiecementGetBtn, claimable);
  SetShown(chicementCantBtn, !claimable);
  if (claimable) {
    if (Button* b = getAchievementRewardBtn.Get()) {
      // A refresh can come many times for one tier, so the old listener goes first; otherwise
      // claims would pile up and one tap would run several.
      b->RemoveAllListeners();
      b->AddListener([this, index] { Claim(index); });
    }
  }
}

void UIManager::Claim(size_t index) {
  const auto& list = MyPlayerManager::Instance()->achievement().item;
  if (index >= list.size()) return;
  // The stored tier and the counter are read again: a tier claimed in the list since this
  // button was bound is not paid twice.
  if (AchievementProgress::Claim(list[index])) {
    if (GameObject* fx = ClickEffect.Get()) {
      // Switching off and on restarts the effect even when it is still active from the last claim.
      fx->SetActive(false);
      fx->SetActive(true);
    }
  }
  // Runs whether or not the claim was paid, so a button left from an older state is redrawn to
  // match the stored tier.
  UpdateAchievement();
}

}  // namespace pelvora

/*
 * Runs one achievement row from its stored tier and its progress counter. GenerateItem copies the
 * achievement, creates the stars and hands over to UpdateItem, which reads tier and counter again
 * and shows the row as finished, in progress or claimable. A click on the claim button reaches
 * GetReward, which claims through AchievementProgress, redraws the row and then updates the
 * heads-up display. The fill bar follows separately: UpdateItem sets fillTarget_ and FillProgress
 * moves towards it.
 */
#include "screens/AchievementItem.h"

#include <algorithm>
#include <cmath>

#include "core/MathUtil.h"
#include "core/XLocalization.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/AchievementProgress.h"
#include "screens/CountUpText.h"
#include "screens/UIManager.h"
#include "screens/UiParts.h"

namespace pelvora {
namespace {

// Every capital X of a description stands for the threshold.
std::string WithThreshold(const std::string& text, float need) {
  std::string out;
  std::string number = MathUtil::ReadLongNumber(need);
  // Going byte by byte works for UTF-8, because the bytes of a multi-byte character are 0x80 or
  // above and cannot equal 'X'.
  for (char c : text) {
    if (c == 'X') out += number;
    else out += c;
  }
  return out;
}

void SetShown(Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.Get()) g->SetActive(shown);
}

}  // namespace

bool AchievementItem::Bind(UiParts& parts) {
  icon = parts.Get<Image>("icon", "an image");
  txt_Name = parts.Get<Text>("name", "a text");
  txt_description = parts.Get<Text>("description", "a text");
  progressBar = parts.Object("progress");
  image_progress = parts.Get<Image>("progress/bar/fill", "an image");
  txt_progress = parts.Get<Text>("progress/text", "a text");
  btn_getReward = parts.Object("claim");
  txt_reward = parts.Get<Text>("claim/reward", "a text");
  perfection = parts.Object("finished");
  _Level = parts.Object("stars");
  ClickEffect = parts.Object("effect");
  // Bind should run once per row: a second call adds another listener, and one click would then
  // run GetReward twice.
  if (auto* b = parts.Get<Button>("claim", "a button")) b->AddListener([this] { GetReward(); });
  return parts.ok();
}

// Keeps an effect left over from an earlier claim from showing again when the row is enabled.
void AchievementItem::OnEnable() { SetShown(ClickEffect, false); }

// Stars are appended to levelItem without removing earlier ones, so this is for a fresh row; later
// refreshes go through UpdateItem.
void AchievementItem::GenerateItem(const Achievement& a) {
  _achievement = a;
  level = AchievementProgress::Level(a);
  if (Image* i = icon.Get()) i->sprite = a.Icon;
  if (Text* t = txt_Name.Get()) t->text = XLocalization::Get(a.Name);
  if (Text* t = txt_description.Get()) t->text = XLocalization::Get(a.Description);
  if (GameObject* stars = _Level.Get(); stars && !template_Level.empty()) {
    for (size_t i = 0; i < a.Num.size(); ++i) {
      GameObject* star = engine().Instantiate(template_Level, stars);
      if (!star) break;
      if (auto* rt = star->GetComponent<RectTransform>()) {
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        // Measured from the left edge of the container: a step of 21 centres the stars at 10.5,
        // 31.5 and 52.5.
        rt->anchoredPosition = {starStep * (static_cast<float>(i) + 0.5f), 0};
      }
      levelItem.emplace_back(star->child(0));
    }
  }
  UpdateItem();
}

void AchievementItem::UpdateItem() {
  const Achievement& a = _achievement;
  level = AchievementProgress::Level(a);
  for (size_t i = 0; i < levelItem.size(); ++i) {
    if (GameObject* lit = levelItem[i].Get()) lit->SetActive(static_cast<int>(i) < level);
  }
  std::string description = XLocalization::Get(a.Description);
  // Must return before Num is indexed below, since a finished level is past its end. An empty Num
  // counts as finished too.
  if (level >= static_cast<int>(a.Num.size())) {
    SetShown(perfection, true);
    SetShown(progressBar, false);
    SetShown(btn_getReward, false);
    isCanGet = false;
    if (Text* t = txt_description.Get(); t && !a.Num.empty()) t->text = WithThreshold(description, a.Num.back());
    return;
  }
  SetShown(perfection, false);
  currentNeed = a.Num[static_cast<size_t>(level)];
  if (Text* t = txt_description.Get()) t->text = WithThreshold(description, currentNeed);
  // A name the game does not know keeps the value the row had.
  if (auto value = AchievementProgress::Counter(a)) ThisNum = *value;
  // A threshold of zero or less counts as full, which also avoids dividing by zero.
  float target = currentNeed > 0 ? std::min(1.0f, ThisNum / currentNeed) : 1.0f;
  fillTarget_ = target;
  if (Image* fill = image_progress.Get()) {
    // An inactive row takes the target at once, a visible one slides there. A running routine
    // reads fillTarget_ at each step, so a new target redirects it and no second one is started.
    if (!gameObject().activeInHierarchy()) fill->fillAmount = target;
    else if (std::abs(target - fill->fillAmount) >= 0.005f && !IsRoutineRunning("FillProgress"))
      StartRoutine("FillProgress", FillProgress());
  }
  CountUpText::Show(txt_progress.Get(), MathUtil::ReadLongNumber(ThisNum) + "/" + MathUtil::ReadLongNumber(currentNeed));
  isCanGet = currentNeed <= ThisNum;
  SetShown(progressBar, !isCanGet);
  SetShown(btn_getReward, isCanGet);
  // reward may be shorter than Num; the label then keeps its text.
  if (isCanGet && level < static_cast<int>(a.reward.size())) {
    CountUpText::Show(txt_reward.Get(), MathUtil::ReadLongNumber(a.reward[static_cast<size_t>(level)]));
  }
}

Routine AchievementItem::FillProgress() {
  for (;;) {
    Image* fill = image_progress.Get();
    if (!fill || std::abs(fillTarget_ - fill->fillAmount) < 0.005f) co_return;
    // Closes the gap at twice its size per second: a gap of 0.5 and a step of 0.02 s add 0.02. The
    // cap at 1 prevents overshooting on steps longer than half a second.
    fill->fillAmount += (fillTarget_ - fill->fillAmount) * std::min(1.0f, 2 * engine().time().deltaTime());
    co_await WaitPhysicsStep();
  }
}

void AchievementItem::GetReward() {
  if (!isCanGet) return;
  // Cleared before the claim so a repeated call returns at once. UpdateItem sets it again if the
  // next tier is already reached.
  isCanGet = false;
  SetShown(btn_getReward, false);
  if (GameObject* fx = ClickEffect.Get()) {
    // Switching off first makes an effect that is still active start from a new activation.
    fx->SetActive(false);
    fx->SetActive(true);
  }
  // The claim reads the stored tier and the counter again: a tier claimed in the heads-up
  // display since this row was drawn is not paid twice.
  AchievementProgress::Claim(_achievement);
  UpdateItem();
  if (UIManager* hud = UIManager::manager) hud->UpdateAchievement();
}

}  // namespace pelvora

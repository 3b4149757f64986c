/*
 * Shows the income of an absence and pays it out once or doubled. Either way ends in Claim and
 * OnClose, but the doubled one waits for a video whose result reaches Answer through the callback
 * or VideoCallBack. pending_ and ticket_ decide whether that result still counts.
 */
#include "screens/OfflineRewardPanel.h"

#include <cmath>

#include "core/Analytics.h"
#include "core/GameManager.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/SourceBase.h"
#include "core/TutorialFlags.h"
#include "core/VideoAds.h"
#include "core/XLocalization.h"
#include "floor/MapManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/CountUpText.h"
#include "screens/UiParts.h"

namespace pelvora {

// Call it once per panel: a second call would add the click listeners again.
bool OfflineRewardPanel::Bind(UiParts& parts) {
  txt_time = parts.Get<Text>("window/time", "a text");
  txt_RewardCoin = parts.Get<Text>("window/amount", "a text");
  btn_GetReward = parts.Get<Button>("window/take", "a button");
  btn_Double = parts.Get<Button>("window/double", "a button");
  if (Button* b = btn_GetReward.Get()) b->AddListener([this] { GetReward(false); });
  if (Button* b = btn_Double.Get()) b->AddListener([this] { GetReward(true); });
  btn_Close = parts.Get<Button>("window/close", "a button");
  if (Button* b = btn_Close.Get()) b->AddListener([this] { OnClose(); });
  return parts.ok();
}

void OfflineRewardPanel::Loading() {
  paidThisRun = 0;
  SetOfflineReward(nullptr);
}

std::string OfflineRewardPanel::AwayText(double seconds) {
  auto whole = static_cast<long long>(seconds < 0 ? 0 : std::floor(seconds));
  // 3725 seconds give 1 hour, 2 minutes and 5 seconds, so the text is "1h:2m:5s". Hours and
  // minutes of zero are left out, seconds are not.
  long long hours = whole / 3600, minutes = whole / 60 % 60, secs = whole % 60;
  std::string text;
  if (hours > 0) text += std::to_string(hours) + "h:";
  if (minutes > 0) text += std::to_string(minutes) + "m:";
  return text + std::to_string(secs) + "s";
}

void OfflineRewardPanel::SetOfflineReward(EventInfo*) {
  MyPlayerManager* p = MyPlayerManager::Instance();
  reward = p->OfflineRewardGold();
  CountUpText::Show(txt_RewardCoin.Get(), MathUtil::ReadLongNumber(reward));
  if (Text* t = txt_time.Get()) t->text = XLocalization::Get("上次访问后经过了:") + " " + AwayText(p->SecondsAway());
}

void OfflineRewardPanel::Claim(float amount) {
  // The map pays the amount when there is one; without it the coins go straight to the player.
  if (MapManager* map = MapManager::instance) map->generateCoin(true, 5, amount);
  else MyPlayerManager::Instance()->UpdateCoin(amount);
  paidThisRun += amount;
  // Paid up to now: the absence is measured from here on.
  MyPlayerManager::Instance()->SaveLeaveTime();
}

void OfflineRewardPanel::GetReward(bool isTriple) {
  if (pending_) return;
  SourceBase::Play("btnClick");
  if (!isTriple) {
    Claim(reward);
    SourceBase::Play("getOfflineReward");
    OnClose();
    return;
  }
  GameManager::SetSoundMute(true);
  pending_ = true;
  Lock(true);
  uint64_t ticket = ++ticket_;
  // Kept for the answer, because showing the panel again while the video plays recalculates
  // `reward`.
  float base = reward;
  // The panel may be destroyed before the video answers. The callback then finds the Ref empty and
  // only turns the sound back on.
  Ref<OfflineRewardPanel> self(this);
  bool started = VideoAds::Current().PlayVideo([self, ticket, base](bool ok) {
    if (OfflineRewardPanel* p = self.Get()) p->Answer(ticket, base, ok);
    else GameManager::SetSoundMute(false);
  });
  if (!started) {
    pending_ = false;
    // Moves the number on, so a late answer to the failed start no longer matches.
    ++ticket_;
    Lock(false);
    GameManager::SetSoundMute(false);
    TutorialFlags::showPromat(XLocalization::Get("视频加载失败。"));
  }
}

void OfflineRewardPanel::VideoCallBack(bool isSuccess) {
  if (pending_) Answer(ticket_, reward, isSuccess);
}

void OfflineRewardPanel::Answer(uint64_t ticket, float base, bool isSuccess) {
  // Comes before the ticket test, so even an answer that is dropped lifts the mute.
  GameManager::SetSoundMute(false);
  if (!pending_ || ticket != ticket_) return;
  // Cleared before paying, so a repeated answer stops at the test above and cannot pay again.
  pending_ = false;
  ++ticket_;
  Lock(false);
  // A video given up leaves the panel open: the plain claim is still there.
  if (!isSuccess) return;
  // Pays twice the amount stored at the request: 150 becomes 300.
  Claim(base * 2);
  OnClose();
  MyPlayerManager::Instance()->UpdateWatchTime(1);
  Analytics::Current().VideoWatched("offline reward");
}

void OfflineRewardPanel::Lock(bool locked) {
  if (Button* b = btn_GetReward.Get()) b->interactable = !locked;
  if (Button* b = btn_Double.Get()) b->interactable = !locked;
  if (Button* b = btn_Close.Get()) b->interactable = !locked;
}

void OfflineRewardPanel::OnClose() {
  gameObject().SetActive(false);
  SourceBase::Play("ClosePanel");
}

}  // namespace pelvora

/*
 * Pays one reward at a time, plain or multiplied by a video. Initialize makes a Request and shows
 * or queues it; GetReward pays at once, while WatchVideoBtn leaves the payment to Answer, and both
 * paths end in Close, which shows the next in the queue. showing_ and pending_ guard the two
 * buttons. ticket_ ties an answer to its video: it changes when a video starts, fails to start or
 * is answered and when the panel is destroyed, so a late or repeated answer pays nothing.
 */
#include "screens/RewardPanel.h"

#include <cmath>

#include "core/Analytics.h"
#include "core/GameManager.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "core/TutorialFlags.h"
#include "core/VideoAds.h"
#include "core/XLocalization.h"
#include "floor/MapManager.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/CountUpText.h"
#include "screens/UiParts.h"

namespace pelvora {

bool RewardPanel::Bind(UiParts& parts) {
  rewardImage = parts.Get<Image>("window/picture", "an image");
  rewardIcon1 = parts.Get<Image>("window/now/icon", "an image");
  rewardIcon2 = parts.Get<Image>("window/video/icon", "an image");
  txt_rewardDes = parts.Get<Text>("window/description", "a text");
  txt_NowReward = parts.Get<Text>("window/now/amount", "a text");
  txt_NextReward = parts.Get<Text>("window/video/amount", "a text");
  txt_multiple = parts.Get<Text>("window/video/multiple", "a text");
  btn_GetReward = parts.Get<Button>("window/now", "a button");
  btn_WatchVideo = parts.Get<Button>("window/video", "a button");
  if (Button* b = btn_GetReward.Get()) b->AddListener([this] { GetReward(); });
  if (Button* b = btn_WatchVideo.Get()) b->AddListener([this] { WatchVideoBtn(); });
  return parts.ok();
}

void RewardPanel::OnDestroy() { ++ticket_; }

// Pig money is 30 times avgCoin but at least 30: an average of 0.5 gives 30, and 2 gives 60, or
// 600 with the video. Other money takes the reward as given, so 200 becomes 1000. Gold ignores the
// reward and is 1, or 4 with the video.
RewardPanel::Request RewardPanel::Make(bool money, bool pig, float reward) {
  Request r;
  r.isMoney = money;
  r.isFlyPig = pig;
  if (money) {
    r.multiple = pig ? 10 : 5;
    if (pig) {
      float avg = MyPlayerManager::Instance()->avgCoin();
      r.base = avg < 1 ? 30 : avg * 30;
    } else {
      r.base = reward;
    }
  } else {
    r.multiple = 4;
    r.base = 1;
  }
  return r;
}

void RewardPanel::Initialize(bool _isMoney, bool _isFlyPig, float reward) {
  Request r = Make(_isMoney, _isFlyPig, reward);
  // A reward that comes while another shows (the pig tapped during the level-up reward) waits.
  if (showing_ || pending_) {
    queue_.push_back(r);
    return;
  }
  Show(r);
}

void RewardPanel::Show(const Request& r) {
  current_ = r;
  isMoney = r.isMoney;
  isFlyPig = r.isFlyPig;
  _reward = r.base;
  const std::string& picture = r.isMoney ? S_money : S_Gold;
  const std::string& small = r.isMoney ? s_moneyIcon : s_goldIcon;
  if (Image* i = rewardImage.Get()) i->sprite = picture;
  if (Image* i = rewardIcon1.Get()) i->sprite = small;
  if (Image* i = rewardIcon2.Get()) i->sprite = small;
  std::string k = std::to_string(r.multiple);
  if (Text* t = txt_multiple.Get()) t->text = "X" + k;
  if (Text* t = txt_rewardDes.Get()) t->text = k + "x" + XLocalization::Get(r.isMoney ? "金钱" : "金条");
  // The gold texts are fixed at 1 and 4 to match base and multiple in Make; change them together.
  if (Text* t = txt_NowReward.Get()) t->text = r.isMoney ? MathUtil::ReadLongNumber(r.base) : "1";
  if (Text* t = txt_NextReward.Get()) t->text = r.isMoney ? MathUtil::ReadLongNumber(r.base * static_cast<float>(r.multiple)) : "4";
  showing_ = true;
  Lock(false);
  gameObject().SetActive(true);
  SourceBase::Play("OpenPanel");
}

void RewardPanel::Close() {
  SourceBase::Play("ClosePanel");
  showing_ = false;
  gameObject().SetActive(false);
  if (!queue_.empty()) {
    // Copied out because pop_front destroys the queued request.
    Request next = queue_.front();
    queue_.pop_front();
    Show(next);
  }
}

void RewardPanel::Lock(bool locked) {
  if (Button* b = btn_GetReward.Get()) b->interactable = !locked;
  if (Button* b = btn_WatchVideo.Get()) b->interactable = !locked;
}

void RewardPanel::Pay(bool money, int pieces, float amount) {
  if (MapManager* map = MapManager::instance) {
    map->generateCoin(money, static_cast<float>(pieces), amount);
  } else if (money) {
    MyPlayerManager::Instance()->UpdateCoin(amount);
  } else {
    MyPlayerManager::Instance()->UpdateGold(amount);
  }
}

void RewardPanel::GetReward() {
  if (!showing_ || pending_) return;
  const Request r = current_;
  Pay(r.isMoney, r.isMoney ? 5 : static_cast<int>(r.base), r.base);
  if (!r.isFlyPig) {
    KeyValueStore& s = engine().store();
    int claims = s.GetInt(StoreKeys::kGetRewardTime, 0);
    // The stored count runs 0, 1, 2, 3: the first three claims add one, the fourth resets it and
    // plays the interstitial. Pig rewards are not counted.
    if (claims < kClaimsPerInterstitial - 1) {
      s.SetInt(StoreKeys::kGetRewardTime, claims + 1);
    } else {
      s.SetInt(StoreKeys::kGetRewardTime, 0);
      VideoAds::Current().PlayInter();
    }
  }
  Close();
}

void RewardPanel::WatchVideoBtn() {
  if (!showing_ || pending_) return;
  GameManager::SetSoundMute(true);
  // pending_ and the ticket are set before PlayVideo, so an answer that arrives inside the call is
  // still accepted.
  pending_ = true;
  Lock(true);
  uint64_t ticket = ++ticket_;
  const Request r = current_;
  // If the panel is gone when the answer comes, the callback finds the Ref empty and just turns
  // the sound back on.
  Ref<RewardPanel> self(this);
  bool started = VideoAds::Current().PlayVideo([self, ticket, r](bool ok) {
    if (RewardPanel* p = self.Get()) p->Answer(ticket, r, ok);
    else GameManager::SetSoundMute(false);
  });
  if (!started) {
    pending_ = false;
    // The new ticket voids an answer that might still come from the failed start; the reward stays
    // on show and can be claimed again.
    ++ticket_;
    Lock(false);
    GameManager::SetSoundMute(false);
    TutorialFlags::showPromat(XLocalization::Get("视频加载失败。"));
  }
}

void RewardPanel::CallBack(bool isSuccess) {
  if (pending_) Answer(ticket_, current_, isSuccess);
}

void RewardPanel::Answer(uint64_t ticket, const Request& r, bool isSuccess) {
  // Stands ahead of the check, so even an answer that is dropped turns the sound back on.
  GameManager::SetSoundMute(false);
  // Only the answer to the video still awaited counts, and once.
  if (!pending_ || ticket != ticket_) return;
  pending_ = false;
  ++ticket_;
  Lock(false);
  if (isSuccess) {
    // 200 coins pay 1000 in 5 pieces, and gold pays 4 in 4 pieces. Through CallBack r is current_
    // itself, so it must be read before Close puts the next reward there.
    if (r.isMoney) Pay(true, 5, r.base * static_cast<float>(r.multiple));
    else Pay(false, static_cast<int>(r.base) * r.multiple, r.base * static_cast<float>(r.multiple));
    MyPlayerManager::Instance()->UpdateWatchTime(1);
    Analytics::Current().VideoWatched(r.isMoney ? "reward coins" : "reward gold");
  }
  // A video given up forfeits the reward.
  Close();
}

}  // namespace pelvora

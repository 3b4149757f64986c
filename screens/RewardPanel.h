#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class Button;
class GameObject;
class Image;
class Text;
class UiParts;

// A one-off reward of coins or gold bars, taken as it is or multiplied by a rewarded video:
// the shop's level-up reward and the flying pig's two panel outcomes. Rewards that come while
// one is showing wait their turn. While a video plays the buttons are locked, and the video's
// answer pays the reward that was showing when it started.
class RewardPanel : public Component {
 public:
  // Scene configuration.
  Ref<Image> rewardImage, rewardIcon1, rewardIcon2;
  std::string S_money, S_Gold, s_moneyIcon, s_goldIcon;
  Ref<Text> txt_rewardDes, txt_NowReward, txt_NextReward, txt_multiple;
  Ref<Button> btn_GetReward, btn_WatchVideo;

  // The reward showing.
  bool isMoney = true;
  bool isFlyPig = true;
  float _reward = 0;

  // Plain claims between two interstitials.
  static constexpr int kClaimsPerInterstitial = 4;

  void Initialize(bool _isMoney, bool _isFlyPig, float reward);
  void GetReward();
  void WatchVideoBtn();
  // The video's answer for the reward showing now.
  void CallBack(bool isSuccess);
  bool Bind(UiParts& parts);

  bool showing() const { return showing_; }
  bool videoPending() const { return pending_; }
  size_t waiting() const { return queue_.size(); }

  void OnDestroy() override;

 private:
  struct Request {
    bool isMoney = true;
    bool isFlyPig = false;
    float base = 0;
    int multiple = 5;
  };
  static Request Make(bool isMoney, bool isFlyPig, float reward);
  void Show(const Request& r);
  void Close();
  void Lock(bool locked);
  void Answer(uint64_t ticket, const Request& r, bool isSuccess);
  static void Pay(bool isMoney, int pieces, float amount);

  Request current_;
  std::deque<Request> queue_;
  bool showing_ = false;
  bool pending_ = false;
  uint64_t ticket_ = 0;
};

}  // namespace pelvora

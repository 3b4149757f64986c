#pragma once

#include <cstdint>
#include <string>

#include "core/EventInfo.h"
#include "core/PanelLoader.h"
#include "platform/Ref.h"

namespace pelvora {

class Button;
class Text;
class UiParts;

// The income earned while away, taken as it is or doubled by a rewarded video. A claim makes
// now the new moment of leaving, so the same absence is never paid twice (not even after a
// crash). While a video plays the buttons are locked.
class OfflineRewardPanel : public PanelLoader {
 public:
  Ref<Text> txt_time, txt_RewardCoin;
  Ref<Button> btn_GetReward, btn_Double, btn_Close;
  float reward = 0;
  // Coins paid by claims since the game scene started (the run report's figure).
  static inline double paidThisRun = 0;

  void Loading() override;
  void OnShown() override { SetOfflineReward(nullptr); }
  void SetOfflineReward(EventInfo* info);
  void GetReward(bool isTriple);
  void VideoCallBack(bool isSuccess);
  void OnClose();
  bool Bind(UiParts& parts);

  bool videoPending() const { return pending_; }
  // "2h:7s": the whole hours (when any), minutes (when any) and seconds of a time away.
  static std::string AwayText(double seconds);

 private:
  void Claim(float amount);
  void Lock(bool locked);
  void Answer(uint64_t ticket, float base, bool isSuccess);
  bool pending_ = false;
  uint64_t ticket_ = 0;
};

}  // namespace pelvora

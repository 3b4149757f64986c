#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/EventInfo.h"
#include "core/PanelLoader.h"
#include "platform/LocalDateTime.h"
#include "platform/Ref.h"

namespace pelvora {

class Button;
class GameObject;
class Image;
class Text;
class UiParts;

// The kind upgrade panel: a kind's level rises by a timed upgrade bought with coins. While it
// counts down (also while the panel is closed or the game is not running) it can be finished
// at once for gold bars or shortened by 30 minutes with a rewarded video. One kind upgrades at
// a time in the whole shop; the stored mark of the running kind decides, so the panel and the
// kind's board item complete an upgrade once between them.
class UpgradeCommodity : public PanelLoader {
 public:
  // Scene configuration.
  Ref<Text> _name;
  // One lit pip per level 1..5; child 0 of each is the flash shown when that level is reached.
  std::vector<Ref<GameObject>> _level;
  Ref<Image> _icon;
  Ref<Text> _profit, _nextProfit, _madeTime, _UpgradeTime;
  Ref<GameObject> _UpgradeBtn, _MaxBtn, _PromoteBtn, _VideoBtn;
  Ref<Text> _UpgradeNeedCoin, _PromoteNeed;
  Ref<Image> AccelerateImage;
  std::string canBuy, cantBuy, canAccelerate, cantAccelerate;

  // Panel state.
  int id = 0;
  int level = 0;
  float needCoin = 0;
  float needGold = 2;
  float nowProfit = 0, nextProfit = 0, madeTime = 0;
  float UpgradeTime = 0;  // minutes
  bool isUpgrade = false;
  LocalDateTime UpgradeEndTime;

  // The cut a finished video makes, in minutes.
  static constexpr double kVideoCutMinutes = 30;

  void Loading() override;
  void ShowCommodityPanel(EventInfo* info);
  // Refreshes; a record's "id" and "level" choose the kind (the level is read again anyway).
  void ShowCommodity(EventInfo* info);
  void OnUpgrade();
  void OnPromote();
  void OnWatchVideo();
  void VideoCallBack(bool isSunccess);
  void OnClose();
  void Update() override;

  // Finds the panel's parts in its layout tree and binds its buttons; false with the fault in
  // `parts` when one is missing.
  bool Bind(UiParts& parts);
  bool videoPending() const { return videoPending_; }

  // Gold bars that finish an upgrade with `secondsLeft` to go: one per started five minutes,
  // and never less than one while it runs (an end already passed is not a refund).
  static int GoldPrice(double secondsLeft);
  // The countdown: 01h:05m:09s; whole days are not shown.
  static std::string CountdownText(double secondsLeft);

 private:
  void Refresh();
  void ShowCountdown(double secondsLeft);
  void Complete();
  void Answer(uint64_t ticket, int kind, bool isSuccess);
  void LockVideo(bool locked);
  std::string Duration() const;

  bool videoPending_ = false;
  uint64_t ticket_ = 0;
  // The kind and level shown last, so a level reached while it shows flashes its pip.
  int shownId_ = -1;
  int shownLevel_ = -1;
};

}  // namespace pelvora

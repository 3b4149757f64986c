#pragma once

#include <string_view>

namespace pelvora {

// The game's notable moments as the analytics service counts them. The services facade installs
// itself here when the run started it; until then a stand-in drops every call, so the screens
// call it without asking whether anything listens.
class Analytics {
 public:
  virtual ~Analytics() = default;

  // The shop reached `shopLevel`.
  virtual void LevelUp(int shopLevel) = 0;
  // A counter or an ice-cream kind ("counter", "kind") opened for `coins`.
  virtual void Unlock(std::string_view what, int id, double coins) = 0;
  // `amount` levels of `item` ("treasury", "courier", "security", "counter 2") bought for `coins`.
  virtual void BuyWithCoins(std::string_view item, int amount, double coins) = 0;
  // A rewarded video watched to its end; `place` names what it was watched for.
  virtual void VideoWatched(std::string_view place) = 0;
  // An achievement's tier claimed, with the gold bars it gave.
  virtual void AchievementClaimed(std::string_view name, int tier, double gold) = 0;
  // A panel came on screen, or left it.
  virtual void PageBegin(std::string_view page) = 0;
  virtual void PageEnd(std::string_view page) = 0;

  // The installed facade, or the stand-in.
  static Analytics& Current() { return installed_ ? *installed_ : StandIn(); }
  // Installs `analytics` (not owned; it must outlive its use); null puts the stand-in back.
  static void Install(Analytics* analytics) { installed_ = analytics; }

 private:
  class Nothing;
  static Analytics& StandIn();
  static inline Analytics* installed_ = nullptr;
};

class Analytics::Nothing final : public Analytics {
 public:
  void LevelUp(int) override {}
  void Unlock(std::string_view, int, double) override {}
  void BuyWithCoins(std::string_view, int, double) override {}
  void VideoWatched(std::string_view) override {}
  void AchievementClaimed(std::string_view, int, double) override {}
  void PageBegin(std::string_view) override {}
  void PageEnd(std::string_view) override {}
};

inline Analytics& Analytics::StandIn() {
  static Nothing nothing;
  return nothing;
}

}  // namespace pelvora

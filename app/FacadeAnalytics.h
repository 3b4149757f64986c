#pragma once

#include <string>
#include <vector>

#include "core/Analytics.h"

namespace pelvora {

// The game's notable moments through the services facade's analytics operations, when the run
// started it; without a facade every call is dropped. The facade tracks one open page at a
// time, so pages over pages (a panel over the scene, a reward over a panel) are kept as a stack
// here: ending the top one opens the one below it again.
class FacadeAnalytics final : public Analytics {
 public:
  void LevelUp(int shopLevel) override;
  void Unlock(std::string_view what, int id, double coins) override;
  void BuyWithCoins(std::string_view item, int amount, double coins) override;
  void VideoWatched(std::string_view place) override;
  void AchievementClaimed(std::string_view name, int tier, double gold) override;
  void PageBegin(std::string_view page) override;
  void PageEnd(std::string_view page) override;

  // The pages open now, the top one last.
  const std::vector<std::string>& pages() const { return pages_; }

 private:
  void Open(const std::string& page);
  std::vector<std::string> pages_;
};

}  // namespace pelvora

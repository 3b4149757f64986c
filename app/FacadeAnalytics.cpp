/*
 * Each game event is turned into one or two calls on the running facade, which is looked up anew
 * for each call and never kept. Page calls also maintain the stack of names, whether or not a
 * facade runs, and Open reports whichever page has become the top one.
 */
#include "app/FacadeAnalytics.h"

#include <algorithm>

#include "services/facade/SDKBinding.h"

namespace pelvora {
namespace {

constexpr AnalysticSDKType kService = AnalysticSDKType::Umeng;
// The service's bonus sources are codes of the game's own choosing.
constexpr int kAchievementBonus = 1;

// The facade of the running engine, if one has started.
SDKBinding* Facade() { return SDKBinding::alreadyInitial() ? SDKBinding::Instance() : nullptr; }

std::string Label(std::string_view what, int id) { return std::string(what) + " " + std::to_string(id); }

}  // namespace

void FacadeAnalytics::LevelUp(int shopLevel) {
  SDKBinding* f = Facade();
  if (!f) return;
  f->Analystic_PlayerLevel(kService, shopLevel);
  f->Analystic_EventCount(kService, "level_up", std::to_string(shopLevel));
}

void FacadeAnalytics::Unlock(std::string_view what, int id, double coins) {
  SDKBinding* f = Facade();
  if (!f) return;
  std::string label = Label(what, id);
  f->Analystic_EventCount(kService, "unlock", label);
  f->Analystic_BuyItem(kService, label, 1, coins);
}

void FacadeAnalytics::BuyWithCoins(std::string_view item, int amount, double coins) {
  SDKBinding* f = Facade();
  // Zero or negative amounts are dropped before the division below; 250 coins for 10 pieces are
  // reported as 25 each.
  if (!f || amount <= 0) return;
  // The service takes a unit price.
  f->Analystic_BuyItem(kService, std::string(item), amount, coins / amount);
}

void FacadeAnalytics::VideoWatched(std::string_view place) {
  if (SDKBinding* f = Facade()) f->Analystic_EventCount(kService, "video_watched", std::string(place));
}

void FacadeAnalytics::AchievementClaimed(std::string_view name, int tier, double gold) {
  SDKBinding* f = Facade();
  if (!f) return;
  f->Analystic_EventCount(kService, "achievement_claimed", Label(name, tier));
  // The cast drops any fraction of the gold: 2.5 is reported as 2.
  f->Analystic_BonusCount(kService, static_cast<int>(gold), kAchievementBonus);
}

void FacadeAnalytics::PageBegin(std::string_view page) {
  std::string name(page);
  // A repeated begin of the top page is not reported again.
  if (!pages_.empty() && pages_.back() == name) return;
  // A name stays in the stack once: beginning a with a, b open leaves b, a.
  std::erase(pages_, name);
  pages_.push_back(name);
  Open(name);
}

void FacadeAnalytics::PageEnd(std::string_view page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  // This is settled before the erase, which makes the iterator invalid. Ending a page that lies
  // lower down changes nothing on show, so nothing is opened.
  bool wasTop = it + 1 == pages_.end();
  pages_.erase(it);
  if (wasTop && !pages_.empty()) Open(pages_.back());
}

void FacadeAnalytics::Open(const std::string& page) {
  if (SDKBinding* f = Facade()) f->Analystic_OpenPage(kService, page);
}

}  // namespace pelvora

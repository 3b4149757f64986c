/*
 * Turns snapshots of the player's progress into the names of steps passed between one snapshot and
 * the next. Read builds a Progress from the running game, and Observe compares it with the one
 * kept in last_, passing each crossed threshold to Reach, whose set lets a name out once per
 * recorder. Notes and watches live in lists shared by all recorders, so other code can add to them
 * without holding one. Read and Observe pair watched values with their watches by position.
 */
#include "app/Milestones.h"

#include <algorithm>
#include <cmath>

#include "core/MyPlayerManager.h"
#include "core/StoreKeys.h"
#include "platform/Engine.h"

namespace pelvora {
namespace {

struct Watch {
  std::string key;
  std::string prefix;
};

std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

std::vector<Watch>& Watches() {
  static std::vector<Watch> watches;
  return watches;
}

// Lists can be longer than in the previous snapshot, for example after a watch was added mid-run;
// the missing old entry then counts as the fallback.
int At(const std::vector<int>& v, size_t i, int fallback) { return i < v.size() ? v[i] : fallback; }

// The state before anything happened: what a first observation is measured from.
Milestones::Progress Nothing(const Milestones::Progress& like) {
  Milestones::Progress z;
  // Sizes follow the new snapshot. Kinds start at -1 because 0 already means unlocked.
  z.counterLevels.assign(like.counterLevels.size(), 0);
  z.kindLevels.assign(like.kindLevels.size(), -1);
  z.watched.assign(like.watched.size(), 0);
  return z;
}

bool Bought(const Milestones::Progress& a, const Milestones::Progress& b) {
  // A running upgrade counts only when it starts or changes kind; going back to -1 is an ending,
  // not a purchase.
  return a.counterLevels != b.counterLevels || a.kindLevels != b.kindLevels ||
         (b.upgradingKind >= 0 && a.upgradingKind != b.upgradingKind) || a.treasuryLevel != b.treasuryLevel ||
         a.courierLevel != b.courierLevel || a.securityLevel != b.securityLevel;
}

}  // namespace

void Milestones::Note(const std::string& name) { Notes().push_back(name); }

void Milestones::WatchStoredInt(const std::string& key, const std::string& prefix) {
  Watches().push_back({key, prefix});
}

void Milestones::ResetHooks() {
  // A recorder's own notesSeen_ is not reset here, so one that has already read notes does not
  // start again from the first.
  Notes().clear();
  Watches().clear();
}

void Milestones::Reach(const std::string& name, std::vector<std::string>& out) {
  if (reached_.insert(name).second) out.push_back(name);
}

void Milestones::Levels(const std::string& prefix, int from, int to, int first, int last,
                        std::vector<std::string>& out) {
  // With from 3, to 6, first 2 and last 20 this reaches 4, 5 and 6. A level that stayed or fell
  // gives an empty range.
  for (int v = std::max(from + 1, first); v <= std::min(to, last); ++v) Reach(prefix + std::to_string(v), out);
}

std::vector<std::string> Milestones::Observe(const Progress& p) {
  std::vector<std::string> out;
  const bool baseline = !last_;
  const Progress before = baseline ? Nothing(p) : *last_;
  auto facility = [&](const std::string& name, int from, int to) {
    for (int v : kFacilityLevels) {
      // A jump from 1 to 60 reaches 2, 10 and 50 in one observation.
      if (from < v && v <= to) Reach(name + "_level_" + std::to_string(v), out);
    }
  };
  auto powers = [&](const std::string& name, double from, double to) {
    // Float coins go up to about 3.4e38.
    for (int e = 1; e <= 38; ++e) {
      double v = std::pow(10.0, e);
      if (v > to) break;
      // From 80 to 1500 this gives 1e2 and 1e3: 10 was already passed, and 10000 ends the loop.
      if (from < v) Reach(name + "_1e" + std::to_string(e), out);
    }
  };

  // A loaded save differs from the empty state, so testing it on the baseline would use up the
  // name before the first real purchase.
  if (!baseline && Bought(before, p)) Reach("first_purchase", out);
  for (size_t i = 0; i < p.counterLevels.size(); ++i) {
    int was = At(before.counterLevels, i, 0), now = p.counterLevels[i];
    std::string counter = "counter" + std::to_string(i + 1);
    if (was < 1 && now >= 1) Reach(counter + "_open", out);
    facility(counter, was, now);
  }
  for (size_t k = 0; k < p.kindLevels.size(); ++k) {
    int was = At(before.kindLevels, k, -1), now = p.kindLevels[k];
    std::string kind = "kind" + std::to_string(k);
    if (was < 0 && now >= 0) Reach(kind + "_unlocked", out);
    Levels(kind + "_level_", was, now, 1, 5, out);
  }
  if (p.upgradingKind >= 0 && static_cast<size_t>(p.upgradingKind) < p.kindLevels.size() &&
      p.upgradingKind != before.upgradingKind) {
    int k = p.upgradingKind;
    // Named after the level being worked towards: kind 2 at level 3 starts kind2_level_4_started.
    Reach("kind" + std::to_string(k) + "_level_" + std::to_string(p.kindLevels[static_cast<size_t>(k)] + 1) +
              "_started",
          out);
  }
  Levels("shop_level_", before.shopLevel, p.shopLevel, 2, kLastShopLevel, out);
  facility("treasury", before.treasuryLevel, p.treasuryLevel);
  facility("courier", before.courierLevel, p.courierLevel);
  facility("security", before.securityLevel, p.securityLevel);
  if (before.couriers < 2 && p.couriers >= 2) Reach("second_courier", out);
  if (before.achievementsClaimed < 1 && p.achievementsClaimed >= 1) Reach("first_achievement_claimed", out);
  powers("coins", before.coins, p.coins);
  powers("earned", before.earned, p.earned);

  const auto& watches = Watches();
  for (size_t i = 0; i < p.watched.size() && i < watches.size(); ++i) {
    // The value itself is the upper limit, so watched numbers have no cap.
    Levels(watches[i].prefix, At(before.watched, i, 0), p.watched[i], 1, p.watched[i], out);
  }
  // Held coins fall with every purchase; a power of ten counts once, when first passed.
  Progress kept = p;
  kept.coins = std::max(p.coins, before.coins);
  last_ = std::move(kept);
  if (baseline) {
    // Only the output is dropped; the names stay in reached_. A save at shop level 7 thus first
    // reports shop_level_8.
    out.clear();
    return out;
  }
  // Notes wait for the first observation: a step noted while loading is still this run's.
  const auto& notes = Notes();
  for (; notesSeen_ < notes.size(); ++notesSeen_) Reach(notes[notesSeen_], out);
  return out;
}

std::optional<Milestones::Progress> Milestones::Read(Engine& engine) {
  if (!MyPlayerManager::Exists()) return std::nullopt;
  MyPlayerManager* m = MyPlayerManager::Instance();
  if (!m || !m->started()) return std::nullopt;
  const KeyValueStore& store = engine.store();
  Progress p;
  p.counterLevels = m->WorkbenchLevel();
  p.kindLevels = m->CommodityLevel();
  // The stored kind is read only while an upgrade runs, so a number left from an earlier one is
  // not taken for a current one.
  p.upgradingKind = m->CommodityIsUpgrade() ? store.GetInt(StoreKeys::kCommodityIsUpgrade, -1) : -1;
  p.treasuryLevel = m->TreasuryLevel();
  p.courierLevel = m->FlyingCarLevel();
  p.securityLevel = m->SecurityLevel();
  p.couriers = m->FlyCatNum();
  p.shopLevel = m->shopLevel();
  p.coins = m->coinFloat();
  p.earned = m->A_allCoin();
  p.income = m->avgCoin();
  p.gold = m->Gold();
  for (const Achievement& a : m->achievement().item) {
    p.achievementsClaimed += store.GetInt(StoreKeys::AchievementLevel(a.Name), 0);
  }
  for (const Watch& w : Watches()) p.watched.push_back(store.GetInt(w.key, 0));
  return p;
}

}  // namespace pelvora

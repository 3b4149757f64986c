#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelvora {

class Engine;

// The steps of a player's progress and the moment each is first reached: the pacing the balance
// tables were designed for, measured from play. Names are stable (tools read them):
//   first_purchase, counterN_open (N 2..6), counterN_level_L, kindK_unlocked (K 1..5),
//   kindK_level_L_started, kindK_level_L (L 1..5), shop_level_N (N 2..20),
//   treasury_level_L, courier_level_L, security_level_L (L in kFacilityLevels), second_courier,
//   first_achievement_claimed, coins_1eP (coins held), earned_1eP (coins earned in all),
//   and whatever is noted from outside (Note) or watched in the store (WatchStoredInt).
// Counters are numbered from 1 and kinds from 0, as the balance README names them.
class Milestones {
 public:
  // What the recorder looks at; read from a running game by Read, or made up by a test.
  struct Progress {
    std::vector<int> counterLevels;  // per counter: 0 closed, 1 and more open
    std::vector<int> kindLevels;     // per kind: -1 locked, 0 unlocked, up to 5
    int upgradingKind = -1;          // the kind whose upgrade runs, or -1
    int treasuryLevel = 1;
    int courierLevel = 1;
    int securityLevel = 1;
    int couriers = 1;
    int shopLevel = 1;
    double coins = 0;
    double earned = 0;
    int achievementsClaimed = 0;  // levels claimed over every achievement
    std::vector<int> watched;     // the stored whole numbers of WatchStoredInt, in its order
    // Not milestones, but sampled beside them.
    double income = 0;  // the heads-up display's income per second
    double gold = 0;
  };

  static constexpr int kFacilityLevels[] = {2, 10, 50, 100, 250, 500};
  static constexpr int kLastShopLevel = 20;

  // The names first reached since the last observation, in a fixed order. The first
  // observation only takes note of where the progress stands: a continued save does not
  // claim what it had before the recording began.
  std::vector<std::string> Observe(const Progress& p);
  bool Reached(const std::string& name) const { return reached_.count(name) > 0; }

  // The progress of the running game; nothing before the player's state has been loaded.
  static std::optional<Progress> Read(Engine& engine);

  // For steps only their own code knows of (a tutorial step done, say): every recorder returns
  // the name at its next observation, once.
  static void Note(const std::string& name);
  // A whole number in the store whose every new value N is a milestone `prefix` + N (a step
  // counter kept by its own feature). Values up to the first observation's count as had.
  static void WatchStoredInt(const std::string& key, const std::string& prefix);
  // Forgets notes and watches (tests).
  static void ResetHooks();

 private:
  void Reach(const std::string& name, std::vector<std::string>& out);
  // Each threshold from `from` (exclusive) to `to` (inclusive) of a step-by-one level.
  void Levels(const std::string& prefix, int from, int to, int first, int last, std::vector<std::string>& out);

  std::optional<Progress> last_;
  std::set<std::string> reached_;
  size_t notesSeen_ = 0;
};

}  // namespace pelvora

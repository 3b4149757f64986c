#pragma once

#include <optional>

#include "core/Achievement.h"

namespace pelvora {

// What the heads-up display and the achievement list share: which progress counter each
// achievement watches, its claimed tiers, and the claim itself.
class AchievementProgress {
 public:
  // The counter the achievement's name selects; nothing for a name the game does not know.
  static std::optional<float> Counter(const Achievement& a);
  // Thresholds claimed so far (the stored "<Name>Level", default 0).
  static int Level(const Achievement& a);
  static bool Finished(const Achievement& a) { return Level(a) >= static_cast<int>(a.Num.size()); }
  // Pays the gold bars of the current threshold and moves to the next one, but only when that
  // threshold is reached now: the stored tier and the counter are read again at the moment of
  // the claim, so a claim made elsewhere in between is not paid twice. False when nothing is due.
  static bool Claim(const Achievement& a);
  // Gold bars fly in at most five pieces; a reward below one bar flies as none and is credited.
  static int Pieces(float reward) { return reward > 5 ? 5 : static_cast<int>(reward); }
};

}  // namespace pelvora

/*
 * Turns weights into a choice: Total sums them, Pick draws a number up to that sum, and Walk finds
 * the candidate it falls on.
 */
#include "services/facade/WeightedDraw.h"

#include <algorithm>

namespace pelvora {

int64_t WeightedDraw::Total(const std::vector<int64_t>& weights) {
  int64_t total = 0;
  for (int64_t w : weights) total += std::max<int64_t>(w, 0);
  return total;
}

// Weights {3, 0, 2} total 5: r = 1 to 3 gives index 0, r = 4 or 5 gives index 2.
std::optional<size_t> WeightedDraw::Walk(const std::vector<int64_t>& weights, int64_t r) {
  for (size_t i = 0; i < weights.size(); ++i) {
    int64_t w = std::max<int64_t>(weights[i], 0);
    if (w == 0) continue;
    r -= w;
    if (r <= 0) return i;
  }
  return std::nullopt;
}

std::optional<size_t> WeightedDraw::Pick(const std::vector<int64_t>& weights, std::mt19937_64& random) {
  int64_t total = Total(weights);
  if (total < 1) return std::nullopt;
  std::uniform_int_distribution<int64_t> draw(1, total);
  return Walk(weights, draw(random));
}

}  // namespace pelvora

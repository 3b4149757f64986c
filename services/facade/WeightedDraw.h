#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace pelvora {

// Picks one candidate with chances in proportion to its weight. Weights below 0 count as 0
// (a server's weight can take a network out of the draw, never skew it), and the total is
// kept in 64 bits so that large weights cannot overflow.
class WeightedDraw {
 public:
  static int64_t Total(const std::vector<int64_t>& weights);
  // The candidate that the number r (1..total) falls on: walking in order and subtracting each
  // weight, the first after which r is 0 or less. A weight of 0 is never chosen.
  static std::optional<size_t> Walk(const std::vector<int64_t>& weights, int64_t r);
  // Draws r uniformly from 1..total; nothing when the total is below 1.
  static std::optional<size_t> Pick(const std::vector<int64_t>& weights, std::mt19937_64& random);
};

}  // namespace pelvora

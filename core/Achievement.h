#pragma once

#include <string>
#include <vector>

namespace pelvora {

// One tiered goal: thresholds of one progress counter, each paying gold bars when claimed.
struct Achievement {
  std::string Name;         // identity, localisation key and stored-key prefix; selects the counter
  std::string Icon;         // sprite name
  std::string Description;  // localisation key; "X" in the text stands for the threshold
  std::vector<float> Num;     // thresholds in claiming order
  std::vector<float> reward;  // gold bars per threshold, same length as Num
};

}  // namespace pelvora

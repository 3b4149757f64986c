#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "app/Milestones.h"

namespace pelvora {

class Engine;

// Writes a run's milestones (--milestones) and its periodic samples (--series) as JSON lines,
// one object a line, flushed as written so a run that is stopped keeps what it reached.
//   {"milestone":"counter2_open","t":131.2,"seed":7}
//   {"t":600,"coins":1234,"earned":56789,"income":80.5,"gold":3,"shopLevel":18}
// The milestones file ends with {"milestone":"run_end","t":...}: what is absent was not
// reached in that much game time.
class MilestonesRun {
 public:
  // False, with `error` set, when a file cannot be written. An empty path writes nothing.
  bool Open(const std::string& milestonesPath, const std::string& seriesPath, std::string& error);
  // The run's seed, written on every line so lines of many runs can be pooled.
  void SetSeed(uint64_t seed) { seed_ = seed; }
  bool active() const { return milestones_.is_open() || series_.is_open(); }
  // After every frame; `t` is the run's game seconds.
  void Observe(Engine& engine, double t);
  void Close(double t);

  // Seconds of game time between two looks at the progress.
  static constexpr double kLookEvery = 0.25;
  // Samples come every kSampleShare of the time played, at least kSampleMin seconds apart:
  // as dense in the first minutes as in the eighth hour on a logarithmic axis.
  static constexpr double kSampleShare = 0.02;
  static constexpr double kSampleMin = 5;

 private:
  void Sample(const Milestones::Progress& p, double t);

  Milestones recorder_;
  std::ofstream milestones_;
  std::ofstream series_;
  uint64_t seed_ = 0;
  double nextLook_ = 0;
  double nextSample_ = 0;
  double lastSampleT_ = 0;
  double lastEarned_ = 0;
  std::optional<Milestones::Progress> last_;
};

}  // namespace pelvora

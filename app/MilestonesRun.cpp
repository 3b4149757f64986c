/*
 * Samples a running game at intervals and writes the results to up to two files of JSON lines.
 * Open chooses the files, Observe is called each frame but looks at the progress only when
 * nextLook_ is due, and Close adds the last lines. Both outputs share one reading of the progress
 * per look.
 */
#include "app/MilestonesRun.h"

#include <algorithm>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "screens/Tutorial.h"

namespace pelvora {

bool MilestonesRun::Open(const std::string& milestonesPath, const std::string& seriesPath,
                         std::string& error) {
  for (auto [path, file, flag] : {std::tuple{&milestonesPath, &milestones_, "--milestones"},
                                  std::tuple{&seriesPath, &series_, "--series"}}) {
    if (path->empty()) continue;
    file->open(*path, std::ios::binary | std::ios::trunc);
    if (!*file) {
      error = std::string(flag) + ": cannot write " + *path;
      return false;
    }
  }
  // The hook captures nothing, so it does not depend on this object's lifetime.
  if (milestones_.is_open()) Tutorial::reached = [](const std::string& name) { Milestones::Note(name); };
  return true;
}

void MilestonesRun::Observe(Engine& engine, double t) {
  if (!active() || t < nextLook_) return;
  // Set before reading, so a game not yet loaded is also asked only once per interval.
  nextLook_ = t + kLookEvery;
  auto p = Milestones::Read(engine);
  if (!p) return;
  if (milestones_.is_open()) {
    for (const std::string& name : recorder_.Observe(*p)) {
      nlohmann::ordered_json j;
      j["milestone"] = name;
      j["t"] = t;
      j["seed"] = seed_;
      milestones_ << j.dump() << '\n';
    }
    milestones_.flush();
  }
  if (series_.is_open() && t >= nextSample_) {
    Sample(*p, t);
    // At 100 s the next sample is due at 105, at 1000 s at 1020; the share takes over after 250 s.
    nextSample_ = t + std::max(kSampleMin, kSampleShare * t);
  }
  last_ = std::move(p);
}

// The rate needs an earlier sample and is 0 without one. Earned going from 500 at 100 s to 800 at
// 105 s gives 60.
void MilestonesRun::Sample(const Milestones::Progress& p, double t) {
  nlohmann::ordered_json j;
  j["t"] = t;
  j["coins"] = p.coins;
  j["earned"] = p.earned;
  j["income"] = p.income;
  // Coins earned per second since the sample before: what play actually brought in.
  j["rate"] = t > lastSampleT_ && lastSampleT_ > 0 ? (p.earned - lastEarned_) / (t - lastSampleT_) : 0.0;
  j["gold"] = p.gold;
  j["shopLevel"] = p.shopLevel;
  j["seed"] = seed_;
  series_ << j.dump() << '\n';
  series_.flush();
  lastSampleT_ = t;
  lastEarned_ = p.earned;
}

void MilestonesRun::Close(double t) {
  // Close has no engine, so it uses the progress of the last look, and only if time has passed
  // since the last sample.
  if (series_.is_open() && last_ && lastSampleT_ < t) Sample(*last_, t);
  if (milestones_.is_open()) {
    nlohmann::ordered_json j;
    j["milestone"] = "run_end";
    j["t"] = t;
    j["seed"] = seed_;
    milestones_ << j.dump() << '\n';
    milestones_.close();
  }
  if (series_.is_open()) series_.close();
}

}  // namespace pelvora

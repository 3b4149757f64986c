#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelvora {

// The command line of `pelvora`.
struct Options {
  enum class Command { Play, SaveExport, SaveImport, Help, Version, Update };
  Command command = Command::Play;
  std::string saveFile;  // for save export/import
  bool headless = false;
  bool realtime = false;
  // Headless without --realtime: frames of exact play (60 Hz frames, 50 Hz steps) rather than fast forward.
  bool exactSteps = false;
  std::optional<double> seconds;
  std::string dataDir;
  std::optional<unsigned long long> seed;
  std::string lang;
  bool report = false;
  bool dev = false;
  bool autoplay = false;
  int windowWidth = 1280;
  int windowHeight = 720;
  std::string screenshot;
  double screenshotEvery = 0;
  std::string screenshotDir;
  std::string resources;
  std::string font;
  // Every commit of the store is written to this file before and after it reaches the disk
  // (kill trials read it to know which writes must have survived).
  std::string traceCommits;
  // Scheme, host and port that replace those of the parameter, backend and update addresses.
  std::string services;
  // Pointer and key actions to play at given game times, and where to record the player's.
  std::string input;
  std::string record;
  // JSON lines of the moments the progress first reaches each milestone, and of periodic samples.
  std::string milestones;
  std::string series;

  static constexpr double kMaxSeconds = 1e7;
  static constexpr int kMaxWindowSide = 8192;

  // Nothing, with `error` set, when the line cannot be understood.
  static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
  static const char* Usage();
};

}  // namespace pelvora

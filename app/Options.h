#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelvora {

// The command line of `pelvora`.
struct Options {
  enum class Command { Play, SaveExport, SaveImport, Help, Version };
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

  static constexpr double kMaxSeconds = 1e7;
  static constexpr int kMaxWindowSide = 8192;

  // Nothing, with `error` set, when the line cannot be understood.
  static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
  static const char* Usage();
};

}  // namespace pelvora

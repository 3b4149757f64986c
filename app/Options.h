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

  // Nothing, with `error` set, when the line cannot be understood.
  static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
  static const char* Usage();
};

}  // namespace pelvora

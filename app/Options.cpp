/*
 * Turns the command line into an Options value, or into nothing plus an error text at the first
 * argument it cannot accept. One index walks the arguments, and the need helper moves it on
 * whenever an option takes a value. A leading "update" has its own short loop and returns from
 * there, while a leading "save" uses up its three words and then joins the loop for general
 * options. When an option is repeated, the last value stays.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pelvora {
namespace {

bool ToDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole text must be a number: "12abc" leaves end at 'a' and fails. Empty text needs its own
  // test, since strtod stops at once on the terminator and would pass as 0. The comparison also
  // turns away NaN, but infinity gets through, which is why callers test isfinite.
  return !s.empty() && end && *end == '\0' && out >= 0;
}

}  // namespace

const char* Options::Usage() {
  // The adjacent literals join into one string that lives as long as the program, so the caller
  // frees nothing. Defaults and limits quoted here are plain text and have to be kept in step with
  // the code by hand.
  return "usage: pelvora [options]\n"
         "       pelvora save export FILE [--data-dir DIR]\n"
         "       pelvora save import FILE [--data-dir DIR]\n"
         "       pelvora update [--services URL] [--data-dir DIR]   one resource-update check, then exit\n"
         "options:\n"
         "  --headless             run without a window\n"
         "  --seconds N            end after N seconds of game time and quit cleanly\n"
         "  --realtime             headless: run at the speed of the clock, not as fast as possible\n"
         "  --step exact|fast      headless: every 60 Hz frame and 50 Hz step, or only the frames with work (default)\n"
         "  --data-dir DIR         where the progress is kept (default: ~/.local/share/Pelvora)\n"
         "  --seed N               seed of the random generator (default: from the clock)\n"
         "  --lang zh|en           interface language (default: the system language)\n"
         "  --report               print one JSON line summarising the progress at exit\n"
         "  --window WxH           window size in pixels (default 1280x720)\n"
         "  --screenshot FILE      write the last frame to a PNG when the run ends\n"
         "  --screenshot-every S DIR  write a numbered PNG every S seconds of game time\n"
         "  --font FILE            font to draw text with (default: found through fontconfig)\n"
         "  --resources DIR        resources folder (default: the installed one, else the source tree's)\n"
         "  --services URL         one server for the parameter, backend and update addresses (http://host:port)\n"
         "  --trace-commits FILE   append every store commit to FILE, before and after it is durable (trials)\n"
         "  --dev                  development shortcuts: B adds coins, T shows a tutorial hint, I calls a guest\n"
         "  --input FILE           play the pointer and key actions of FILE at their game times\n"
         "  --record FILE          write the player's pointer and key actions to FILE, in the --input form\n"
         "  --autoplay             a patient player plays by tapping (headless or in the window)\n"
         "  --milestones FILE      write the game time each milestone is first reached, as JSON lines\n"
         "  --series FILE          write samples of coins and income over game time, as JSON lines\n"
         "  --version              print the name and version and quit\n"
         "  --help                 this text\n";
}

std::optional<Options> Options::Parse(const std::vector<std::string>& args, std::string& error) {
  Options o;
  size_t i = 0;
  // Leaves i on the value, so the loop's own increment lands on the next option: for "--seed 7" it
  // returns "7" and the loop goes on after it. The next argument is taken whatever it looks like,
  // even if it begins with dashes.
  auto need = [&](const std::string& flag) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value";
      return std::nullopt;
    }
    return args[++i];
  };
  // The word counts as a command only in first place; later on it is reported as an unknown
  // option.
  if (!args.empty() && args[0] == "update") {
    o.command = Command::Update;
    for (i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      // Picks the field the value will go to; null marks an option this command does not take, so
      // general ones such as --headless end in the error below.
      std::string* into = a == "--services" ? &o.services
                          : a == "--data-dir" ? &o.dataDir
                          : a == "--resources" ? &o.resources
                                               : nullptr;
      // Has to come before the null test, because help has no field to fill and would be refused
      // there.
      if (a == "--help" || a == "-h") {
        o.command = Command::Help;
        continue;
      }
      if (!into) {
        error = "update takes --services URL, --data-dir DIR and --resources DIR, not '" + a + "'";
        return std::nullopt;
      }
      auto v = need(a);
      if (!v) return std::nullopt;
      *into = *v;
    }
    return o;
  }
  if (!args.empty() && args[0] == "save") {
    // The size is tested first, so args[1] and args[2] exist when they are read.
    if (args.size() < 3 || (args[1] != "export" && args[1] != "import")) {
      error = "save needs 'export FILE' or 'import FILE'";
      return std::nullopt;
    }
    o.command = args[1] == "export" ? Command::SaveExport : Command::SaveImport;
    o.saveFile = args[2];
    // The general loop starts after the file name, so the save commands accept the same options as
    // a normal run.
    i = 3;
  }
  // Options that take a text as it stands.
  const std::pair<const char*, std::string Options::*> texts[] = {{"--data-dir", &Options::dataDir},
                                                                  {"--lang", &Options::lang},
                                                                  {"--screenshot", &Options::screenshot},
                                                                  {"--font", &Options::font},
                                                                  {"--resources", &Options::resources},
                                                                  {"--trace-commits", &Options::traceCommits},
                                                                  {"--services", &Options::services},
                                                                  {"--input", &Options::input},
                                                                  {"--record", &Options::record},
                                                                  {"--milestones", &Options::milestones},
                                                                  {"--series", &Options::series}};
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A new option with a plain text value needs only a row in the table and a line in Usage; the
    // member pointer says which field it fills.
    auto text = std::find_if(std::begin(texts), std::end(texts), [&](auto& t) { return a == t.first; });
    if (text != std::end(texts)) {
      auto v = need(a);
      if (!v) return std::nullopt;
      o.*(text->second) = *v;
      continue;
    }
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--report") {
      o.report = true;
    } else if (a == "--dev") {
      o.dev = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--help" || a == "-h") {
      // Replaces any command set before, save included, but parsing goes on, so a bad argument
      // after it is still an error. Between help and version the later one wins.
      o.command = Command::Help;
    } else if (a == "--version") {
      o.command = Command::Version;
    } else if (a == "--step") {
      auto v = need(a);
      if (!v) return std::nullopt;
      // Checked before the comparison below, which would otherwise treat any misspelling as
      // "fast".
      if (*v != "exact" && *v != "fast") {
        error = "--step needs 'exact' or 'fast', not '" + *v + "'";
        return std::nullopt;
      }
      o.exactSteps = *v == "exact";
    } else if (a == "--seconds") {
      auto v = need(a);
      double d;
      if (!v) return std::nullopt;
      // Finite and bounded: a run of 1e400 seconds never ends.
      if (!ToDouble(*v, d) || !std::isfinite(d) || d <= 0 || d > kMaxSeconds) {
        error = "--seconds needs a number of seconds above 0 and up to 10000000, not '" + *v + "'";
        return std::nullopt;
      }
      o.seconds = d;
    } else if (a == "--seed") {
      auto v = need(a);
      if (!v) return std::nullopt;
      unsigned long long s = 0;
      auto r = std::from_chars(v->data(), v->data() + v->size(), s);
      // Both tests are needed: the error code catches empty text, a minus sign and numbers too
      // large for the type, while the end pointer catches trailing characters as in "12x".
      if (r.ec != std::errc() || r.ptr != v->data() + v->size()) {
        error = "--seed needs a whole number, not '" + *v + "'";
        return std::nullopt;
      }
      o.seed = s;
    } else if (a == "--window") {
      auto v = need(a);
      if (!v) return std::nullopt;
      int w = 0, h = 0;
      size_t x = v->find('x');
      // The missing 'x' is tested first because the ranges after it are built from its position.
      // "1280x720" splits at index 4 into 1280 and 720; "x720" fails, as its width is empty.
      // Negative sizes do parse, and are stopped by the lower limit.
      if (x == std::string::npos || std::from_chars(v->data(), v->data() + x, w).ec != std::errc() ||
          std::from_chars(v->data() + x + 1, v->data() + v->size(), h).ec != std::errc() || w < 64 || h < 64 ||
          w > kMaxWindowSide || h > kMaxWindowSide) {
        // Bounded too: a 20000x20000 frame alone takes gigabytes.
        error = "--window needs WIDTHxHEIGHT, each side from 64 to 8192, not '" + *v + "'";
        return std::nullopt;
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (a == "--screenshot-every") {
      auto v = need(a);
      if (!v) return std::nullopt;
      double d;
      if (!ToDouble(*v, d) || !std::isfinite(d) || d <= 0 || d > kMaxSeconds) {
        error = "--screenshot-every needs a positive number of seconds, not '" + *v + "'";
        return std::nullopt;
      }
      // This option takes two values, so need runs twice: "--screenshot-every 30 shots" reads 30,
      // then shots. The fields are set only once both are there.
      auto dir = need(a);
      if (!dir) return std::nullopt;
      o.screenshotEvery = d;
      o.screenshotDir = *dir;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // Options are checked one by one, not against each other: --realtime without --headless, for
  // instance, is accepted here.
  return o;
}

}  // namespace pelvora

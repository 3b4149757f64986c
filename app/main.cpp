#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "app/Options.h"
#include "app/UpdateCommand.h"
#include "platform/BackgroundThreads.h"
#include "platform/CurlLibrary.h"
#include "platform/Resources.h"

#ifdef PELVORA_WITH_WINDOW
#include "app/WindowModule.h"
#include "platform/ImageCodec.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"
#endif

namespace {

void OnSignal(int) { pelvora::GameRun::stopRequested = true; }

// Busy at once in a start: the data check's four readers and the HTTP library's load; then the
// first two requests and the analytics writer.
constexpr int kStartThreads = 6;

#ifdef PELVORA_WITH_WINDOW
// The window lives in a module loaded only by runs that draw.
const pelvora::WindowOpener kOpenWindow = pelvora::WindowModule::OpenWindow;
#else
// A build without a window runs headless only.
const pelvora::WindowOpener kOpenWindow;
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = pelvora::Options::Parse(args, error);
  if (!options) {
    std::fprintf(stderr, "pelvora: %s\n%s", error.c_str(), pelvora::Options::Usage());
    return 2;
  }
  if (options->command == pelvora::Options::Command::Help) {
    std::fputs(pelvora::Options::Usage(), stdout);
    return 0;
  }
  if (options->command == pelvora::Options::Command::Version) {
    std::fputs("Pelvora " PELVORA_VERSION "\n", stdout);
    return 0;
  }
  if (!options->resources.empty()) pelvora::Resources::SetRoot(options->resources);
  // A run goes online at its start; resource updates download. The threads the start needs are
  // made before the HTTP library loads: making one while it loads waits for the load.
  if (options->command == pelvora::Options::Command::Play || options->command == pelvora::Options::Command::Update) {
    pelvora::BackgroundThreads::Prepare(kStartThreads);
    pelvora::CurlLibrary::LoadInBackground();
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
#ifdef PELVORA_WITH_WINDOW
  // Pictures decode through the window backend's loader, loaded with the first picture; only a
  // windowed run opens a browser.
  pelvora::ImageCodec::Set(pelvora::WindowModule::LazyImageCodec());
  if (options->command == pelvora::Options::Command::Play && !options->headless) {
    std::string why;
    if (const auto* module = pelvora::WindowModule::Load(why)) {
      pelvora::UrlOpener::Set(module->urlOpener());
    } else {
      pelvora::Log::Warning(why);
    }
  }
#endif
  switch (options->command) {
    case pelvora::Options::Command::Update: return pelvora::UpdateCommand::Run(*options);
    case pelvora::Options::Command::SaveExport: return pelvora::GameRun::ExportSave(*options);
    case pelvora::Options::Command::SaveImport: return pelvora::GameRun::ImportSave(*options);
    default: return pelvora::GameRun::Play(*options, kOpenWindow);
  }
}

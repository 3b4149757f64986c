/*
 * Runs a single resource-update check from the command line and turns its outcome into a printed
 * line and an exit code. The order matters: the settings are completed first, then the data folder
 * is made and locked, then the settings are applied, and only then do the engine and the updater
 * start. The check advances through engine steps, so Run drives the engine itself until the
 * updater is no longer busy or a stop is requested.
 */
#include "app/UpdateCommand.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/GameRun.h"
#include "platform/DataFolder.h"
#include "platform/DataFolderLock.h"
#include "platform/Engine.h"
#include "services/config/SDKData.h"
#include "services/update/SDKBundleUpdate.h"

namespace pelvora {

int UpdateCommand::Run(const Options& o) {
  // A copy, so a refused origin or a folder already in use returns before the shared settings
  // change.
  ServicesSettings settings = *SDKData::Settings();
  if (!o.services.empty()) {
    std::string error;
    auto moved = settings.WithOrigin(o.services, error);
    if (!moved) {
      std::fprintf(stderr, "pelvora: --services %s: %s\n", o.services.c_str(), error.c_str());
      // 2 tells a bad argument apart from the 1 of a failed run.
      return 2;
    }
    settings = std::move(*moved);
  }
  std::string folder = o.dataDir.empty() ? DataFolder::Default("Pelvora") : o.dataDir;
  if (!DataFolder::Ensure(folder)) {
    std::fprintf(stderr, "pelvora: the data folder %s cannot be made; nothing was changed.\n", folder.c_str());
    return 1;
  }
  // The game may run the same check from its panel: one process per data folder.
  std::string error;
  // Declared before the engine, so it is destroyed after it and the folder stays locked until the
  // engine is gone.
  auto lock = DataFolderLock::Acquire(folder, "Pelvora", error);
  if (!lock) {
    std::fprintf(stderr, "pelvora: %s Nothing was changed.\n", error.c_str());
    return 1;
  }
  settings.dataFolder = folder;
  SDKData::Apply(std::move(settings));

  Engine engine;
  SDKBundleUpdate* update = SDKBundleUpdate::Instance();
  if (!update) return 1;
  std::string before = update->startLoadBoundle(nullptr);
  // Each pass advances the engine by 1/60 s but sleeps only 5 ms, so engine time can run ahead of
  // the clock.
  while (update->busy() && !GameRun::stopRequested) {
    engine.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const SDKBundleUpdate::Outcome& out = update->lastCheck();
  // Failure unless a case below sets 0.
  int code = 1;
  switch (out.kind) {
    case SDKBundleUpdate::Outcome::Kind::Updated: {
      std::string files;
      // Joins the names for the message: two files a and b end it with "fetched 2 files: a, b", a
      // single one with "fetched 1 file: a".
      for (const auto& f : out.fetched) files += (files.empty() ? "" : ", ") + f;
      std::fprintf(stdout, "Updated from version %s to %s: fetched %zu file%s%s%s\n",
                   before.empty() ? "(none)" : before.c_str(), out.version.empty() ? "(none)" : out.version.c_str(),
                   out.fetched.size(), out.fetched.size() == 1 ? "" : "s", files.empty() ? "" : ": ", files.c_str());
      code = 0;
      break;
    }
    case SDKBundleUpdate::Outcome::Kind::UpToDate:
      std::fprintf(stdout, "Up to date at version %s: no file differs\n",
                   out.version.empty() ? "(none)" : out.version.c_str());
      code = 0;
      break;
    case SDKBundleUpdate::Outcome::Kind::Failed: {
      std::string why;
      for (const auto& p : out.problems) why += (why.empty() ? "" : "; ") + p;
      std::fprintf(stderr, "pelvora: the update failed: %s. The local file list is unchanged.\n", why.c_str());
      break;
    }
    // Any other kind, for instance when a stop request ended the wait early; the code stays 1.
    default:
      std::fprintf(stderr, "pelvora: the update was interrupted. The local file list is unchanged.\n");
      break;
  }
  engine.Quit();
  return code;
}

}  // namespace pelvora

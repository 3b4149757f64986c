#include "app/GameRun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/AutoPlayer.h"
#include "app/GameDataCheck.h"
#include "app/GameScenes.h"
#include "app/Report.h"
#include "app/SaveFile.h"
#include "core/GameManager.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/StoreKeys.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SqliteStore.h"
#include "platform/SystemInfo.h"

namespace pelvora {
namespace {

std::shared_ptr<SqliteStore> OpenStore(const Options& o) {
  std::string path = GameRun::StorePath(o);
  if (!DataFolder::Ensure(std::filesystem::path(path).parent_path().string())) return nullptr;
  return std::shared_ptr<SqliteStore>(SqliteStore::Open(path));
}

}  // namespace

LocalDateTime GameRun::HeadlessStart(const KeyValueStore& store, LocalDateTime wallNow) {
  auto left = LocalDateTime::Parse(store.GetString(StoreKeys::kLastTimeGetReward));
  return left && *left > wallNow ? *left : wallNow;
}

std::string GameRun::StorePath(const Options& o) {
  std::string dir = o.dataDir.empty() ? DataFolder::Default("Pelvora") : o.dataDir;
  return (std::filesystem::path(dir) / "progress.db").string();
}

int GameRun::ExportSave(const Options& o) {
  auto store = OpenStore(o);
  if (!store) return 1;
  std::string json = SaveFile::Export(*store);
  // Written beside the target and renamed, so a failed export never leaves half a file.
  std::string tmp = o.saveFile + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << json;
    if (!out) {
      std::fprintf(stderr, "pelvora: cannot write %s\n", o.saveFile.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, o.saveFile, ec);
  if (ec) {
    std::fprintf(stderr, "pelvora: cannot write %s: %s\n", o.saveFile.c_str(), ec.message().c_str());
    return 1;
  }
  std::fprintf(stdout, "Exported %zu entries to %s\n", store->Entries().size(), o.saveFile.c_str());
  return 0;
}

int GameRun::ImportSave(const Options& o) {
  auto text = Resources::ReadFile(o.saveFile);
  if (!text) {
    std::fprintf(stderr, "pelvora: cannot read %s\n", o.saveFile.c_str());
    return 1;
  }
  auto store = OpenStore(o);
  if (!store) return 1;
  std::string error;
  if (!SaveFile::Import(*store, *text, error)) {
    std::fprintf(stderr, "pelvora: %s was not imported: %s. The saved progress is unchanged.\n", o.saveFile.c_str(),
                 error.c_str());
    return 1;
  }
  store->Flush();
  std::fprintf(stdout, "Imported %zu entries from %s\n", store->Entries().size(), o.saveFile.c_str());
  return 0;
}

int GameRun::Play(const Options& o, const WindowOpener& openWindow) {
  bool windowed = !o.headless;
  bool drawing = windowed || !o.screenshot.empty() || o.screenshotEvery > 0;
  if (drawing && !openWindow) {
    std::fprintf(stderr,
                 "pelvora: this build has no window: --screenshot, --screenshot-every and the window need a build "
                 "with PELVORA_WINDOW=ON. Run with --headless and without them.\n");
    return 1;
  }
  // Broken shipped data refuses the start before the store is created or touched.
  if (!o.lang.empty()) SystemInfo::SetLanguageOverride(o.lang);
  if (std::string error; !GameDataCheck::Run(error)) {
    std::fprintf(stderr, "pelvora: %s\n", error.c_str());
    return 1;
  }
  auto store = OpenStore(o);
  if (!store) {
    std::fprintf(stderr, "pelvora: the saved progress at %s cannot be opened; nothing was changed.\n",
                 StorePath(o).c_str());
    return 1;
  }
  std::unique_ptr<GameWindow> backend;
  if (drawing) {
    WindowRequest w;
    w.width = o.windowWidth;
    w.height = o.windowHeight;
    w.offscreen = !windowed;
    w.fontPath = o.font;
    w.audio = windowed;
    backend = openWindow(w);
    if (!backend) {
      std::fprintf(stderr, "pelvora: no %s could be opened (see the log above).%s\n",
                   windowed ? "window" : "offscreen renderer", windowed ? " Try --headless." : "");
      return 1;
    }
  }

  EngineServices services;
  services.store = store;
  bool realTime = windowed || o.realtime;
  if (realTime) {
    services.clock = std::make_shared<SystemClock>();
  } else {
    // Fast headless runs live on their own clock that moves with game time. It starts on a whole
    // second, like every stored moment, so a run's outcome follows from its seed alone.
    LocalDateTime wallNow = *LocalDateTime::Parse(SystemClock().Now().ToText());
    services.clock = std::make_shared<VirtualClock>(HeadlessStart(*store, wallNow), true);
  }
  services.seed = o.seed ? *o.seed
                         : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  services.screenWidth = backend ? backend->pixelWidth() : o.windowWidth;
  services.screenHeight = backend ? backend->pixelHeight() : o.windowHeight;

  MyPlayerManager::devShortcuts = o.dev;
  GameManager::devShortcuts = o.dev;
  AutoPlayer::enabled = o.autoplay;
  Engine engine(services);
  GameScenes::Register(engine);
  if (!engine.LoadScene("Loading")) return 1;

  double elapsed = 0;
  double nextShot = o.screenshotEvery > 0 ? 0 : -1;
  int shotIndex = 0;
  bool checkedStart = false;
  auto wallLast = std::chrono::steady_clock::now();
  while (!engine.quitRequested()) {
    if (stopRequested) break;
    if (o.seconds && elapsed >= *o.seconds - 1e-9) break;
    if (backend && windowed && !backend->PumpEvents(engine)) break;
    double dt = 1.0 / std::max(engine.time().targetFrameRate(), 1);
    if (windowed) {
      dt = backend->PaceFrame(engine.time().targetFrameRate());
    } else if (o.realtime) {
      auto target = wallLast + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(dt));
      std::this_thread::sleep_until(target);
      wallLast = target;
    }
    if (o.seconds) dt = std::min(dt, *o.seconds - elapsed);
    engine.Step(dt);
    elapsed += dt;
    if (!checkedStart && engine.activeScene() && engine.activeScene()->name() == "Game") {
      checkedStart = true;
      // A broken table or designer file stops the start with its message; the game never runs
      // on zeros.
      if (auto* balance = engine.FindObjectOfType<NumberManager>(); balance && !balance->loaded()) {
        std::fprintf(stderr, "pelvora: %s\n", balance->loadError().c_str());
        return 1;
      }
      if (auto* p = engine.FindObjectOfType<MyPlayerManager>(); p && !p->designerDataError().empty()) {
        std::fprintf(stderr, "pelvora: %s\n", p->designerDataError().c_str());
        return 1;
      }
    }
    if (backend && windowed) backend->Render(engine);
    if (backend && nextShot >= 0 && elapsed >= nextShot - 1e-9) {
      char name[32];
      std::snprintf(name, sizeof name, "frame%05d.png", shotIndex++);
      backend->SavePng(engine, (std::filesystem::path(o.screenshotDir) / name).string());
      nextShot += o.screenshotEvery;
    }
  }
  if (backend && !o.screenshot.empty()) {
    if (!backend->SavePng(engine, o.screenshot)) std::fprintf(stderr, "pelvora: cannot write %s\n", o.screenshot.c_str());
  }
  engine.Quit();
  if (o.report) std::fprintf(stdout, "%s\n", Report::ProgressLine(engine).c_str());
  return 0;
}

}  // namespace pelvora

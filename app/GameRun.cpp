#include "app/GameRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/AutoPlayer.h"
#include "app/CommitTrace.h"
#include "app/FacadeAnalytics.h"
#include "app/FacadeVideoAds.h"
#include "app/GameDataCheck.h"
#include "app/GameScenes.h"
#include "app/InputScript.h"
#include "app/MilestonesRun.h"
#include "app/Report.h"
#include "app/SaveFile.h"
#include "core/GameManager.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/PlayerNotices.h"
#include "core/StoreKeys.h"
#include "platform/DataFolder.h"
#include "platform/DataFolderLock.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SqliteStore.h"
#include "platform/SystemInfo.h"
#include "services/config/SDKData.h"
#include "services/config/ServicesSettings.h"
#include "services/facade/SDKBinding.h"
#include "services/facade/SDKDemo.h"
#include "services/facade/TestSDK.h"

namespace pelvora {
namespace {

// Fast forward runs at most this long a frame, so code that reads the clock every frame sees it move.
constexpr double kFastFrameLimit = 0.25;
// A fast run commits its changes in groups of at most this many, or once the oldest has waited
// this long (wall time): the bound the README gives on what a kill may lose.
constexpr int kGroupWrites = 500;
constexpr double kGroupSeconds = 0.01;

// The data folder held for this process, and its store, opened and checked.
struct OpenedStore {
  std::unique_ptr<DataFolderLock> lock;
  std::shared_ptr<SqliteStore> store;
  // What the player is to be told about the opening (a damaged file moved aside); empty if nothing.
  SqliteStore::OpenOutcome outcome = SqliteStore::OpenOutcome::Refused;
  std::string movedTo;
};

// Takes the data folder's lock, then opens the store; nothing, with the reason on standard error,
// when another process holds the folder or the store cannot be used. Every command that touches
// the progress goes through here, so an import never mixes with a running game.
std::optional<OpenedStore> OpenStore(const Options& o) {
  std::string path = GameRun::StorePath(o);
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (!DataFolder::Ensure(folder)) {
    std::fprintf(stderr, "pelvora: the data folder %s cannot be made; nothing was changed.\n", folder.c_str());
    return std::nullopt;
  }
  OpenedStore opened;
  std::string error;
  opened.lock = DataFolderLock::Acquire(folder, "Pelvora", error);
  if (!opened.lock) {
    std::fprintf(stderr, "pelvora: %s Nothing was changed.\n", error.c_str());
    return std::nullopt;
  }
  SqliteStore::OpenResult result = SqliteStore::OpenChecked(path);
  if (!result.store) {
    std::fprintf(stderr, "pelvora: the saved progress at %s cannot be opened%s%s; nothing was changed.\n",
                 path.c_str(), result.notice.empty() ? "" : ": ", result.notice.c_str());
    return std::nullopt;
  }
  if (!result.notice.empty()) std::fprintf(stderr, "pelvora: %s\n", result.notice.c_str());
  opened.store = std::shared_ptr<SqliteStore>(std::move(result.store));
  opened.outcome = result.outcome;
  opened.movedTo = result.movedTo;
  return opened;
}

// The player hears of a damaged save in the game too, in their language.
void PostOpeningNotice(const OpenedStore& opened) {
  if (opened.outcome == SqliteStore::OpenOutcome::Restored) {
    PlayerNotices::Post(PlayerNotices::kSaveRestored, opened.movedTo);
  } else if (opened.outcome == SqliteStore::OpenOutcome::StartedNew) {
    PlayerNotices::Post(PlayerNotices::kSaveStartedNew, opened.movedTo);
  }
}

// Backups on going to the background and every few minutes of wall time, and a retry of writes
// that failed (a disk with room again) every few seconds.
void KeepStore(SqliteStore& store, bool paused, bool& wasPaused, std::chrono::steady_clock::time_point& lastRetry) {
  auto now = std::chrono::steady_clock::now();
  if (!store.WriteError().empty()) {
    if (now - lastRetry >= std::chrono::seconds(5)) {
      lastRetry = now;
      store.Retry();
    }
    return;
  }
  if ((paused && !wasPaused) || store.BackupDue(now)) store.Backup();
  wasPaused = paused;
}

// The services read their settings from the shipped file; the run adds where their files go and,
// with --services, one server for every address.
bool StartServices(const Options& o) {
  ServicesSettings settings = *SDKData::Settings();
  if (!o.services.empty()) {
    std::string error;
    auto moved = settings.WithOrigin(o.services, error);
    if (!moved) {
      std::fprintf(stderr, "pelvora: --services %s: %s\n", o.services.c_str(), error.c_str());
      return false;
    }
    settings = std::move(*moved);
  }
  std::string dir = o.dataDir.empty() ? DataFolder::Default("Pelvora") : o.dataDir;
  settings.dataFolder = dir;
  SDKData::Apply(std::move(settings));
  GameScenes::withServices = true;
  static FacadeVideoAds facadeAds;
  VideoAds::Install(&facadeAds);
  static FacadeAnalytics facadeAnalytics;
  Analytics::Install(&facadeAnalytics);
  return true;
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
  auto opened = OpenStore(o);
  if (!opened) return 1;
  SqliteStore* store = opened->store.get();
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
  auto opened = OpenStore(o);
  if (!opened) return 1;
  SqliteStore* store = opened->store.get();
  std::string error;
  if (!SaveFile::Import(*store, *text, error)) {
    std::fprintf(stderr, "pelvora: %s was not imported: %s. The saved progress is unchanged.\n", o.saveFile.c_str(),
                 error.c_str());
    return 1;
  }
  store->Flush();
  if (!store->WriteError().empty()) {
    std::fprintf(stderr, "pelvora: %s was not imported: the progress cannot be written (%s).\n", o.saveFile.c_str(),
                 store->WriteError().c_str());
    return 1;
  }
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
  // A malformed script or an unwritable recording stops the start, before the store is touched.
  std::optional<InputScript> script;
  InputRecorder recorder;
  if (std::string error; !o.input.empty() && !(script = InputScript::Load(o.input, error))) {
    std::fprintf(stderr, "pelvora: %s\n", error.c_str());
    return 1;
  }
  if (std::string error; !o.record.empty() && !recorder.Open(o.record, error)) {
    std::fprintf(stderr, "pelvora: %s\n", error.c_str());
    return 1;
  }
  MilestonesRun milestones;
  if (std::string error; !milestones.Open(o.milestones, o.series, error)) {
    std::fprintf(stderr, "pelvora: %s\n", error.c_str());
    return 1;
  }
  auto opened = OpenStore(o);
  if (!opened) return 1;
  std::shared_ptr<SqliteStore> store = opened->store;
  PostOpeningNotice(*opened);
  // The first failed write is shown to the player; the store keeps the changes and writes them
  // again on the next change (and the loop retries now and then).
  store->SetWriteErrorHandler([](const std::string& reason) { PlayerNotices::Post(PlayerNotices::kSaveFailing, reason); });
  if (!o.traceCommits.empty() && !CommitTrace::Start(*store, o.traceCommits)) return 1;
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
  milestones.SetSeed(services.seed);
  services.screenWidth = backend ? backend->pixelWidth() : o.windowWidth;
  services.screenHeight = backend ? backend->pixelHeight() : o.windowHeight;

  if (!StartServices(o)) return 1;
  MyPlayerManager::devShortcuts = o.dev;
  GameManager::devShortcuts = o.dev;
  AutoPlayer::enabled = o.autoplay;
  Engine engine(services);
  // Headless runs on their own clock skip the frames in which nothing happens; nobody watches
  // their animations unless frames are written; their store commits in groups.
  const bool fast = !realTime && !o.exactSteps;
  if (fast) {
    engine.SetFastForward(true, 1.0 / std::max(engine.time().targetFrameRate(), 1), kFastFrameLimit);
    engine.SetSampleVisuals(drawing);
    store->SetGroupCommits(kGroupWrites, kGroupSeconds);
  }
  GameScenes::Register(engine);
  if (!engine.LoadScene("Loading")) return 1;
  if (o.dev) {
    // The developers' services panel and demo: only with --dev, never in a player's run.
    GameObject* panel = engine.CreateObject("TestSDK");
    panel->AddComponent<TestSDK>();
    engine.DontDestroyOnLoad(panel);
    GameObject* demo = engine.CreateObject("SDKDemo");
    demo->AddComponent<SDKDemo>();
    engine.DontDestroyOnLoad(demo);
  }

  double elapsed = 0;
  double nextShot = o.screenshotEvery > 0 ? 0 : -1;
  int shotIndex = 0;
  bool checkedStart = false;
  auto wallLast = std::chrono::steady_clock::now();
  auto lastRetry = wallLast;
  bool wasPaused = false;
  uint32_t framesSinceKeep = 0;
  while (!engine.quitRequested()) {
    if (stopRequested) break;
    if (o.seconds && elapsed >= *o.seconds - 1e-9) break;
    if (backend && windowed && !backend->PumpEvents(engine)) break;
    double dt = 1.0 / std::max(engine.time().targetFrameRate(), 1);
    if (fast) {
      if (std::abs(engine.fastGrid() - dt) > 1e-12) engine.SetFastForward(true, dt, kFastFrameLimit);
      double limit = kFastFrameLimit;
      if (o.seconds) limit = std::min(limit, *o.seconds - elapsed);
      // Numbered frames keep their moments.
      if (nextShot >= 0 && nextShot - elapsed >= dt) limit = std::min(limit, nextShot - elapsed);
      dt = engine.NextFrameLength(limit);
    } else if (windowed) {
      dt = backend->PaceFrame(engine.time().targetFrameRate());
    } else if (o.realtime) {
      auto target = wallLast + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(dt));
      std::this_thread::sleep_until(target);
      wallLast = target;
    }
    if (o.seconds) dt = std::min(dt, *o.seconds - elapsed);
    if (script) script->Feed(elapsed, engine.input(), engine.screenHeight());
    if (!o.record.empty()) recorder.Observe(elapsed, engine.input(), engine.screenHeight());
    engine.Step(dt);
    elapsed += dt;
    milestones.Observe(engine, elapsed);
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
    // Fast frames take microseconds: the wall clock that times backups and retries is read
    // every few dozen of them.
    if (!fast || (++framesSinceKeep & 31) == 0 || engine.paused() != wasPaused) {
      KeepStore(*store, engine.paused(), wasPaused, lastRetry);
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
  recorder.Close(elapsed);
  milestones.Close(elapsed);
  engine.Quit();
  store->Flush();
  if (store->WriteError().empty()) store->Backup();
  if (o.report) std::fprintf(stdout, "%s\n", Report::ProgressLine(engine).c_str());
  if (!store->WriteError().empty()) {
    // Played but not kept: say so and fail, so no script takes the run for a success.
    std::fprintf(stderr, "pelvora: the progress could not be saved (%s); %zu changes were lost.\n",
                 store->WriteError().c_str(), store->PendingWrites());
    return 3;
  }
  return 0;
}

}  // namespace pelvora

#pragma once

#include <atomic>
#include <string>

#include "app/GameWindow.h"
#include "app/Options.h"
#include "platform/LocalDateTime.h"

namespace pelvora {

class KeyValueStore;

// Runs the game from the command line: headless (as fast as the machine allows, or paced with
// --realtime) or in a window. Returns the process exit code.
class GameRun {
 public:
  // Windows and PNG frames come from `openWindow`; a build without one runs headless only.
  static int Play(const Options& options, const WindowOpener& openWindow);
  static int ExportSave(const Options& options);
  static int ImportSave(const Options& options);
  // Set by the signal handlers; the loop quits cleanly when it sees it.
  static inline std::atomic<bool> stopRequested{false};
  static std::string StorePath(const Options& options);
  // Where a fast headless run's clock starts: at the stored moment of leaving when that is later
  // than `wallNow` (an earlier fast run went ahead of the wall clock), so chained runs continue
  // one timeline; otherwise, or when nothing readable is stored, at `wallNow`.
  static LocalDateTime HeadlessStart(const KeyValueStore& store, LocalDateTime wallNow);
};

}  // namespace pelvora

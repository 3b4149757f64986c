#pragma once

#include <memory>
#include <string>

#include "app/GameWindow.h"

namespace pelvora {

// The version and compiler both sides are built with; each side compiles it in on its own.
inline constexpr const char* kWindowModuleBuild = PELVORA_VERSION " " __VERSION__;

class ImageCodec;
class UrlOpener;

// What the window module hands the executable. Only runs that draw load the module, so headless
// runs never load the display, sound, font and picture libraries behind it.
struct WindowModuleEntry {
  // The build the module comes from; a module of another build is refused.
  const char* build = "";
  std::unique_ptr<GameWindow> (*open)(const WindowRequest& request) = nullptr;
  std::shared_ptr<const ImageCodec> (*imageCodec)() = nullptr;
  std::shared_ptr<UrlOpener> (*urlOpener)() = nullptr;
};

// Finds and loads the window module (libpelvora-window.so) beside the executable, or in
// lib/pelvora beside its bin folder when installed.
class WindowModule {
 public:
  static constexpr const char* kFileName = "libpelvora-window.so";
  static constexpr const char* kEntrySymbol = "pelvora_window_module";

  // Loaded once; later calls answer the same. Null, with the reason, when it cannot be had.
  static const WindowModuleEntry* Load(std::string& error);
  // Opens a window through the module; nothing, with the reason logged, when the module or the
  // window cannot be had.
  static std::unique_ptr<GameWindow> OpenWindow(const WindowRequest& request);
  // A codec that loads the module on its first picture; without the module every call fails
  // with the reason.
  static std::shared_ptr<const ImageCodec> LazyImageCodec();
};

}  // namespace pelvora

// The window module's one entry point: the executable finds it by name after loading the module.
#include "app/WindowModule.h"
#include "app/sdl/SdlGameWindow.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlUrlOpener.h"

namespace {

std::shared_ptr<const pelvora::ImageCodec> MakeCodec() { return std::make_shared<pelvora::SdlImageCodec>(); }
std::shared_ptr<pelvora::UrlOpener> MakeUrlOpener() { return std::make_shared<pelvora::SdlUrlOpener>(); }

}  // namespace

extern "C" __attribute__((visibility("default"))) const pelvora::WindowModuleEntry* pelvora_window_module() {
  static const pelvora::WindowModuleEntry entry{pelvora::kWindowModuleBuild, &pelvora::SdlGameWindow::Open, &MakeCodec,
                                                &MakeUrlOpener};
  return &entry;
}

/*
 * Finds the window module on disk, loads it at most once per process and gives out what its entry
 * offers. Load, OpenWindow and the lazy codec all go through Module, which keeps the one result,
 * success or failure, that LoadOnce produced from the Candidates paths. Nothing is loaded until
 * one of them first needs the module, so a run that never draws does without it.
 */
#include "app/WindowModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/ImageCodec.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

// Either entry is set or error says why not.
struct Loaded {
  const WindowModuleEntry* entry = nullptr;
  std::string error;
};

// In order of preference: for /opt/x/bin/game these are /opt/x/bin and then /opt/x/lib/pelvora.
// The list is empty when the link to the executable cannot be read.
std::vector<std::filesystem::path> Candidates() {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    paths.push_back(exe.parent_path() / WindowModule::kFileName);
    paths.push_back(exe.parent_path().parent_path() / "lib" / "pelvora" / WindowModule::kFileName);
  }
  return paths;
}

Loaded LoadOnce() {
  Loaded result;
  std::string tried;
  for (const auto& path : Candidates()) {
    std::error_code ec;
    // Only a missing file moves the search on. The first one that exists decides, so a broken
    // module beside the executable is reported and not passed over for the installed one.
    if (!std::filesystem::exists(path, ec)) {
      tried += (tried.empty() ? "" : ", ") + path.string();
      continue;
    }
    // Every symbol now, so a module missing one fails here with its name rather than mid-frame.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror clears its message when read, so it is called once and kept; it may be null, which
      // must not be appended to a string.
      const char* why = dlerror();
      result.error = "the window module " + path.string() + " could not be loaded: " + (why ? why : "unknown reason");
      return result;
    }
    using EntryFn = const WindowModuleEntry* (*)();
    auto fn = reinterpret_cast<EntryFn>(dlsym(handle, WindowModule::kEntrySymbol));
    const WindowModuleEntry* entry = fn ? fn() : nullptr;
    if (!entry || !entry->open || !entry->imageCodec || !entry->urlOpener) {
      result.error = "the window module " + path.string() + " has no entry";
      return result;
    }
    // Compared as text, since each side has its own copy of the literal and the pointers would
    // differ.
    if (std::string(entry->build) != kWindowModuleBuild) {
      result.error = "the window module " + path.string() + " comes from another build (" + entry->build +
                     ", this game is " + kWindowModuleBuild + ")";
      return result;
    }
    // Never unloaded: its windows, codecs and their code live until the program ends.
    result.entry = entry;
    return result;
  }
  result.error = std::string("the window module ") + WindowModule::kFileName + " was not found (looked at " + tried + ")";
  return result;
}

const Loaded& Module() {
  static std::once_flag once;
  static Loaded loaded;
  // Callers arriving during the first load wait for it. A failure is kept too, so a module put in
  // place later is found only by a new process.
  std::call_once(once, [] { loaded = LoadOnce(); });
  return loaded;
}

class LazyCodec final : public ImageCodec {
 public:
  std::optional<DecodedImage> Decode(std::string_view bytes, std::string& error) const override {
    auto codec = Get(error);
    return codec ? codec->Decode(bytes, error) : std::nullopt;
  }
  std::optional<std::string> EncodePng(const DecodedImage& image, std::string& error) const override {
    auto codec = Get(error);
    return codec ? codec->EncodePng(image, error) : std::nullopt;
  }

 private:
  std::shared_ptr<const ImageCodec> Get(std::string& error) const {
    // Decode and EncodePng are const, hence the mutable members. The reason is stored because the
    // lambda runs only once, while each later failing call must still fill its own error.
    std::call_once(once_, [this] {
      std::string why;
      if (const WindowModuleEntry* m = WindowModule::Load(why)) {
        codec_ = m->imageCodec();
      } else {
        why_ = "no picture decoder: " + why;
      }
    });
    if (!codec_) error = why_;
    return codec_;
  }
  mutable std::once_flag once_;
  mutable std::shared_ptr<const ImageCodec> codec_;
  mutable std::string why_;
};

}  // namespace

const WindowModuleEntry* WindowModule::Load(std::string& error) {
  const Loaded& m = Module();
  if (!m.entry) error = m.error;
  return m.entry;
}

std::unique_ptr<GameWindow> WindowModule::OpenWindow(const WindowRequest& request) {
  std::string error;
  const WindowModuleEntry* m = Load(error);
  if (!m) {
    Log::Error(error);
    return nullptr;
  }
  return m->open(request);
}

// Making the codec touches no file; the module is looked for on the first Decode or EncodePng.
std::shared_ptr<const ImageCodec> WindowModule::LazyImageCodec() { return std::make_shared<LazyCodec>(); }

}  // namespace pelvora

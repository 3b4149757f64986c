#include <cstdlib>

namespace {

// Before any test: SDL must find no display and no sound card, as in CI.
const bool kNoDisplay = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

}  // namespace

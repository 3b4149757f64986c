#include "core/LoadingManager.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/ui/Image.h"

namespace pelvora {
namespace {

// The splash shows clear for a while, then the cover darkens at this rate (alpha per second);
// the game scene is asked for once the cover is fully dark, about 1.9 s in.
constexpr double kFadeDelay = 1.4;
constexpr float kFadeRate = 2;

}  // namespace

void LoadingManager::Start() {
  engine().time().SetTargetFrameRate(60);
  StartRoutine("IEHideZhegaiA", IEHideZhegaiA());
}

Routine LoadingManager::IEHideZhegaiA() {
  co_await WaitSeconds(kFadeDelay);
  for (;;) {
    Image* cover = zhegai.Get();
    if (!cover || cover->color.a >= 1) break;
    co_await WaitPhysicsStep();
    cover = zhegai.Get();
    if (!cover) break;
    float a = std::min(1.0f, cover->color.a + kFadeRate * engine().time().deltaTime());
    cover->color = {0, 0, 0, a};
  }
  // A missing cover does not keep the player on the splash.
  LoadingScence();
}

void LoadingManager::LoadingScence() { engine().LoadSceneAsync(kNextScene); }

}  // namespace pelvora

#include "core/LoadingManager.h"

#include "platform/Engine.h"
#include "platform/ui/Image.h"

namespace pelvora {

void LoadingManager::Start() {
  engine().time().SetTargetFrameRate(60);
  StartRoutine("IEHideZhegaiA", IEHideZhegaiA());
  Invoke("LoadingScence", 1.5, [this] { LoadingScence(); });
}

Routine LoadingManager::IEHideZhegaiA() {
  co_await WaitSeconds(1.4);
  for (;;) {
    co_await WaitPhysicsStep();
    Image* cover = zhegai.Get();
    if (!cover || cover->color.a >= 1) break;
    float a = cover->color.a + 2 * engine().time().deltaTime();
    cover->color = {0, 0, 0, a};
  }
}

void LoadingManager::LoadingScence() { engine().LoadSceneAsync(kNextScene); }

}  // namespace pelvora

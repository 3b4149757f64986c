/*
 * Registers the canvas as `instance` and guards the loading overlay with a named time-out that
 * HideLoading cancels.
 */
#include "screens/CurrentCanvas.h"

#include "core/TutorialFlags.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace pelvora {

void CurrentCanvas::Awake() { instance = this; }

void CurrentCanvas::OnDestroy() {
  // An older canvas destroyed late must not clear a newer one's registration.
  if (instance == this) instance = nullptr;
}

void CurrentCanvas::ShowLoading(double timeoutSeconds, std::string giveUpNotice, std::function<void()> onGiveUp) {
  if (GameObject* o = loading.Get()) o->SetActive(true);
  CancelInvoke("LoadingTimeout");
  Invoke("LoadingTimeout", timeoutSeconds, [this, notice = std::move(giveUpNotice), onGiveUp = std::move(onGiveUp)] {
    Log::Warning("The loading overlay waited too long for an answer and gives up.");
    // Hidden before onGiveUp runs, so that callback can call ShowLoading again and the overlay
    // stays up.
    if (GameObject* o = loading.Get()) o->SetActive(false);
    TutorialFlags::showPromat(notice);
    if (onGiveUp) onGiveUp();
  });
}

void CurrentCanvas::HideLoading() {
  CancelInvoke("LoadingTimeout");
  if (GameObject* o = loading.Get()) o->SetActive(false);
}

bool CurrentCanvas::loadingShown() const {
  GameObject* o = loading.Get();
  return o && o->activeSelf();
}

}  // namespace pelvora

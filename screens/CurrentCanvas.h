#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;
class Prompting;
class ToastScript;

// Keeps the prompt dialog, the loading overlay, the toast and the tutorial's highlight overlay
// reachable from anywhere. It registers itself at creation and lives for the whole run.
class CurrentCanvas : public Component {
 public:
  static inline CurrentCanvas* instance = nullptr;

  Ref<Prompting> prompting;
  Ref<GameObject> loading;
  // The tutorial's highlight overlay; empty until the tutorial has one.
  Ref<GameObject> tutorial;
  Ref<ToastScript> toast;

  // Shows the loading overlay until HideLoading. A wait that never ends gives up after
  // `timeoutSeconds`: the overlay hides, the notice `giveUpNotice` shows (when not empty) and
  // `onGiveUp` runs. A second call replaces the first's time-out.
  void ShowLoading(double timeoutSeconds, std::string giveUpNotice, std::function<void()> onGiveUp);
  void HideLoading();
  bool loadingShown() const;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace pelvora

#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;
class Prompting;

// The second holder of the prompt dialog and a loading overlay, reachable from anywhere for
// the services' own screens. It registers itself at creation and lives for the whole run.
class GeneralUI : public Component {
 public:
  static inline GeneralUI* instance = nullptr;
  Ref<Prompting> prompting;
  Ref<GameObject> Loading;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace pelvora

#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class Image;

// The loading scene's controller: darkens the cover, and once it is fully dark hands over to
// the game scene.
class LoadingManager : public Component {
 public:
  Ref<Image> zhegai;
  // The scene that follows.
  static inline const char* kNextScene = "Game";

  void Start() override;

 private:
  Routine IEHideZhegaiA();
  void LoadingScence();
};

}  // namespace pelvora

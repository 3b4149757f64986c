#pragma once

#include <string>

#include "platform/Component.h"

namespace pelvora {

// A yes/no alert: a title and a message on a background, whose two buttons both close it. Its
// first child carries the background and holds "Info", "label", "BtnYes" and "BtnNo".
class AlertScript : public Component {
 public:
  static inline AlertScript* alert = nullptr;

  void SetUIStyle(const std::string& background, const std::string& btnYesSprite, const std::string& btnNoSprite);
  void SetPanelUI(const std::string& label, const std::string& info);
  void BtnYesOnClick();
  void BtnNoOnClick();
  // Fills the texts and shows the alert.
  void Show(const std::string& label, const std::string& info);

  void Awake() override;
  void OnDestroy() override;
  // Binds the two buttons; false with the fault in `error` when a part is missing.
  bool Bind(std::string& error);

 private:
  GameObject* Part(const char* name) const;
};

}  // namespace pelvora

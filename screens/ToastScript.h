#pragma once

#include <string>

#include "platform/Component.h"

namespace pelvora {

// A short message that hides itself `DestroyTime` seconds after each showing. The toast itself
// carries the background; its first child holds "Image" and "Info".
class ToastScript : public Component {
 public:
  float DestroyTime = 2;

  void SetPanelUI(const std::string& image, const std::string& info);
  void SetBackGround(const std::string& background);
  // Fills the toast and shows it; a toast already showing starts its time again.
  void Show(const std::string& image, const std::string& info);

  void OnEnable() override;

 private:
  GameObject* Part(const char* name) const;
};

}  // namespace pelvora

#pragma once

#include <functional>
#include <string>

namespace pelvora {

// Shared state through which the tutorial waits for the player's actions, and the one-line
// notice box any part may use. The flags live here, below the screens, because the controller
// and the shop floor clear them too.
class TutorialFlags {
 public:
  static inline bool isTutorial = false;
  static inline bool isTutorialTes = false;   // waits for the treasury panel
  static inline bool isTutorialFly = false;   // waits for the courier panel
  static inline bool isTutorialCom = false;   // waits for the kind upgrade panel
  static inline bool isTutorialKind = false;  // waits for the kind chooser

  // Shows a short notice over everything; an empty text does nothing.
  static void showPromat(const std::string& info) {
    if (info.empty() || !noticeBox) return;
    noticeBox(info);
  }
  // Set by the screen that owns the notice box.
  static inline std::function<void(const std::string&)> noticeBox;

  static void Reset() { isTutorial = isTutorialTes = isTutorialFly = isTutorialCom = isTutorialKind = false; }
};

}  // namespace pelvora

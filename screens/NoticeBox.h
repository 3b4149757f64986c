#pragma once

#include <deque>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class Canvas;
class GameObject;
class Text;

// The one-line notice box of the tutorial layer ("promat"): any part shows a short message
// through TutorialFlags::showPromat. Shown, the layer is drawn over the panels too; the box's
// close control hides it again and the layer returns to its place over the floor and display.
class NoticeBox : public Component {
 public:
  static constexpr int kLayerOrder = 40;       // over the floor and the display
  static constexpr int kOverPanelsOrder = 60;  // over the panels as well

  static inline NoticeBox* instance = nullptr;

  Ref<GameObject> promat;
  Ref<Text> txt_promat;
  Ref<Canvas> canvas;

  // An empty text changes nothing.
  void showPromat(const std::string& info);
  // The close control.
  void Hide();
  bool shown() const;

  void Awake() override;
  void OnDestroy() override;
  // Shows the messages raised outside the screens (a damaged save, a disk that refuses writes),
  // one at a time: the next when the player has closed the last.
  void Update() override;

 private:
  std::deque<std::string> waiting_;
};

}  // namespace pelvora

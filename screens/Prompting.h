#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class RectTransform;
class Text;
class UiParts;

// The prompt dialog: a message with OK, cancel and buy buttons in three forms. The actions it
// is given are remembered; a form that is not given one keeps the one remembered before, and
// hiding forgets the OK and cancel actions but keeps the buy action.
class Prompting : public Component {
 public:
  using Action = std::function<void()>;

  Ref<Text> promptingText;
  Ref<RectTransform> okButton, cancelButton, purchasingButton;
  Action onOkCallBack, onCancelCallBack, onPurchasingCallBack;

  // Where the OK button sits alone, and OK and cancel side by side.
  static constexpr float kButtonsY = -90;
  static constexpr float kPairX = 107;

  // Buy and cancel.
  void Show(const std::string& prompting, Action purchasingCallBack, Action cancelCallBack);
  // OK alone; without an action OK just closes the dialog.
  void Show(const std::string& prompting, Action okCallBack);
  // OK and cancel; `isOk` changes nothing.
  void Show(const std::string& prompting, Action okCallBack, Action cancelCallBack, bool isOk);
  void Hide();
  void OkButtonOnClick();
  void PurchasingButtonOnClick();
  void CancelButtonOnClick();

  bool shown() const;
  // Finds the dialog's parts and binds its buttons; false with the fault in `parts`.
  bool Bind(UiParts& parts);

 private:
  void Open(const std::string& text, bool ok, bool cancel, bool buy);
  static void Place(Ref<RectTransform>& button, float x);
};

}  // namespace pelvora

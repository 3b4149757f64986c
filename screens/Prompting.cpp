/*
 * Runs the prompt dialog: Show stores the actions it is given, chooses the buttons and opens the
 * object; a click plays a sound, hides the dialog and then runs the stored action. Bind has to
 * come first, since it fills the references and hooks up the buttons; an empty reference is
 * skipped when the dialog opens.
 */
#include "screens/Prompting.h"

#include "core/SourceBase.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/UiParts.h"

namespace pelvora {
namespace {

void SetShown(Ref<RectTransform>& r, bool shown) {
  if (RectTransform* t = r.Get()) t->gameObject().SetActive(shown);
}

}  // namespace

bool Prompting::Bind(UiParts& parts) {
  promptingText = parts.Get<Text>("window/text", "a text");
  okButton = parts.Get<RectTransform>("window/ok", "a rectangle");
  cancelButton = parts.Get<RectTransform>("window/cancel", "a rectangle");
  purchasingButton = parts.Get<RectTransform>("window/buy", "a rectangle");
  if (auto* b = parts.Get<Button>("window/ok", "a button")) b->AddListener([this] { OkButtonOnClick(); });
  if (auto* b = parts.Get<Button>("window/cancel", "a button")) b->AddListener([this] { CancelButtonOnClick(); });
  if (auto* b = parts.Get<Button>("window/buy", "a button")) b->AddListener([this] { PurchasingButtonOnClick(); });
  return parts.ok();
}

bool Prompting::shown() const { return gameObject().activeSelf(); }

void Prompting::Place(Ref<RectTransform>& button, float x) {
  if (RectTransform* t = button.Get()) t->anchoredPosition = {x, kButtonsY};
}

void Prompting::Open(const std::string& text, bool ok, bool cancel, bool buy) {
  if (Text* t = promptingText.Get()) t->text = text;
  SetShown(okButton, ok);
  SetShown(cancelButton, cancel);
  SetShown(purchasingButton, buy);
  gameObject().SetActive(true);
}

void Prompting::Show(const std::string& prompting, Action purchasingCallBack, Action cancelCallBack) {
  if (purchasingCallBack) onPurchasingCallBack = std::move(purchasingCallBack);
  // Hide drops the cancel action, so an earlier one is reused only if no Hide ran in between. The
  // buy action outlasts Hide.
  if (cancelCallBack) onCancelCallBack = std::move(cancelCallBack);
  Open(prompting, false, true, true);
}

void Prompting::Show(const std::string& prompting, Action okCallBack) {
  onOkCallBack = okCallBack ? std::move(okCallBack) : Action([this] { Hide(); });
  Place(okButton, 0);
  Open(prompting, true, false, false);
}

void Prompting::Show(const std::string& prompting, Action okCallBack, Action cancelCallBack, bool /*isOk*/) {
  if (okCallBack) onOkCallBack = std::move(okCallBack);
  if (cancelCallBack) onCancelCallBack = std::move(cancelCallBack);
  // OK goes to x = 107 and cancel to x = -107, both at y = -90.
  Place(okButton, kPairX);
  Place(cancelButton, -kPairX);
  Open(prompting, true, true, false);
}

void Prompting::Hide() {
  gameObject().SetActive(false);
  onOkCallBack = nullptr;
  onCancelCallBack = nullptr;
}

// The dialog closes before the action runs, so an action may open it again with a new message.
void Prompting::OkButtonOnClick() {
  SourceBase::Play("btnClick");
  // The copy is needed because Hide clears onOkCallBack, and the action may itself call Show and
  // store a new one.
  Action a = onOkCallBack;
  Hide();
  if (a) a();
}

void Prompting::PurchasingButtonOnClick() {
  SourceBase::Play("btnClick");
  // Hide leaves this action stored, but the copy keeps it alive while it runs, even if it calls
  // Show and replaces the stored one.
  Action a = onPurchasingCallBack;
  Hide();
  if (a) a();
}

void Prompting::CancelButtonOnClick() {
  SourceBase::Play("btnClick");
  Action a = onCancelCallBack;
  Hide();
  if (a) a();
}

}  // namespace pelvora

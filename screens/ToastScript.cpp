/*
 * Fills a toast, shows it and lets a delayed call set up in OnEnable hide it.
 */
#include "screens/ToastScript.h"

#include "platform/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelvora {

GameObject* ToastScript::Part(const char* name) const {
  GameObject* first = gameObject().child(0);
  return first ? first->Find(name) : nullptr;
}

void ToastScript::OnEnable() {
  // Leaves one pending hide, counted from the latest showing: shown at 0 s and again at 1 s, it
  // goes at 3 s.
  CancelInvoke("Hide");
  Invoke("Hide", DestroyTime, [this] { gameObject().SetActive(false); });
}

void ToastScript::SetPanelUI(const std::string& image, const std::string& info) {
  if (GameObject* o = Part("Image")) {
    if (auto* img = o->GetComponent<Image>()) img->sprite = image;
  }
  if (GameObject* o = Part("Info")) {
    if (auto* t = o->GetComponent<Text>()) t->text = info;
  }
}

void ToastScript::SetBackGround(const std::string& background) {
  if (auto* img = GetComponent<Image>()) img->sprite = background;
}

void ToastScript::Show(const std::string& image, const std::string& info) {
  SetPanelUI(image, info);
  if (gameObject().activeSelf()) {
    // Activating an active object would not restart the time, so this is called directly.
    OnEnable();
  } else {
    gameObject().SetActive(true);
  }
}

}  // namespace pelvora

/*
 * Drives a shared alert box with a title, a message and two buttons that both close it. Awake
 * publishes the instance in alert, Bind checks the parts and connects the buttons, and Show fills
 * in the texts and activates the box. Parts are looked up by name under the first child at each
 * use, so renaming one there breaks the lookup.
 */
#include "screens/AlertScript.h"

#include "core/SourceBase.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelvora {

void AlertScript::Awake() { alert = this; }

void AlertScript::OnDestroy() {
  // Another instance may have taken over the pointer since; destroying this one must not clear it.
  if (alert == this) alert = nullptr;
}

GameObject* AlertScript::Part(const char* name) const {
  GameObject* first = gameObject().child(0);
  return first ? first->Find(name) : nullptr;
}

bool AlertScript::Bind(std::string& error) {
  for (const char* name : {"Info", "label", "BtnYes", "BtnNo"}) {
    // Once this loop passes, the button lookups below can use Part's result without a null check.
    if (!Part(name)) {
      error = "the alert's first child has no \"" + std::string(name) + "\"";
      return false;
    }
  }
  auto* yes = Part("BtnYes")->GetComponent<Button>();
  auto* no = Part("BtnNo")->GetComponent<Button>();
  if (!yes || !no) {
    error = "the alert's BtnYes and BtnNo need buttons";
    return false;
  }
  // Connected after all checks, so a failed Bind leaves no listeners behind.
  yes->AddListener([this] { BtnYesOnClick(); });
  no->AddListener([this] { BtnNoOnClick(); });
  return true;
}

void AlertScript::SetUIStyle(const std::string& background, const std::string& btnYesSprite,
                             const std::string& btnNoSprite) {
  auto set = [](GameObject* o, const std::string& sprite) {
    // A missing object or image is skipped without an error.
    if (Image* img = o ? o->GetComponent<Image>() : nullptr) img->sprite = sprite;
  };
  set(gameObject().child(0), background);
  set(Part("BtnYes"), btnYesSprite);
  set(Part("BtnNo"), btnNoSprite);
}

void AlertScript::SetPanelUI(const std::string& label, const std::string& info) {
  if (GameObject* o = Part("label")) {
    if (auto* t = o->GetComponent<Text>()) t->text = label;
  }
  if (GameObject* o = Part("Info")) {
    if (auto* t = o->GetComponent<Text>()) t->text = info;
  }
}

void AlertScript::Show(const std::string& label, const std::string& info) {
  // Texts are set before activation, so the box does not open with the previous message.
  SetPanelUI(label, info);
  gameObject().SetActive(true);
}

void AlertScript::BtnYesOnClick() {
  SourceBase::Play("btnClick");
  gameObject().SetActive(false);
}

void AlertScript::BtnNoOnClick() {
  SourceBase::Play("btnClick");
  gameObject().SetActive(false);
}

}  // namespace pelvora

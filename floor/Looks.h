#pragma once

#include <string>

#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/ui/Text.h"

namespace pelvora {

// Small setters for scene links that the designers may leave empty.
class Looks {
 public:
  static void Show(Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.Get()) g->SetActive(shown);
  }
  static void SetText(Ref<Text>& t, const std::string& s) {
    if (Text* x = t.Get()) x->text = s;
  }
};

}  // namespace pelvora

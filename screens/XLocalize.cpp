/*
 * Writes the table's text for the key into whichever component the object has, trying a label,
 * then an interface image, then a world sprite. The first one found is the only one filled.
 */
#include "screens/XLocalize.h"

#include "core/XLocalization.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelvora {

void XLocalize::LoadKey() {
  GameObject* self = &gameObject();
  if (auto* label = GetComponent<Text>()) {
    label->text = XLocalization::Get(self, Key);
    return;
  }
  auto* image = GetComponent<Image>();
  auto* sprite = image ? nullptr : GetComponent<SpriteRenderer>();
  // Without a target, filePath keeps its earlier value.
  if (!image && !sprite) return;
  filePath = XLocalization::Get(self, "FilePath");
  // A name with no picture draws nothing, as a missing resource does.
  std::string picture = filePath + XLocalization::Get(self, Key);
  if (image) image->sprite = picture;
  else sprite->sprite = picture;
}

}  // namespace pelvora

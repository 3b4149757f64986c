#pragma once

#include <string>

#include "core/LocalizeTarget.h"

namespace pelvora {

// Fills the label or picture on its object from the text table, at creation and again whenever
// the language changes. A label shows the text of `Key`; a picture (interface image or world
// sprite) shows the picture named by the table's "FilePath" entry followed by the text of `Key`.
class XLocalize : public LocalizeTarget {
 public:
  std::string Key;
  // The picture folder, from the table's "FilePath" entry.
  std::string filePath;

  void LoadKey() override;
  void Awake() override { LoadKey(); }
};

}  // namespace pelvora

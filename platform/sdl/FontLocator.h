#pragma once

#include <optional>
#include <string>

namespace pelvora {

// A font file and the face inside it.
struct FontChoice {
  std::string path;
  int index = 0;
  bool coversChinese = false;
};

// Chooses the font for all text: the configured file when given and readable, otherwise a font
// covering Chinese found through fontconfig, otherwise any font it knows (Chinese then shows as
// boxes, and the log says why). Nothing when no font at all can be found.
class FontLocator {
 public:
  static std::optional<FontChoice> Find(const std::string& configuredPath);
  // Whether fontconfig knows the file covers the Chinese character for "middle".
  static bool CoversChinese(const std::string& path, int index);
};

}  // namespace pelvora

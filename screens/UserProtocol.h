#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class RectTransform;
class Text;
class UiParts;

// The user agreement: its text (resources/Agreement/<language>.txt) in a scrolling view.
class UserProtocol : public Component {
 public:
  Ref<Text> agreement;
  Ref<RectTransform> content;
  // Space above and below the text inside the scrolled content.
  float margin = 16;

  void OnClose();
  // Reads the agreement of the current language into the view, from its top.
  void ShowText();
  void OnEnable() override { ShowText(); }
  bool Bind(UiParts& parts);

  // The agreement of a language ("Chinese", "English"); English when that language has none.
  static std::string AgreementText(const std::string& language);
  // Every language's agreement (one per text table): a title line, then paragraphs after a
  // blank line, in UTF-8 without carriage returns; false with the file and fault in `error`.
  static bool CheckAgreements(std::string& error);
  static bool CheckAgreement(const std::string& text, std::string& problem);
  // Height the text takes at `width` and its font size: lines as the layout would break them,
  // with the wide characters a full size and the others about half of it.
  static float EstimatedHeight(const Text& text, float width);
};

}  // namespace pelvora

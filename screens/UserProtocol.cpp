/*
 * Shows the user agreement in the current language and checks the agreement files. Each time the
 * panel is enabled, ShowText loads the text, estimates its height, sizes the text and the content
 * around it, and scrolls back to the top. The checks work on the files alone and need no panel, so
 * they are static.
 */
#include "screens/UserProtocol.h"

#include <algorithm>
#include <filesystem>

#include "core/SourceBase.h"
#include "core/XLocalization.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "screens/UiParts.h"

namespace pelvora {

bool UserProtocol::Bind(UiParts& parts) {
  agreement = parts.Get<Text>("window/view/content/text", "a text");
  content = parts.Get<RectTransform>("window/view/content", "a rectangle");
  if (auto* b = parts.Get<Button>("window/close", "a button")) b->AddListener([this] { OnClose(); });
  return parts.ok();
}

std::string UserProtocol::AgreementText(const std::string& language) {
  if (auto text = Resources::LoadText("Agreement/" + language)) return *text;
  Log::Warning("There is no user agreement in " + language + "; showing the English one.");
  // English is tried again even when it was the language asked for; an empty text is the last
  // resort, so callers always get a string.
  if (auto text = Resources::LoadText("Agreement/English")) return *text;
  Log::Error("resources/Agreement/English.txt: missing file; the agreement panel is empty.");
  return {};
}

float UserProtocol::EstimatedHeight(const Text& text, float width) {
  float size = text.fontSize;
  // A little wider than the game's fonts draw, so the estimate errs towards more lines; and
  // one line more at the end, so a wider font than ours still shows the last one.
  auto advance = [size](char32_t c) { return TextLayout::IsCjk(c) ? size * 1.02f : size * 0.47f; };
  // The floor of 0.1 keeps the line height above zero for zero or negative spacing. At size 20 and
  // spacing 1, a line is 24 high, a CJK character 20.4 wide and any other 9.4.
  float line = size * 1.2f * std::max(text.lineSpacing, 0.1f);
  TextBlock block = TextLayout::Layout(text.text, width, line, TextLayout::HorizontalAlign::Left, advance);
  return block.size.y + line;
}

void UserProtocol::ShowText() {
  // The table is loaded before the language is read below, since that choice picks the agreement
  // file.
  XLocalization::Load();
  Text* t = agreement.Get();
  RectTransform* c = content.Get();
  if (!t || !c) return;
  t->text = AgreementText(XLocalization::language());
  // The text hangs from the content's top at the width its layout gives it; the content grows
  // to hold it, so the view scrolls over all of it.
  auto* box = t->GetComponent<RectTransform>();
  float height = box ? EstimatedHeight(*t, box->sizeDelta.x) : 0;
  if (box) box->sizeDelta.y = height;
  // The margin counts twice, above and below: a text 300 high with a margin of 16 makes the
  // content 332 high.
  c->sizeDelta.y = height + 2 * margin;
  GameObject* view = c->gameObject().parent();
  if (auto* scroll = view ? view->GetComponent<ScrollRect>() : nullptr) {
    // Leftover scrolling speed would carry the view away from the top, so movement stops before
    // the position is set; 1 is the top, 0 the bottom.
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(1);
  }
}

bool UserProtocol::CheckAgreement(const std::string& text, std::string& problem) {
  if (text.find('\r') != std::string::npos) {
    problem = "a carriage return (save the file with LF line ends)";
    return false;
  }
  for (size_t pos = 0; pos < text.size();) {
    // Decoding moves pos past the character it read, which is why the loop has no step of its own.
    // U+FFFD is the replacement character that stands for undecodable bytes.
    if (TextLayout::DecodeUtf8(text, pos) == 0xFFFD) {
      problem = "not UTF-8 text";
      return false;
    }
  }
  size_t titleEnd = text.find('\n');
  size_t body = text.find("\n\n");
  bool titled = titleEnd != std::string::npos && titleEnd > 0 && text.find_first_not_of(" \t") < titleEnd;
  // The first line end must also begin the first blank line: "Title\n\nText" gives 5 for both,
  // while a second title line makes them differ. The test for a title comes first, so body is a
  // real position by the time the search for a paragraph starts from it.
  if (!titled || body != titleEnd || text.find_first_not_of(" \t\n", body) == std::string::npos) {
    problem = "needs a title line, a blank line and the agreement's paragraphs";
    return false;
  }
  return true;
}

bool UserProtocol::CheckAgreements(std::string& error) {
  std::error_code ec;
  std::filesystem::path tables = std::filesystem::path(Resources::Root()) / XLocalization::filePath;
  for (const auto& entry : std::filesystem::directory_iterator(tables, ec)) {
    if (entry.path().extension() != ".txt") continue;
    std::string language = entry.path().stem().string();
    std::string file = "resources/Agreement/" + language + ".txt";
    // The file is loaded directly rather than through AgreementText, whose fall back to English
    // would hide a missing language.
    auto text = Resources::LoadText("Agreement/" + language);
    if (!text) {
      error = file + ": missing file (every text table's language has its agreement)";
      return false;
    }
    if (std::string problem; !CheckAgreement(*text, problem)) {
      error = file + ": " + problem;
      return false;
    }
  }
  return true;
}

void UserProtocol::OnClose() {
  SourceBase::Play("ClosePanel");
  // Hiding the object is enough, because enabling it again runs ShowText and picks up a changed
  // language.
  gameObject().SetActive(false);
}

}  // namespace pelvora

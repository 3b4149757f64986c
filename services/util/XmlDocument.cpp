/*
 * Reads XML text in one forward pass by recursive descent and builds a tree of elements that hold
 * their own strings. The Parser's methods share a cursor and a reason: on success they leave the
 * cursor behind what they took, on failure they set the reason and return false. That false
 * travels up to Document, which turns it into the caller's error with the byte offset. Attribute
 * and Child then search the finished tree in document order.
 */
#include "services/util/XmlDocument.h"

#include <cstdint>

namespace pelvora {
namespace {

bool IsNameStart(char c) {
  // Where char is signed, a byte such as 0xC3 is negative and would fail the test against 0x80.
  // Letting these bytes through admits names in multi-byte UTF-8 without decoding them.
  auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// U+20AC takes the three-byte branch and gives E2 82 AC. The range is not checked here: the caller
// has already refused zero, surrogates and anything above 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads one text once, since the cursor and the reason are not reset. The text is viewed, not
// copied, so it must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  std::optional<XmlDocument> Document(std::string& error) {
    if (t_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    if (!Misc()) return Fail(error);
    if (i_ < t_.size() && t_.substr(i_, 9) == "<!DOCTYPE") {
      size_t end = t_.find('>', i_);
      // The first ">" is taken as the end, which holds only without an internal subset, whose
      // declarations contain ">" themselves. A "[" before it gives such a subset away; one later
      // in the document does not count.
      if (end == std::string_view::npos || t_.substr(i_, end - i_).find('[') != std::string_view::npos) {
        why_ = "a document type this reader does not take";
        return Fail(error);
      }
      i_ = end + 1;
      if (!Misc()) return Fail(error);
    }
    if (i_ >= t_.size() || t_[i_] != '<') {
      why_ = "no root element";
      return Fail(error);
    }
    XmlDocument doc;
    // Comments and processing instructions may follow the root. The cursor must then stand at the
    // end, which is how a second root element is refused.
    if (!Element(doc.root, 0) || !Misc()) return Fail(error);
    if (i_ != t_.size()) {
      why_ = "text after the root element";
      return Fail(error);
    }
    return doc;
  }

 private:
  std::optional<XmlDocument> Fail(std::string& error) {
    // The offset is where the cursor stood at the failure: on the "&" of a bad reference, but just
    // behind the name of a wrong closing tag.
    error = why_ + " at byte " + std::to_string(i_);
    return std::nullopt;
  }

  void Spaces() {
    while (i_ < t_.size() && IsSpace(t_[i_])) ++i_;
  }

  // Comments, processing instructions and white space between elements.
  bool Misc() {
    for (;;) {
      Spaces();
      if (t_.substr(i_, 4) == "<!--") {
        if (!Skip("-->")) return false;
      } else if (t_.substr(i_, 2) == "<?") {
        if (!Skip("?>")) return false;
      } else {
        return true;
      }
    }
  }

  bool Skip(std::string_view end) {
    // Starting two bytes on keeps the "?" of "<?" from serving as the start of "?>" too.
    size_t at = t_.find(end, i_ + 2);
    if (at == std::string_view::npos) {
      why_ = "unterminated \"" + std::string(t_.substr(i_, 4)) + "\"";
      return false;
    }
    i_ = at + end.size();
    return true;
  }

  bool Name(std::string& out) {
    if (i_ >= t_.size() || !IsNameStart(t_[i_])) {
      why_ = "a name was expected";
      return false;
    }
    size_t start = i_;
    while (i_ < t_.size() && IsNameChar(t_[i_])) ++i_;
    out = std::string(t_.substr(start, i_ - start));
    return true;
  }

  // Text up to `stop`, with references resolved.
  bool Text(std::string& out, char stop) {
    // Running out of input also returns true, so callers must check the cursor afterwards. The
    // text is appended to `out`, which lets an element gather the pieces between its children.
    while (i_ < t_.size() && t_[i_] != stop) {
      char c = t_[i_];
      if (stop != '<' && c == '<') {
        why_ = "\"<\" inside an attribute";
        return false;
      }
      if (c != '&') {
        out += c;
        ++i_;
        continue;
      }
      size_t semi = t_.find(';', i_);
      // Allows up to 11 characters between "&" and ";", enough for "#x10FFFF". The limit also
      // stops a bare "&" from pairing with a semicolon far away.
      if (semi == std::string_view::npos || semi - i_ > 12) {
        why_ = "an unterminated reference";
        return false;
      }
      std::string_view ref = t_.substr(i_ + 1, semi - i_ - 1);
      if (ref == "lt") {
        out += '<';
      } else if (ref == "gt") {
        out += '>';
      } else if (ref == "amp") {
        out += '&';
      } else if (ref == "quot") {
        out += '"';
      } else if (ref == "apos") {
        out += '\'';
      } else if (ref.size() > 1 && ref[0] == '#') {
        bool hex = ref[1] == 'x';
        std::string_view digits = ref.substr(hex ? 2 : 1);
        uint32_t cp = 0;
        if (digits.empty()) {
          why_ = "an empty character reference";
          return false;
        }
        for (char d : digits) {
          uint32_t v;
          if (d >= '0' && d <= '9') {
            v = static_cast<uint32_t>(d - '0');
          } else if (hex && d >= 'a' && d <= 'f') {
            v = static_cast<uint32_t>(d - 'a' + 10);
          } else if (hex && d >= 'A' && d <= 'F') {
            v = static_cast<uint32_t>(d - 'A' + 10);
          } else {
            why_ = "a malformed character reference";
            return false;
          }
          // "&#x41;" goes 4, then 4 * 16 + 1 = 65, the same "A" as "&#65;". Leaving the loop above
          // 0x10FFFF keeps a long number from overflowing, and the range check below refuses it.
          cp = cp * (hex ? 16 : 10) + v;
          if (cp > 0x10FFFF) break;
        }
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
          why_ = "a character reference out of range";
          return false;
        }
        AppendUtf8(out, cp);
      } else {
        why_ = "an unknown entity \"" + std::string(ref) + "\"";
        return false;
      }
      i_ = semi + 1;
    }
    return true;
  }

  bool Element(XmlElement& e, int depth) {
    // The root has depth 0, so 256 levels are read and the 257th is refused. This bounds the
    // recursion on the call stack.
    if (depth >= XmlDocument::kMaxDepth) {
      why_ = "elements nested too deep";
      return false;
    }
    ++i_;  // '<'
    if (!Name(e.name)) return false;
    for (;;) {
      size_t before = i_;
      Spaces();
      if (i_ >= t_.size()) {
        why_ = "an unterminated start tag";
        return false;
      }
      if (t_[i_] == '/') {
        if (t_.substr(i_, 2) != "/>") {
          why_ = "\"/\" without \">\"";
          return false;
        }
        i_ += 2;
        return true;
      }
      if (t_[i_] == '>') {
        ++i_;
        break;
      }
      // An unmoved cursor means no white space came before the attribute, as in a="1"b="2". The
      // ends "/>" and ">" are tested earlier because they need none.
      if (i_ == before) {
        why_ = "white space was expected before an attribute";
        return false;
      }
      std::string key, value;
      if (!Name(key)) return false;
      Spaces();
      if (i_ >= t_.size() || t_[i_] != '=') {
        why_ = "\"=\" was expected";
        return false;
      }
      ++i_;
      Spaces();
      if (i_ >= t_.size() || (t_[i_] != '"' && t_[i_] != '\'')) {
        why_ = "a quoted value was expected";
        return false;
      }
      char quote = t_[i_++];
      if (!Text(value, quote)) return false;
      if (i_ >= t_.size()) {
        why_ = "an unterminated attribute value";
        return false;
      }
      ++i_;
      for (const auto& [k, v] : e.attributes) {
        if (k == key) {
          why_ = "the attribute \"" + key + "\" twice";
          return false;
        }
      }
      e.attributes.emplace_back(std::move(key), std::move(value));
    }
    // Content.
    for (;;) {
      // For <a>x<b/>y</a> the text of "a" becomes "xy"; where the child stood between the pieces
      // is not kept.
      if (!Text(e.text, '<')) return false;
      if (i_ >= t_.size()) {
        why_ = "the element \"" + e.name + "\" is not closed";
        return false;
      }
      if (t_.substr(i_, 2) == "</") {
        i_ += 2;
        std::string closing;
        if (!Name(closing)) return false;
        if (closing != e.name) {
          why_ = "\"" + closing + "\" closes \"" + e.name + "\"";
          return false;
        }
        Spaces();
        if (i_ >= t_.size() || t_[i_] != '>') {
          why_ = "\">\" was expected";
          return false;
        }
        ++i_;
        return true;
      }
      if (t_.substr(i_, 4) == "<!--") {
        if (!Skip("-->")) return false;
      } else if (t_.substr(i_, 9) == "<![CDATA[") {
        size_t end = t_.find("]]>", i_ + 9);
        if (end == std::string_view::npos) {
          why_ = "an unterminated CDATA section";
          return false;
        }
        // Appended directly and not through Text, so "&" and "<" in the section stay as they are.
        e.text.append(t_.substr(i_ + 9, end - i_ - 9));
        i_ = end + 3;
      } else if (t_.substr(i_, 2) == "<?") {
        if (!Skip("?>")) return false;
      } else {
        e.children.emplace_back();
        // The reference to the new child stays valid during the recursion, which adds to the
        // child's own list and not to this one.
        if (!Element(e.children.back(), depth + 1)) return false;
      }
    }
  }

  std::string_view t_;
  // Never passes t_.size(), which substr relies on: a start at the end gives an empty view, one
  // beyond it throws.
  size_t i_ = 0;
  std::string why_;
};

}  // namespace

// The pointer leads into the element's own list and lasts only as long as that list is unchanged.
// Null means absent, which differs from an empty value.
const std::string* XmlElement::Attribute(std::string_view attributeName) const {
  for (const auto& [k, v] : attributes) {
    if (k == attributeName) return &v;
  }
  return nullptr;
}

// Looks at direct children only and gives the first of that name; to reach repeated ones, walk
// `children`.
const XmlElement* XmlElement::Child(std::string_view childName) const {
  for (const auto& c : children) {
    if (c.name == childName) return &c;
  }
  return nullptr;
}

std::optional<XmlDocument> XmlDocument::Parse(std::string_view text, std::string& error) {
  // `error` is written only on failure and keeps its earlier content on success.
  return Parser(text).Document(error);
}

}  // namespace pelvora

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelvora {

// One reply of the publisher backend: a JSON object with "code" (a number or a text; success is
// the code whose text form is "0"), "msg" and "content". Only what the client uses is kept.
struct BackendReply {
  // False for an empty text or one that is not a JSON object.
  bool readable = false;
  // The text form of "code"; empty when the reply has none (or one that is neither a number nor
  // a text), which is a failure.
  std::string code;
  // "msg" when it is a text, else empty.
  std::string msg;
  // Whether "content" is present, and it as JSON text.
  bool hasContent = false;
  std::string contentJson;

  bool ok() const { return readable && code == "0"; }

  static BackendReply Parse(std::string_view text);

  // A text member of "content"; nothing when content is no object, the member is missing or is
  // not a text.
  std::optional<std::string> ContentText(std::string_view member) const;
  // "content" itself as a single value in text form: a text as it is, a number or a truth
  // value written out; nothing for null, an object or an array.
  std::optional<std::string> ContentValue() const;

  // Server values the client keeps (the registration id, the account id): 1 to 64 characters
  // of letters, digits, '-', '_' and '.'.
  static bool IsIdentifier(std::string_view text);
  // Names and addresses the client shows or sends on: at most 256 bytes, no control character.
  static bool IsPlainText(std::string_view text);
};

}  // namespace pelvora

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelvora {

// One element of an XML document: its name, attributes in order, child elements and the text
// directly inside it (entities and character references resolved, CDATA kept as it is).
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;
  std::string text;

  const std::string* Attribute(std::string_view attributeName) const;
  const XmlElement* Child(std::string_view childName) const;
};

// A small XML reader for packaged data: elements, attributes, text, CDATA, comments,
// processing instructions and a document type without internal subset. Namespaces are kept as
// part of the names.
struct XmlDocument {
  XmlElement root;

  static constexpr int kMaxDepth = 256;
  // Nothing, with the reason and its byte offset, for text that is not one well-formed element.
  static std::optional<XmlDocument> Parse(std::string_view text, std::string& error);
};

}  // namespace pelvora

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/util/InsertionOrderedMap.h"

namespace pelvora {

// A version list ("bundle_list"): the version of the whole set and, per file name, that file's
// version (a text or a number, compared as text). Other keys are kept in the text but play no
// part.
struct BundleList {
  std::optional<std::string> version;
  // File name to version text, in the list's order.
  InsertionOrderedMap<std::string, std::string> resource;
  // Entries whose version is neither a text nor a number: (file name, why).
  std::vector<std::pair<std::string, std::string>> refused;

  static constexpr size_t kMaxFiles = 10000;

  // Nothing, with the reason, for a text that is not one JSON object, whose "version" is
  // neither a text nor a number, whose "resource" is not an object, or that names more than
  // kMaxFiles files. The empty text is the empty list.
  static std::optional<BundleList> Parse(std::string_view text, std::string& error);
};

}  // namespace pelvora

/*
 * Turns the JSON text of a version list into a BundleList, checking the overall shape before
 * reading the entries. A fault in the list as a whole returns nothing and sets error, while a bad
 * single entry goes to refused and the rest is still read.
 */
#include "services/update/BundleList.h"

#include <nlohmann/json.hpp>

#include "services/util/JsonText.h"

namespace pelvora {

std::optional<BundleList> BundleList::Parse(std::string_view text, std::string& error) {
  BundleList list;
  if (text.empty()) return list;
  // Checked on the raw text, before the parser has to build the nested values.
  if (JsonText::TooDeep(text)) {
    error = "nested too deep";
    return std::nullopt;
  }
  // The last argument turns exceptions off, so bad input comes back as a discarded value.
  // ordered_json keeps the keys in text order, which resource passes on.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  if (auto v = j.find("version"); v != j.end()) {
    if (v->is_string()) {
      list.version = v->get<std::string>();
    } else if (v->is_number()) {
      list.version = JsonText::NumberText(*v);
    } else {
      error = "\"version\" is neither a text nor a number";
      return std::nullopt;
    }
  }
  auto r = j.find("resource");
  if (r == j.end()) return list;
  if (!r->is_object()) {
    error = "\"resource\" is not an object";
    return std::nullopt;
  }
  // 10000 entries pass, 10001 are refused.
  if (r->size() > kMaxFiles) {
    error = "more than " + std::to_string(kMaxFiles) + " files";
    return std::nullopt;
  }
  for (auto it = r->begin(); it != r->end(); ++it) {
    if (it->is_string()) {
      list.resource.Set(it.key(), it->get<std::string>());
    } else if (it->is_number()) {
      list.resource.Set(it.key(), JsonText::NumberText(*it));
    } else {
      list.refused.emplace_back(it.key(), "its version is neither a text nor a number");
    }
  }
  return list;
}

}  // namespace pelvora

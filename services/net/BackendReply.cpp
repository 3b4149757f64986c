/*
 * Turns the text of a backend reply into a BackendReply and reads single values back out of it.
 * Parse keeps the content as JSON text rather than as a tree, so the two readers parse it again on
 * each call, through Content. Malformed text is not an exception here: it leaves a reply at its
 * defaults, for which ok() is false.
 */
#include "services/net/BackendReply.h"

#include <nlohmann/json.hpp>

#include "services/util/JsonText.h"

namespace pelvora {
namespace {

using Json = nlohmann::json;

std::optional<Json> Content(const BackendReply& r) {
  if (!r.hasContent) return std::nullopt;
  Json j = Json::parse(r.contentJson, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace

BackendReply BackendReply::Parse(std::string_view text) {
  BackendReply r;
  if (text.empty() || JsonText::TooDeep(text, 64)) return r;
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return r;
  r.readable = true;
  if (auto it = j.find("code"); it != j.end()) {
    if (it->is_string()) {
      r.code = it->get<std::string>();
    } else if (it->is_number()) {
      r.code = JsonText::NumberText(*it);
    }
  }
  if (auto it = j.find("msg"); it != j.end() && it->is_string()) r.msg = it->get<std::string>();
  // A content of null still counts as present: hasContent becomes true and contentJson "null", for
  // which both readers return nothing.
  if (auto it = j.find("content"); it != j.end()) {
    r.hasContent = true;
    r.contentJson = it->dump();
  }
  return r;
}

std::optional<std::string> BackendReply::ContentText(std::string_view member) const {
  auto j = Content(*this);
  if (!j || !j->is_object()) return std::nullopt;
  auto it = j->find(member);
  if (it == j->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> BackendReply::ContentValue() const {
  auto j = Content(*this);
  if (!j) return std::nullopt;
  if (j->is_string()) return j->get<std::string>();
  if (j->is_number()) return JsonText::NumberText(*j);
  if (j->is_boolean()) return j->get<bool>() ? "true" : "false";
  return std::nullopt;
}

bool BackendReply::IsIdentifier(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.';
    if (!ok) return false;
  }
  return true;
}

bool BackendReply::IsPlainText(std::string_view text) {
  if (text.size() > 256) return false;
  for (char c : text) {
    // Plain char may be signed; without the cast a UTF-8 byte such as 0xE4 could be negative and
    // be refused as below 0x20.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace pelvora

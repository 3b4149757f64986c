/*
 * Turns a parameter file into JSON reply text and keeps that text until the file's time or size
 * changes. Each Reply takes the mutex and runs Refresh, so the cached text and its stamps change
 * together and callers get their own copy. Bad content in the file becomes a reply with code 1
 * rather than an exception.
 */
#include "ParamSource.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace pelvora {
namespace {

using Json = nlohmann::ordered_json;

std::string MakeReply(int code, const std::string& message, const Json& list) {
  Json r;
  r["code"] = code;
  r["dataCount"] = list.size();
  r["message"] = message;
  r["dataList"] = list;
  return r.dump();
}

// A value as text: texts as they are, other scalars written out.
bool AsText(const Json& v, std::string& out) {
  if (v.is_string()) {
    out = v.get<std::string>();
  } else if (v.is_number() || v.is_boolean()) {
    // The number 3 becomes "3" and true becomes "true"; null, objects and arrays fall through to
    // false.
    out = v.dump();
  } else {
    return false;
  }
  return true;
}

std::string FromFile(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return MakeReply(1, "params.json is not JSON", Json::array());
  Json list = Json::array();
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string value;
      if (!AsText(*it, value)) return MakeReply(1, "params.json: the value of " + it.key() + " is not a text", Json::array());
      list.push_back({{"name", it.key()}, {"value", value}, {"remark", ""}});
    }
  } else if (j.is_array()) {
    for (const auto& u : j) {
      std::string name, value, remark;
      // contains comes before each [] because indexing a const object with an absent key is
      // undefined. One bad entry refuses the whole list.
      if (!u.is_object() || !u.contains("name") || !AsText(u["name"], name) || !u.contains("value") ||
          !AsText(u["value"], value) || (u.contains("remark") && !AsText(u["remark"], remark))) {
        return MakeReply(1, "params.json: every entry needs a text name and value", Json::array());
      }
      list.push_back({{"name", name}, {"value", value}, {"remark", remark}});
    }
  } else {
    return MakeReply(1, "params.json must hold an object or a list", Json::array());
  }
  return MakeReply(0, "", list);
}

}  // namespace

void ParamSource::Refresh() {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) {
    // Forgetting the stamps makes a file that comes back with the same time and size be read
    // again.
    known_ = false;
    reply_ = MakeReply(0, "", Json::array());
    return;
  }
  auto stamp = std::filesystem::last_write_time(path_, ec);
  uintmax_t size = ec ? 0 : std::filesystem::file_size(path_, ec);
  if (known_ && !ec && stamp == stamp_ && size == size_) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    reply_ = MakeReply(1, "params.json cannot be read", Json::array());
    known_ = false;
    return;
  }
  reply_ = FromFile(text.str());
  // When the time or size could not be had, the reply is still served but the next call reads the
  // file again. A reply about bad JSON is cached like any other and stays until the file changes.
  known_ = !ec;
  stamp_ = stamp;
  size_ = size;
}

std::string ParamSource::Reply() {
  std::lock_guard lock(mutex_);
  Refresh();
  return reply_;
}

}  // namespace pelvora

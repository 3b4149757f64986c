/*
 * Turns the reply text into members and back, for the server's reply and the stored copy alike.
 * Parse reads the top-level fields, then the list entry by entry, and gives up at the first value
 * of a wrong type, so no partly read result gets out.
 */
#include "services/net/TaviParamsData.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace pelvora {
namespace {

using Json = nlohmann::json;

// A missing key is a success that leaves out and present as they were. 1.0 and null are refused,
// as neither is a JSON integer.
bool ReadInt(const Json& j, const char* key, int32_t& out, bool* present, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_number_integer() || it->get<long long>() < std::numeric_limits<int32_t>::min() ||
      it->get<long long>() > std::numeric_limits<int32_t>::max()) {
    error = std::string("\"") + key + "\" must be a 32-bit integer";
    return false;
  }
  out = static_cast<int32_t>(it->get<long long>());
  if (present) *present = true;
  return true;
}

// The prefix places the error, as in: dataList[2]: "value" must be a text.
bool ReadText(const Json& j, const char* key, std::string& out, const std::string& where, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_string()) {
    error = where + "\"" + key + "\" must be a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::optional<TaviParamsData> TaviParamsData::Parse(std::string_view text, std::string& error) {
  // The last argument turns exceptions off; broken text gives a discarded value instead.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (j.is_null()) {
    error = "null";
    return std::nullopt;
  }
  if (!j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  TaviParamsData d;
  if (!ReadInt(j, "code", d.code, &d.hasCode, error) || !ReadInt(j, "dataCount", d.dataCount, nullptr, error) ||
      !ReadText(j, "message", d.message, "", error)) {
    return std::nullopt;
  }
  // A null list counts as missing, whereas an empty array sets hasList.
  if (auto list = j.find("dataList"); list != j.end() && !list->is_null()) {
    if (!list->is_array()) {
      error = "\"dataList\" must be an array";
      return std::nullopt;
    }
    d.hasList = true;
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& e = (*list)[i];
      std::string where = "dataList[" + std::to_string(i) + "]: ";
      if (!e.is_object()) {
        error = where + "must be an object";
        return std::nullopt;
      }
      TaviParamUnit unit;
      if (!ReadText(e, "name", unit.name, where, error) || !ReadText(e, "value", unit.value, where, error) ||
          !ReadText(e, "remark", unit.remark, where, error)) {
        return std::nullopt;
      }
      d.dataList.push_back(std::move(unit));
    }
  }
  return d;
}

std::string TaviParamsData::ToJson() const {
  // The ordered type keeps the order of insertion; the plain one would sort the keys.
  nlohmann::ordered_json j;
  j["code"] = code;
  j["dataCount"] = dataCount;
  j["message"] = message;
  // Created even without entries, so an empty list is saved as [] and Parse finds a list again.
  j["dataList"] = nlohmann::ordered_json::array();
  for (const auto& u : dataList) {
    nlohmann::ordered_json e;
    e["name"] = u.name;
    e["value"] = u.value;
    e["remark"] = u.remark;
    j["dataList"].push_back(std::move(e));
  }
  // Invalid UTF-8 is replaced, where the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace pelvora

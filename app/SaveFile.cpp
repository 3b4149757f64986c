#include "app/SaveFile.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/KeyValueStore.h"

namespace pelvora {
namespace {

constexpr const char* kFormat = "pelvora-save";
constexpr int kVersion = 1;

}  // namespace

std::string SaveFile::Export(const KeyValueStore& store) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  for (const auto& [key, value] : store.Entries()) {
    if (auto* i = std::get_if<int32_t>(&value)) {
      entries[key] = {{"int", *i}};
    } else if (auto* f = std::get_if<float>(&value)) {
      // JSON has no infinities or NaN; keep them readable as text markers.
      if (std::isfinite(*f)) entries[key] = {{"float", *f}};
      else entries[key] = {{"float", std::isnan(*f) ? "nan" : (*f > 0 ? "inf" : "-inf")}};
    } else {
      entries[key] = {{"string", std::get<std::string>(value)}};
    }
  }
  nlohmann::ordered_json doc = {{"format", kFormat}, {"version", kVersion}, {"entries", entries}};
  return doc.dump(2) + "\n";
}

bool SaveFile::Import(KeyValueStore& store, const std::string& text, std::string& error) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "the file is not JSON";
    return false;
  }
  if (!doc.is_object() || doc.value("format", "") != kFormat) {
    error = "the file is not a Pelvora save (\"format\" must be \"pelvora-save\")";
    return false;
  }
  if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != kVersion) {
    error = "unsupported save version (expected 1)";
    return false;
  }
  if (!doc.contains("entries") || !doc["entries"].is_object()) {
    error = "\"entries\" must be an object";
    return false;
  }
  std::map<std::string, StoredValue, std::less<>> entries;
  for (auto& [key, v] : doc["entries"].items()) {
    if (!v.is_object() || v.size() != 1) {
      error = "entry \"" + key + "\" must hold exactly one of int, float, string";
      return false;
    }
    if (v.contains("int")) {
      const auto& n = v["int"];
      if (!n.is_number_integer() || n.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
          n.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        error = "entry \"" + key + "\": int must be a 32-bit whole number";
        return false;
      }
      entries[key] = static_cast<int32_t>(n.get<int64_t>());
    } else if (v.contains("float")) {
      const auto& n = v["float"];
      if (n.is_number()) {
        entries[key] = n.get<float>();
      } else if (n.is_string() && (n == "nan" || n == "inf" || n == "-inf")) {
        float f = n == "nan" ? std::numeric_limits<float>::quiet_NaN()
                             : (n == "inf" ? std::numeric_limits<float>::infinity()
                                           : -std::numeric_limits<float>::infinity());
        entries[key] = f;
      } else {
        error = "entry \"" + key + "\": float must be a number";
        return false;
      }
    } else if (v.contains("string") && v["string"].is_string()) {
      entries[key] = v["string"].get<std::string>();
    } else {
      error = "entry \"" + key + "\" must hold exactly one of int, float, string";
      return false;
    }
  }
  if (!store.ReplaceAll(entries)) {
    error = "the save file could not be written";
    return false;
  }
  return true;
}

}  // namespace pelvora

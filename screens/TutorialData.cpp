/*
 * Turns the placement JSON into checked TutorialVectorPos entries. Load hands the resource name to
 * DesignerData, while Parse does the checking and stops at the first fault, returning nothing and
 * a message that leads from file to field, such as "tutorial[3].desPos: missing". ReadVector
 * supplies the reason at the end of that path when a vector is malformed. Entries keep their order
 * in the file, because the steps pick them by index.
 */
#include "screens/TutorialData.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "core/DesignerData.h"

namespace pelvora {
namespace {

// Must name the same fields as the `vectors` table in Parse: a name only there would be rejected
// as unknown, a name only here would be accepted and never read.
const std::set<std::string> kVectorFields = {"ClickPos", "desPos", "IphoneXDesPos", "IpadDesPos", "imagePos",
                                             "ClickRotate"};

// A vector of two or three finite numbers (z defaults to 0).
bool ReadVector(const nlohmann::json& v, Vec3& out, std::string& why) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3) {
    why = "expected an array of 2 or 3 numbers";
    return false;
  }
  float parts[3] = {0, 0, 0};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) {
      why = "expected an array of 2 or 3 numbers";
      return false;
    }
    parts[i] = v[i].get<float>();
    // Tested after the narrowing to float, since a number like 1e39 fits JSON's double but not a
    // float.
    if (!std::isfinite(parts[i])) {
      why = "not finite numbers";
      return false;
    }
  }
  out = {parts[0], parts[1], parts[2]};
  return true;
}

}  // namespace

std::optional<TutorialData> TutorialData::Load(std::string& error, std::string_view resource) {
  return DesignerData::Load<TutorialData>(resource, error);
}

std::optional<TutorialData> TutorialData::Parse(std::string_view json, std::string_view fileName, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = std::string(fileName) + ": " + what;
    return std::nullopt;
  };
  // The false turns exceptions off, so broken text comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("expected an object");
  for (const auto& [key, value] : doc.items()) {
    if (key != "tutorial") return fail(key + ": unknown field");
  }
  if (!doc.contains("tutorial") || !doc["tutorial"].is_array()) return fail("tutorial: missing list of placements");
  const auto& list = doc["tutorial"];
  // The steps read entries by number: a shorter list would have them read past its end.
  if (list.size() < kEntriesUsed) {
    return fail("tutorial: " + std::to_string(list.size()) + " placements, the steps use " +
                std::to_string(kEntriesUsed));
  }
  TutorialData data;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    const std::string where = "tutorial[" + std::to_string(i) + "]";
    if (!e.is_object()) return fail(where + ": expected an object");
    // Catches a misspelled ClickEnd, which is optional and would otherwise just seem absent.
    for (const auto& [key, value] : e.items()) {
      if (!kVectorFields.count(key) && key != "description" && key != "ClickEnd") {
        return fail(where + "." + key + ": unknown field");
      }
    }
    TutorialVectorPos p;
    std::pair<const char*, Vec3*> vectors[] = {{"ClickPos", &p.ClickPos},       {"desPos", &p.desPos},
                                               {"IphoneXDesPos", &p.IphoneXDesPos}, {"IpadDesPos", &p.IpadDesPos},
                                               {"imagePos", &p.imagePos},       {"ClickRotate", &p.ClickRotate}};
    for (auto& [field, target] : vectors) {
      // `e` is const, and operator[] on a const object needs the key to exist, so this test must
      // come first.
      if (!e.contains(field)) return fail(where + "." + field + ": missing");
      std::string why;
      if (!ReadVector(e[field], *target, why)) return fail(where + "." + field + ": " + why);
    }
    if (!e.contains("description") || !e["description"].is_string() || e["description"].get<std::string>().empty()) {
      return fail(where + ".description: expected a text-table key");
    }
    p.description = e["description"].get<std::string>();
    // Unlike description, ClickEnd may be absent or empty.
    if (e.contains("ClickEnd")) {
      if (!e["ClickEnd"].is_string()) return fail(where + ".ClickEnd: expected a text-table key or \"\"");
      p.ClickEnd = e["ClickEnd"].get<std::string>();
    }
    data.tutorial.push_back(std::move(p));
  }
  return data;
}

}  // namespace pelvora

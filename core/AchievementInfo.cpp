/*
 * Turns designer JSON into a fully checked list of tiered goals. Load hands the resource to
 * DesignerData, which reads the text and calls back into Parse with the file name for messages.
 * Parse stops at the first fault and returns nothing, so a caller gets the whole list or none of
 * it.
 */
#include "core/AchievementInfo.h"

#include "core/DesignerData.h"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/Resources.h"

namespace pelvora {

std::optional<AchievementInfo> AchievementInfo::Load(std::string& error, std::string_view resource) {
  return DesignerData::Load<AchievementInfo>(resource, error);
}

std::optional<AchievementInfo> AchievementInfo::Parse(std::string_view json, std::string_view fileName,
                                                      std::string& error) {
  auto fail = [&](const std::string& what) {
    error = std::string(fileName) + ": " + what;
    return std::nullopt;
  };
  // ItemList has already put the file name into `error`, so its failure is passed on without going
  // through `fail`.
  auto items = DesignerData::ItemList(json, fileName, error);
  if (!items) return std::nullopt;

  AchievementInfo info;
  std::set<std::string> names;
  const auto& list = *items;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    std::string where = "entry " + std::to_string(i);
    if (!e.is_object()) return fail(where + ": not an object");
    Achievement a;
    std::pair<const char*, std::string*> texts[] = {{"Name", &a.Name}, {"Icon", &a.Icon}, {"Description", &a.Description}};
    for (auto& [field, target] : texts) {
      // The order of these tests matters: reading a missing key of a const JSON object is
      // undefined, and get<std::string>() throws on another type.
      if (!e.contains(field) || !e[field].is_string() || e[field].get<std::string>().empty()) {
        return fail(where + ": \"" + field + "\" must be a non-empty text");
      }
      *target = e[field].get<std::string>();
    }
    where += " (" + a.Name + ")";
    // The name forms the stored key of the claimed thresholds, so two entries would share it.
    if (!names.insert(a.Name).second) return fail(where + ": the name is used twice");

    std::pair<const char*, std::vector<float>*> ladders[] = {{"Num", &a.Num}, {"reward", &a.reward}};
    for (auto& [field, target] : ladders) {
      if (!e.contains(field) || !e[field].is_array() || e[field].empty()) {
        return fail(where + ": \"" + field + "\" must be a non-empty list of numbers");
      }
      for (const auto& v : e[field]) {
        if (!v.is_number() || v.get<double>() < 0) return fail(where + ": \"" + field + "\" holds a value that is not a number of 0 or more");
        // The rising check below compares these floats, not the file's doubles: 16777216 and
        // 16777217 both become 16777216 and are refused as not rising.
        target->push_back(v.get<float>());
      }
    }
    // Equal lengths let one tier index serve both lists.
    if (a.Num.size() != a.reward.size()) {
      return fail(where + ": \"Num\" has " + std::to_string(a.Num.size()) + " thresholds but \"reward\" has " +
                  std::to_string(a.reward.size()));
    }
    for (size_t k = 0; k < a.Num.size(); ++k) {
      // A threshold of 0 would divide by zero in the progress ratio; later ones must rise.
      if (a.Num[k] <= 0 || (k > 0 && a.Num[k] <= a.Num[k - 1])) {
        return fail(where + ": threshold " + std::to_string(k) + " must be above 0 and above the one before");
      }
    }
    info.item.push_back(std::move(a));
  }
  return info;
}

}  // namespace pelvora

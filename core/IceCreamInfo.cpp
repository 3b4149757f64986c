/*
 * Builds the table of ice-cream kinds from the designer's JSON and looks kinds up in it. Load
 * leaves the work to DesignerData, while Parse checks the text and accepts the list whole or not
 * at all.
 */
#include "core/IceCreamInfo.h"

#include "core/DesignerData.h"

#include <nlohmann/json.hpp>

#include "platform/Resources.h"

namespace pelvora {

// The pointer refers into `item`, so it holds only until that vector changes or this object goes
// away.
const IceCream* IceCreamInfo::GetItemByKind(IceCreamType kind) const {
  for (const auto& entry : item) {
    if (entry.type == kind) return &entry;
  }
  return nullptr;
}

std::optional<IceCreamInfo> IceCreamInfo::Load(std::string& error, std::string_view resource) {
  return DesignerData::Load<IceCreamInfo>(resource, error);
}

std::optional<IceCreamInfo> IceCreamInfo::Parse(std::string_view json, std::string_view fileName, std::string& error) {
  // Gives every rejection the same form, file name first, and returns the empty result in one
  // step.
  auto fail = [&](const std::string& what) {
    error = std::string(fileName) + ": " + what;
    return std::nullopt;
  };
  auto items = DesignerData::ItemList(json, fileName, error);
  if (!items) return std::nullopt;
  const auto& list = *items;
  // Together with the type check in the loop this guarantees one entry for each kind: six entries
  // whose numbers must run 0 to 5 leave no room for a gap or a duplicate.
  if (list.size() != static_cast<size_t>(kIceCreamKindCount)) {
    return fail("\"item\" has " + std::to_string(list.size()) + " entries, " + std::to_string(kIceCreamKindCount) +
                " kinds are needed");
  }

  IceCreamInfo info;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    std::string where = "entry " + std::to_string(i);
    if (!e.is_object()) return fail(where + ": not an object");
    // Users index the list by kind number, so entry i must be kind i.
    if (!e.contains("type") || !e["type"].is_number_integer() || e["type"].get<int>() != static_cast<int>(i)) {
      return fail(where + ": \"type\" must be " + std::to_string(i));
    }
    IceCream kind;
    kind.type = static_cast<IceCreamType>(i);
    std::pair<const char*, std::string*> fields[] = {{"name", &kind.name},
                                                     {"Icon", &kind.Icon},
                                                     {"CommodityIcon", &kind.CommodityIcon},
                                                     {"CounterIcon", &kind.CounterIcon},
                                                     {"UISelectIcon", &kind.UISelectIcon}};
    for (auto& [field, target] : fields) {
      // The presence test comes first because `e` is const, and operator[] on a const JSON object
      // must not be used with a missing key.
      if (!e.contains(field) || !e[field].is_string() || e[field].get<std::string>().empty()) {
        return fail(where + ": \"" + field + "\" must be a non-empty text");
      }
      *target = e[field].get<std::string>();
    }
    info.item.push_back(std::move(kind));
  }
  return info;
}

}  // namespace pelvora

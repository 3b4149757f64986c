#pragma once

#include <optional>
#include <utility>
#include <string_view>

#include "platform/Ref.h"

namespace pelvora {

class Text;

// What a value row of a level upgrade panel shows.
enum class UpgradeItemKind { Capacity = 0, MoveTime = 1, MoneyTime = 2, TrucksNumber = 3, RefreshTime = 4, MoveSpeed = 5 };

// One value row: the value now and the value after the purchase.
struct UpgradeItem {
  UpgradeItemKind kind = UpgradeItemKind::Capacity;
  Ref<Text> Num;
  Ref<Text> NextLevelInfo;

  // The kind a layout names a row by ("Capacity", "MoveTime", ...); nothing for another name.
  static std::optional<UpgradeItemKind> KindNamed(std::string_view name) {
    constexpr std::pair<std::string_view, UpgradeItemKind> kNames[] = {
        {"Capacity", UpgradeItemKind::Capacity},         {"MoveTime", UpgradeItemKind::MoveTime},
        {"MoneyTime", UpgradeItemKind::MoneyTime},       {"TrucksNumber", UpgradeItemKind::TrucksNumber},
        {"RefreshTime", UpgradeItemKind::RefreshTime},   {"MoveSpeed", UpgradeItemKind::MoveSpeed}};
    for (const auto& [n, k] : kNames) {
      if (n == name) return k;
    }
    return std::nullopt;
  }
};

}  // namespace pelvora

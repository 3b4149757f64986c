#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Conversions between a services enumeration, its integer and its name.
class EnumText {
 public:
  template <class E>
  static constexpr int Count() {
    return static_cast<int>(EnumNames<E>::kNames.size());
  }
  // The enumerator's name; the empty text for a value outside the enumeration.
  template <class E>
  static std::string Name(E value) {
    int i = static_cast<int>(value);
    if (i < 0 || i >= Count<E>()) return {};
    return std::string(EnumNames<E>::kNames[static_cast<size_t>(i)]);
  }
  template <class E>
  static std::optional<E> FromInt(long long value) {
    if (value < 0 || value >= Count<E>()) return std::nullopt;
    return static_cast<E>(value);
  }
  template <class E>
  static std::optional<E> FromName(std::string_view name) {
    for (int i = 0; i < Count<E>(); ++i) {
      if (EnumNames<E>::kNames[static_cast<size_t>(i)] == name) return static_cast<E>(i);
    }
    return std::nullopt;
  }
  // Every enumerator in ascending value order.
  template <class E, class F>
  static void ForEach(F&& f) {
    for (int i = 0; i < Count<E>(); ++i) f(static_cast<E>(i));
  }
};

}  // namespace pelvora

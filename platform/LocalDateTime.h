#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelvora {

// A local date and time as seconds since 1970-01-01 00:00:00 on the local wall calendar.
// Stored moments use one invariant text form, "yyyy-MM-dd HH:mm:ss", whole seconds.
struct LocalDateTime {
  double seconds = 0;

  static LocalDateTime FromParts(int year, int month, int day, int hour, int minute, int second);
  // Writes the invariant text form; fractions of a second are dropped.
  std::string ToText() const;
  // Parses exactly the form ToText writes; nothing for any other text.
  static std::optional<LocalDateTime> Parse(std::string_view text);

  LocalDateTime AddSeconds(double s) const { return {seconds + s}; }
  // Fractional seconds from `earlier` to this moment.
  double SecondsSince(LocalDateTime earlier) const { return seconds - earlier.seconds; }
  auto operator<=>(const LocalDateTime&) const = default;
};

}  // namespace pelvora

#pragma once

#include <string_view>

namespace pelvora {

// The name of an event on the bus. Built only at compile time, and only explicitly, so the bus
// takes the constants of core/Events.h and a misspelt name does not build.
class EventName {
 public:
  consteval explicit EventName(const char* text) : text_(text) {}
  constexpr std::string_view text() const { return text_; }
  friend constexpr bool operator==(EventName a, EventName b) { return a.text_ == b.text_; }

 private:
  std::string_view text_;
};

}  // namespace pelvora

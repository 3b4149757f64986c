#pragma once

#include <string>
#include <string_view>

namespace pelvora {

// Keeps keys and secrets out of log lines: every registered secret occurring in a text is
// replaced by a mask. The settings register their keys when they are applied; log lines of
// the services layer that may carry an address or a reply pass through Apply.
class SecretMask {
 public:
  static constexpr std::string_view kMask = "****";
  // Secrets shorter than 6 characters are not registered: masking them would garble text.
  static void Register(std::string_view secret);
  static void Clear();
  static std::string Apply(std::string_view text);
};

}  // namespace pelvora

#pragma once

#include <cstddef>
#include <string>

#include "core/StoredValueRules.h"

namespace pelvora {

class KeyValueStore;

// The whole store as JSON, for backups and support:
// {"format":"pelvora-save","version":1,
//  "entries":{"key":{"int":5}|{"float":1.5}|{"string":"x"}|{"string_b64":"..."}},
//  "entries_b64":{"<Base64 of the key>":{...}}}
// Text that is not valid UTF-8 cannot be a JSON string: such a value is written as
// "string_b64" (its bytes in Base64), and an entry whose key is not valid UTF-8 goes to
// "entries_b64" under its key's bytes in Base64. The second object appears only when needed.
class SaveFile {
 public:
  // Beyond this a file is not a save of this game.
  static constexpr size_t kMaxFileBytes = 32 * 1024 * 1024;

  static std::string Export(const KeyValueStore& store);
  // Replaces the store's content with the file's. A file that is malformed, or holds a value
  // the rules refuse, changes nothing, and `error` says why (naming the key).
  static bool Import(KeyValueStore& store, const std::string& json, std::string& error,
                     const StoredValueRules& rules = StoredValueRules::Game());
};

}  // namespace pelvora

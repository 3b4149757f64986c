#pragma once

#include <string>

namespace pelvora {

class KeyValueStore;

// The whole store as JSON, for backups and support:
// {"format":"pelvora-save","version":1,"entries":{"key":{"int":5}|{"float":1.5}|{"string":"x"}}}
class SaveFile {
 public:
  static std::string Export(const KeyValueStore& store);
  // Replaces the store's content with the file's; on any fault nothing changes and `error` says why.
  static bool Import(KeyValueStore& store, const std::string& json, std::string& error);
};

}  // namespace pelvora

#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Resources.h"

namespace pelvora {

// Where the balance loader takes the text of its tables. The services' resource updater serves
// them when it runs (core cannot see it, so it installs its reader here); otherwise the shipped
// resource is read directly. A path is "data/TreasuryData.csv": the resource of that name up to
// its first ".".
class TableSource {
 public:
  // Nothing for a table that does not exist.
  using Reader = std::function<std::optional<std::string>(const std::string& path)>;

  // Null removes the reader.
  static void SetReader(Reader reader) {
    std::lock_guard lock(mutex_);
    reader_ = std::move(reader);
  }
  static std::optional<std::string> Load(const std::string& path) {
    Reader reader;
    {
      std::lock_guard lock(mutex_);
      reader = reader_;
    }
    return reader ? reader(path) : Shipped(path);
  }
  // The shipped resource a path names.
  static std::optional<std::string> Shipped(const std::string& path) {
    return Resources::LoadText(path.substr(0, path.find('.')));
  }

 private:
  static inline std::mutex mutex_;
  static inline Reader reader_;
};

}  // namespace pelvora

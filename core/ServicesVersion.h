#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace pelvora {

// The services facade's version label, for the balance loader's start-up line. Core cannot see
// the services layer, so the facade installs a reader here when it starts.
class ServicesVersion {
 public:
  using Reader = std::function<std::string()>;

  // Null removes the reader.
  static void SetReader(Reader reader) {
    std::lock_guard lock(mutex_);
    reader_ = std::move(reader);
  }
  // The facade's label; `fallback` when no facade has installed its reader.
  static std::string Label(const std::string& fallback = {}) {
    Reader reader;
    {
      std::lock_guard lock(mutex_);
      reader = reader_;
    }
    return reader ? reader() : fallback;
  }

 private:
  static inline std::mutex mutex_;
  static inline Reader reader_;
};

}  // namespace pelvora

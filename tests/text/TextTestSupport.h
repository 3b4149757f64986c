#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/Resources.h"

namespace pelvora::test {

// A resources folder of its own for one test, optionally seeded with shipped folders; the
// previous root comes back when it goes.
class TempResources {
 public:
  TempResources() : previous_(Resources::Root()) {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("pelvora-text-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(root_);
    Resources::SetRoot(root_.string());
  }
  ~TempResources() {
    Resources::SetRoot(previous_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempResources(const TempResources&) = delete;
  TempResources& operator=(const TempResources&) = delete;

  // Copies a folder of the shipped resources ("data", "Localization").
  void CopyShipped(const std::string& folder) {
    std::filesystem::copy(std::filesystem::path(previous_) / folder, root_ / folder,
                          std::filesystem::copy_options::recursive);
  }
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  void Remove(const std::string& relative) { std::filesystem::remove(root_ / relative); }
  std::string Read(const std::string& relative) const { return *Resources::ReadFile((root_ / relative).string()); }
  const std::string& shippedRoot() const { return previous_; }

 private:
  std::string previous_;
  std::filesystem::path root_;
};

// Sets (or clears, with nothing) an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace pelvora::test

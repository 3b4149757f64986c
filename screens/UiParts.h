#pragma once

#include <string>
#include <string_view>

#include "platform/GameObject.h"

namespace pelvora {

// Finds the named elements a screen's code works with inside a tree built from its layout file.
// The first one missing (or lacking the component asked for) is kept as the fault, naming the
// file and the path, so a layout that lost a part says which.
class UiParts {
 public:
  UiParts(GameObject* root, std::string fileName) : root_(root), fileName_(std::move(fileName)) {}

  GameObject* Object(std::string_view path) {
    GameObject* o = path.empty() ? root_ : (root_ ? root_->Find(path) : nullptr);
    if (!o) Fail(path, "missing");
    return o;
  }
  template <class T>
  T* Get(std::string_view path, const char* what) {
    GameObject* o = Object(path);
    T* t = o ? o->GetComponent<T>() : nullptr;
    if (o && !t) Fail(path, std::string("needs ") + what);
    return t;
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void Fail(std::string_view path, const std::string& problem) {
    if (!error_.empty()) return;
    error_ = fileName_ + ": element \"" + std::string(path) + "\" of \"" + (root_ ? root_->name() : "?") + "\": " + problem;
  }
  GameObject* root_;
  std::string fileName_;
  std::string error_;
};

}  // namespace pelvora

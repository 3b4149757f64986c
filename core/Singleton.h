#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/Engine.h"
#include "platform/Ref.h"

namespace pelvora {

// Single-instance base for long-lived managers: found in the loaded scenes or made on first
// use, and kept across scene changes.
template <class T>
class Singleton : public Component {
 public:
  // The single T; the first caller may receive it before its Start has run.
  static T* Instance() {
    if (T* t = _Instance.Get()) return t;
    std::lock_guard lock(_lock);
    T* t = _Instance.Get();
    if (!t) {
      Engine* engine = Engine::Current();
      if (!engine) return nullptr;
      t = engine->FindObjectOfType<T>();
      if (!t) {
        GameObject* obj = engine->CreateObject(ClassName());
        t = obj->AddComponent<T>();
      }
      _Instance = Ref<T>(t);
    }
    t->engine().DontDestroyOnLoad(&t->gameObject());
    return t;
  }
  // Whether an instance exists now, without making one.
  static bool Exists() { return static_cast<bool>(_Instance) || (Engine::Current() && Engine::Current()->FindObjectOfType<T>()); }

  // The class name without its namespace.
  static std::string ClassName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                      std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    size_t pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
  }

 private:
  static inline Ref<T> _Instance;
  static inline std::mutex _lock;
};

}  // namespace pelvora

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {

// Creates adapters by class name. The facade turns a service type into a name (type name +
// "SDKManager") and asks for an instance; the registry in SDKFactory.cpp lists the classes that
// exist, one line each, so a new network is an enumerator, an adapter class and that line.
class SDKFactory {
 public:
  // How a registered class is made: attached to a scene object, or as a plain object.
  struct Maker {
    std::function<Component*(GameObject&)> attach;
    std::function<std::shared_ptr<Component>()> make;

    template <class C>
    static Maker Of() {
      return {[](GameObject& o) -> Component* { return o.AddComponent<C>(); },
              [] { return std::shared_ptr<Component>(std::make_shared<C>()); }};
    }
  };

  static std::string GetSDKClassName(std::string_view sdkType);

  // Creates the class named `className` as a component on a new scene object of that name,
  // kept across scene changes when asked; nothing (and no message) for an unknown name, and
  // nothing with an error line when the class does not implement T.
  template <class T>
  static T* CreateSceneInstance(const std::string& className, bool dontDestroy) {
    const Maker* maker = Find(className);
    Engine* engine = Engine::Current();
    if (!maker || !engine) return nullptr;
    GameObject* object = engine->CreateObject(className);
    Component* component = maker->attach(*object);
    if (dontDestroy) engine->DontDestroyOnLoad(object);
    Log::Info("SDKFactory: created the instance " + className);
    T* typed = dynamic_cast<T*>(component);
    if (!typed) Log::Error("SDKFactory: creating the instance " + className + " failed; verify the class name");
    return typed;
  }

  // A plain object of the named class, outside any scene; nothing for an unknown name or a
  // class that does not implement T (an error line: that is a programming error).
  template <class T>
  static std::shared_ptr<T> CreateInstance(const std::string& className) {
    const Maker* maker = Find(className);
    if (!maker) return nullptr;
    std::shared_ptr<Component> made = maker->make();
    T* typed = dynamic_cast<T*>(made.get());
    if (!typed) {
      Log::Error("SDKFactory: the class " + className + " does not implement the interface asked for");
      return nullptr;
    }
    return std::shared_ptr<T>(made, typed);
  }

  // Adds or replaces a class under a name.
  static void Register(const std::string& className, Maker maker);
  static bool IsRegistered(const std::string& className) { return Find(className) != nullptr; }

 private:
  static const Maker* Find(const std::string& className);
};

}  // namespace pelvora

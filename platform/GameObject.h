/*
 * Defines the node of the scene tree, which owns its child objects and its components, and the
 * typed searches over them. AddComponent builds a component and hands it to Attach, which
 * registers it with the engine and wakes it if the object is active. The searches use
 * dynamic_cast, so they also accept a base class or interface, and they skip components marked
 * destroyed. Parent, scene and engine links do not own what they point to.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"

namespace pelvora {

class Engine;
class Scene;

// A scene object: a name, tag, layer, active flag, a transform, children and components.
class GameObject {
 public:
  GameObject(Engine& engine, Scene* scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  // Physics layer 0..31.
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  // An index past the end gives null. The children counted here may include some already marked
  // destroyed.
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Moves this object under `parent` (nothing: to the scene root). The world position is kept
  // when asked, otherwise the local values are kept.
  void SetParent(GameObject* parent, bool keepWorldPosition = false);
  // A descendant by a name path such as "Panel/Button".
  GameObject* Find(std::string_view path) const;
  bool IsChildOf(const GameObject* ancestor) const;

  Scene* scene() const { return scene_; }
  Engine& engine() const { return engine_; }
  // Can be true while the object still sits in its parent's list, which is why Find tests it.
  bool IsDestroyed() const { return life_->destroyed; }
  const std::shared_ptr<LifeToken>& Life() const { return life_; }

  // The object keeps ownership of the returned component. On an active object the component is
  // woken before this returns, so whatever the caller sets through the result comes after its
  // wake-up; what it needs earlier belongs in the constructor arguments.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    // Needs the concrete type, which is known only here, and must precede Attach, since the engine
    // keeps its update lists by hook.
    static_cast<Component*>(raw)->hooks_ = HooksOf<T>();
    Attach(std::move(c));
    return raw;
  }
  // The first match in the order of attachment, or null. Whether the component is enabled plays no
  // part.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Depth-first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // An inactive object ends the search of its whole branch, the starting object included.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    // Results are appended and `out` is not cleared, so one vector can gather several searches.
    // The order is the same depth-first one.
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  // This object first, then each parent up to the root.
  template <class T>
  T* GetComponentInParent() const {
    // Inactive ancestors are searched as well, unlike in the search of children.
    for (const GameObject* o = this; o; o = o->parent_) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  void HierarchyActiveChanged(bool nowActive);
  // Passes ownership of the child to the caller, so dropping the result deletes it. Null when
  // `child` is not a direct child.
  std::unique_ptr<GameObject> Detach(GameObject* child);
  void SetScene(Scene* s);

  Engine& engine_;
  // The same for a whole subtree: SetScene passes a change on to each descendant.
  Scene* scene_;
  // What every step and pass reads, at the start of the object.
  int layer_ = 0;
  bool activeSelf_ = true;
  // The own flag combined with the parent's cached value, so that reading it needs no walk up the
  // tree. SetActive and SetParent bring it up to date.
  bool activeInHierarchy_ = true;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  // Null for a root, which its scene's list owns instead.
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

// These bodies stand here because they call into GameObject, which must be a complete type by
// then.
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace pelvora

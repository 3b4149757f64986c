/*
 * Attaches components and carries changes of active state, parent and scene down the object tree.
 * A parent owns its children and a scene owns its roots, so a move first takes the object from its
 * old owner, then sets links and transform, and last settles the active state. That state is
 * cached per object, and each change of it is passed to the engine component by component.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Engine.h"

namespace pelvora {

GameObject::GameObject(Engine& engine, Scene* scene, std::string name)
    : engine_(engine), scene_(scene), name_(std::move(name)), transform_(*this) {}

// Holders of the shared token can still read this flag after the object's memory is gone.
GameObject::~GameObject() { life_->destroyed = true; }

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  engine_.RegisterBehaviour(raw);
  if (activeInHierarchy_ && !IsDestroyed()) engine_.WakeAndEnable(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || IsDestroyed()) return;
  activeSelf_ = active;
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  bool now = parentActive && active;
  // Under an inactive parent, switching on only records the own flag: `now` stays false, and the
  // object wakes when the parent does.
  if (now != activeInHierarchy_) HierarchyActiveChanged(now);
}

void GameObject::HierarchyActiveChanged(bool nowActive) {
  activeInHierarchy_ = nowActive;
  Ref<GameObject> self(this);
  // Index loops: callbacks may add components or children.
  for (size_t i = 0; i < components_.size() && self; ++i) {
    Component* c = components_[i].get();
    if (c->IsDestroyed()) continue;
    if (activeInHierarchy_ != nowActive) return;  // a callback switched us back
    if (nowActive) {
      engine_.WakeAndEnable(c);
    } else {
      engine_.Disable(c);
      engine_.StopRoutines(c, {}, true);
    }
  }
  for (size_t i = 0; i < children_.size() && self; ++i) {
    GameObject* ch = children_[i].get();
    // A child switched off by itself stays off, with its subtree. One that a callback has already
    // brought to the new state is skipped, so it is not notified twice.
    if (ch->activeSelf_ && ch->activeInHierarchy_ != nowActive) ch->HierarchyActiveChanged(nowActive);
  }
}

std::unique_ptr<GameObject> GameObject::Detach(GameObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  // Moved out before the erase, which would otherwise delete the child along with its slot.
  auto owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  owned->transform_.SetParent(nullptr);
  return owned;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
  // A move under itself or a descendant would make a ring of owners cut off from every scene, and
  // parent walks such as IsChildOf would not end.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
  // Read while the old parent still counts; the transform is relinked below.
  Vec3 world = transform_.position();
  auto owned = engine_.TakeOwnership(this);
  if (!owned) return;
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(owned));
    if (scene_ != parent->scene_) SetScene(parent->scene_);
  } else {
    parent_ = nullptr;
    scene_->roots_.push_back(std::move(owned));
  }
  transform_.SetParent(parent_ ? &parent_->transform_ : nullptr);
  if (keepWorldPosition) transform_.SetPosition(world);
  // Settled last, so that callbacks already see the new parent, scene and position.
  bool now = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : true);
  if (now != activeInHierarchy_) HierarchyActiveChanged(now);
}

void GameObject::SetScene(Scene* s) {
  scene_ = s;
  for (auto& ch : children_) ch->SetScene(s);
}

// Each path segment matches direct children only. "Panel/Button" looks for "Button" inside a child
// "Panel"; if that fails, the next child named "Panel" is tried. Inactive objects are found too.
GameObject* GameObject::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& ch : children_) {
    if (ch->IsDestroyed() || ch->name_ != head) continue;
    if (slash == std::string_view::npos) return ch.get();
    if (GameObject* found = ch->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

}  // namespace pelvora

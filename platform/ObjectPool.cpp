/*
 * Hands out hidden objects by name and makes new ones only when none is filed. GetObject takes
 * from the back of a name's list, and Recycle puts objects back under the name they carry at that
 * moment, so renaming one moves it to another list.
 */
#include "platform/ObjectPool.h"

#include "platform/Engine.h"

namespace pelvora {

namespace {

// The pool found last: a search of every component per guest is what a busy shop cannot afford.
Ref<ObjectPool> gKnown;

}  // namespace

ObjectPool* ObjectPool::Instance() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // The remembered pool must belong to the current engine and be active; otherwise a search
  // replaces it.
  if (ObjectPool* known = gKnown.Get(); known && &known->engine() == e && known->gameObject().activeInHierarchy()) {
    return known;
  }
  ObjectPool* pool = e->FindObjectOfType<ObjectPool>();
  if (!pool) pool = e->CreateObject("ObjectPool")->AddComponent<ObjectPool>();
  gKnown = pool;
  return pool;
}

GameObject* ObjectPool::GetObject(const std::string& name, const std::string& templatePath) {
  auto& list = free_[name];
  while (!list.empty()) {
    Ref<GameObject> ref = list.back();
    list.pop_back();
    // Entries whose object is gone are dropped and the next one is tried.
    if (GameObject* o = ref.Get()) {
      o->SetActive(true);
      return o;
    }
  }
  GameObject* o = engine().Instantiate(templatePath, nullptr, false);
  if (!o) return nullptr;
  ++created_;
  o->SetName(name);
  o->SetActive(true);
  return o;
}

void ObjectPool::Recycle(GameObject* object) {
  if (!object || object->IsDestroyed()) return;
  object->SetActive(false);
  auto& list = free_[object->name()];
  for (auto& r : list) {
    // Filing an object twice would let two callers receive it.
    if (r == object) return;
  }
  list.emplace_back(object);
}

size_t ObjectPool::FreeCount(const std::string& name) const {
  auto it = free_.find(name);
  return it == free_.end() ? 0 : it->second.size();
}

}  // namespace pelvora

/*
 * Passes named events to their listeners in the order they registered. The static calls work on
 * one bus, looked up in the scene once and then remembered. Removal only marks an entry; marked
 * entries are erased when the outermost raise ends, so listeners may unsubscribe or raise further
 * events while a list is being walked.
 */
#include "core/EventManager.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

Ref<EventManager> gKnown;

}  // namespace

EventManager* EventManager::Instance() {
  if (EventManager* known = gKnown.Get()) return known;
  Engine* engine = Engine::Current();
  EventManager* found = engine ? engine->FindObjectOfType<EventManager>() : nullptr;
  if (!found) {
    Log::Error("There needs to be one active EventManager on an object in the scene.");
    return nullptr;
  }
  gKnown = Ref<EventManager>(found);
  return found;
}

void EventManager::OnDestroy() {
  if (gKnown.Get() == this) gKnown = nullptr;
}

EventManager::ListenerId EventManager::StartListening(EventName eventName, Listener listener,
                                                      Component* owner) {
  EventManager* bus = Instance();
  if (!bus) return 0;
  auto entry = std::make_shared<Entry>();
  entry->id = bus->nextId_++;
  entry->listener = std::move(listener);
  // An expired owner looks the same as one never set, so this flag tells a listener without an
  // owner from one whose owner is gone.
  entry->hasOwner = owner != nullptr;
  if (owner) entry->owner = owner->Life();
  bus->eventDictionary_[std::string(eventName.text())].push_back(entry);
  return entry->id;
}

void EventManager::StopListening(EventName eventName, ListenerId id) {
  // Uses only the remembered bus, so stopping after the bus is gone neither searches the scene nor
  // logs an error.
  EventManager* bus = gKnown.Get();
  if (!bus) return;
  auto it = bus->eventDictionary_.find(eventName.text());
  if (it == bus->eventDictionary_.end()) return;
  for (auto& e : it->second) {
    if (e->id == id) {
      e->removed = true;
      bus->needsCompaction_ = true;
    }
  }
}

void EventManager::TriggerEvent(EventName eventName, EventInfo* info) {
  EventManager* bus = Instance();
  if (bus) bus->Raise(eventName, info);
}

void EventManager::Raise(EventName eventName, EventInfo* info) {
  auto it = eventDictionary_.find(eventName.text());
  if (it == eventDictionary_.end()) return;
  // Listeners added during this raise wait for the next one.
  List& list = it->second;
  size_t count = list.size();
  ++raiseDepth_;
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    // The copied pointer keeps the entry alive during its call, even if a listener registers
    // another and the list reallocates.
    std::shared_ptr<Entry> e = list[i];
    if (e->removed) continue;
    if (e->hasOwner) {
      auto owner = e->owner.lock();
      if (!owner || owner->destroyed) {
        e->removed = true;
        needsCompaction_ = true;
        continue;
      }
    }
    e->listener(info);
  }
  --raiseDepth_;
  // A raise nested in another leaves the depth at 1 and erases nothing, which keeps the outer
  // loop's positions right. At 0 every event's list is swept, since a mark may lie in any of them.
  if (raiseDepth_ == 0 && needsCompaction_) {
    needsCompaction_ = false;
    for (auto& [name, l] : eventDictionary_) {
      l.erase(std::remove_if(l.begin(), l.end(), [](auto& e) { return e->removed; }), l.end());
    }
  }
}

// Listeners of a destroyed owner still count until a raise of their event marks them.
size_t EventManager::ListenerCount(EventName eventName) const {
  auto it = eventDictionary_.find(eventName.text());
  if (it == eventDictionary_.end()) return 0;
  return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](auto& e) { return !e->removed; }));
}

}  // namespace pelvora

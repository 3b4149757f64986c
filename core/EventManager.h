#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/EventInfo.h"
#include "core/EventName.h"
#include "platform/Component.h"

namespace pelvora {

// The game scene's event bus: named events, delivered synchronously to every listener in the
// order the listeners registered, inside the raising call. A listener may raise in turn; the
// nested raise completes before the outer one goes on.
class EventManager : public Component {
 public:
  using Listener = std::function<void(EventInfo*)>;
  using ListenerId = uint64_t;

  // The scene's bus: searched for on first use; logs an error and gives nothing when the scene
  // has none (and searches again next time).
  static EventManager* Instance();

  // Names are the constants of core/Events.h.
  // Appends a listener. With an owner, the listener ends when the owner is destroyed.
  static ListenerId StartListening(EventName eventName, Listener listener, Component* owner = nullptr);
  static void StopListening(EventName eventName, ListenerId id);
  // Runs the name's listeners with the record (which may be null); a name nobody listens to does nothing.
  static void TriggerEvent(EventName eventName, EventInfo* info = nullptr);

  size_t ListenerCount(EventName eventName) const;
  // How many raises are running now (1 inside a listener of a raise that no listener made).
  int raiseDepth() const { return raiseDepth_; }
  void OnDestroy() override;

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
    std::weak_ptr<LifeToken> owner;
    bool hasOwner;
    bool removed = false;
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  void Raise(EventName eventName, EventInfo* info);
  std::map<std::string, List, std::less<>> eventDictionary_;
  ListenerId nextId_ = 1;
  int raiseDepth_ = 0;
  bool needsCompaction_ = false;
};

}  // namespace pelvora

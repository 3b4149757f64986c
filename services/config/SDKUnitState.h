#pragma once

#include <string>

#include "services/config/SDKUnitInfo.h"
#include "services/util/ListenerList.h"

namespace pelvora {

// One service entry of the configuration: its type's name, whether it is enabled and its
// version. Listeners hear of every change of the enabled flag.
class SDKUnitState {
 public:
  using Listener = ListenerList<const std::string&, bool>::Listener;

  SDKUnitState() = default;
  explicit SDKUnitState(std::string type) : sdkType(std::move(type)) {}

  SDKUnitInfo sdkInfo;
  std::string sdkType;

  bool selected() const { return selected_; }
  // An unchanged value does nothing; a new one is stored first, then every listener hears
  // (sdkType, new value).
  void SetSelected(bool value);

  // Returns an id for RemoveListener.
  int AddListener(Listener callback) { return onSelectedChange_.Add(std::move(callback)); }
  void RemoveListener(int id) { onSelectedChange_.Remove(id); }

 private:
  bool selected_ = false;
  ListenerList<const std::string&, bool> onSelectedChange_;
};

}  // namespace pelvora

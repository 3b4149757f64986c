#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "services/iap/SandboxStore.h"

namespace pelvora {

class Engine;
class GameObject;
class Text;

// The sandbox store's sheet, on a layer over everything: the product asked for, its price from
// the catalogue, confirm and cancel, and a busy look while the store answers. It follows the
// store's state every frame; in the store's test mode nothing shows.
class StoreSheet : public Component {
 public:
  static constexpr int kLayerOrder = 70;

  Ref<GameObject> sheet, confirm, cancel, busy;
  Ref<Text> name, description, price;

  // The store the sheet follows (found once it exists).
  SandboxStore* store();
  // The sheet's layer, once per run, kept across scene changes; false with `error` when its
  // layout is broken.
  static bool Build(Engine& engine, std::string& error);
  static inline StoreSheet* instance = nullptr;

  void Awake() override { instance = this; }
  void OnDestroy() override;
  void Update() override;

 private:
  void Show(SandboxStore::Phase phase, const ItemUnit& item);
  Ref<SandboxStore> store_;
  SandboxStore::Phase shown_ = SandboxStore::Phase::Idle;
  std::string shownItem_;
};

}  // namespace pelvora

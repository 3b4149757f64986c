/*
 * Puts a sandbox purchase on screen and hands the player's answer back to the store. Build makes
 * the layer from the StoreSheet layout, finds the sheet's parts by path and wires the two buttons
 * to the store's Confirm and Cancel. The buttons change nothing on the sheet themselves: Update
 * polls the store's phase and item each frame and calls Show only when one of them differs from
 * what was last shown.
 */
#include "app/StoreSheet.h"

#include <cstdio>

#include "core/XLocalization.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/RotateImage.h"
#include "screens/ShopPanel.h"
#include "screens/UiLayout.h"
#include "screens/UiParts.h"

namespace pelvora {
namespace {

void SetShown(Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.Get()) g->SetActive(shown);
}

void SetText(Ref<Text>& t, const std::string& text) {
  if (Text* l = t.Get()) l->text = text;
}

}  // namespace

void StoreSheet::OnDestroy() {
  // Only the sheet that instance points at clears it, so the end of another one leaves the pointer
  // alone.
  if (instance == this) instance = nullptr;
}

SandboxStore* StoreSheet::store() {
  // While the reference is empty every call searches again, so the sheet may be made before the
  // store.
  if (!store_) {
    if (SandboxStore* s = engine().FindObjectOfType<SandboxStore>()) store_ = s;
  }
  return store_.Get();
}

bool StoreSheet::Build(Engine& engine, std::string& error) {
  if (instance) return true;
  const UiLayout* layout = UiLayout::Get("StoreSheet", error);
  if (!layout) return false;
  GameObject* layer = engine.CreateObject("StoreSheet", nullptr, false);
  layer->AddComponent<Canvas>()->sortingOrder = kLayerOrder;
  layer->AddComponent<RectTransform>();
  layer->AddComponent<GraphicRaycaster>();
  engine.DontDestroyOnLoad(layer);
  GameObject* root = layout->Build(engine, layer, "sheet", error);
  auto* sheet = layer->AddComponent<StoreSheet>();
  layer->SetActive(true);
  if (!root) return false;
  UiParts parts(root, layout->fileName());
  sheet->sheet = root;
  sheet->confirm = parts.Object("window/confirm");
  sheet->cancel = parts.Object("window/cancel");
  sheet->busy = parts.Object("window/busy");
  sheet->name = parts.Get<Text>("window/name", "a text");
  sheet->description = parts.Get<Text>("window/description", "a text");
  sheet->price = parts.Get<Text>("window/price", "a text");
  if (GameObject* spinner = parts.Object("window/busy/spinner")) spinner->AddComponent<RotateImage>();
  // The listeners hold a Ref and look up sheet and store at each press, so a press with either of
  // them gone does nothing.
  Ref<StoreSheet> self(sheet);
  if (auto* b = parts.Get<Button>("window/confirm", "a button")) {
    b->AddListener([self] {
      if (StoreSheet* s = self.Get(); s && s->store()) s->store()->Confirm();
    });
  }
  if (auto* b = parts.Get<Button>("window/cancel", "a button")) {
    b->AddListener([self] {
      if (StoreSheet* s = self.Get(); s && s->store()) s->store()->Cancel();
    });
  }
  // Asked after the last lookup, so one check covers all the paths above.
  if (!parts.ok()) {
    error = parts.error();
    return false;
  }
  return true;
}

void StoreSheet::Update() {
  SandboxStore* s = store();
  // No store and test mode both count as Idle, which keeps the sheet hidden in them.
  SandboxStore::Phase phase = s && !s->testMode() ? s->phase() : SandboxStore::Phase::Idle;
  // Without a store the last id stands in, so only the phase can differ. The id counts as well
  // because Asking for one product and then for another is the same phase with new texts.
  const std::string& id = s ? s->item().itemID : shownItem_;
  if (phase == shown_ && id == shownItem_) return;
  shown_ = phase;
  shownItem_ = id;
  Show(phase, s ? s->item() : ItemUnit());
}

void StoreSheet::Show(SandboxStore::Phase phase, const ItemUnit& item) {
  if (phase == SandboxStore::Phase::Idle) {
    SetShown(sheet, false);
    return;
  }
  SetText(name, XLocalization::Get(item.displayName));
  SetText(description, XLocalization::Get(item.description));
  SetText(price, ShopPanel::Price(item.price));
  // Any phase other than Idle and Asking gets the busy look, with both buttons hidden so that no
  // second answer can be given.
  bool asking = phase == SandboxStore::Phase::Asking;
  SetShown(confirm, asking);
  SetShown(cancel, asking);
  SetShown(busy, !asking);
  SetShown(sheet, true);
}

}  // namespace pelvora

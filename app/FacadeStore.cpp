/*
 * Store requests are passed to the running facade after the index has been checked, with a plain
 * refusal when either is missing.
 */
#include "app/FacadeStore.h"

#include "services/facade/SDKBinding.h"

namespace pelvora {
namespace {

SDKBinding* Facade() { return SDKBinding::alreadyInitial() ? SDKBinding::Instance() : nullptr; }

// The index is cast to ItemName, so it must lie within the list of names.
bool Known(int index) { return index >= 0 && index < static_cast<int>(EnumNames<ItemName>::kNames.size()); }

}  // namespace

void FacadeStore::PurchaseItem(int index, Done done) {
  SDKBinding* f = Facade();
  if (!f || !Known(index)) {
    // The callback runs before PurchaseItem returns in this case, with an empty string.
    if (done) done(false, "");
    return;
  }
  f->PurchaseItem(IAPSDKType::TaviIAP, static_cast<ItemName>(index), std::move(done));
}

std::optional<StorePurchases::Product> FacadeStore::ProductInfo(int index) const {
  SDKBinding* f = Facade();
  if (!f || !Known(index)) return std::nullopt;
  auto item = f->GetItemInfo(static_cast<ItemName>(index));
  if (!item) return std::nullopt;
  return Product{item->displayName, item->price};
}

}  // namespace pelvora

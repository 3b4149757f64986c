/*
 * Keeps two yes/no flags in the key-value store as integers: setting writes 1 or 0, and reading
 * compares with 1, so an absent key or a stored 2 reads as false.
 */
#include "services/config/SDKAdditionData.h"

#include "core/StoreKeys.h"

namespace pelvora {

bool SDKAdditionData::AlreadyPurchase(const KeyValueStore& store) {
  return store.GetInt(StoreKeys::kAlreadyPurchase, 0) == 1;
}
void SDKAdditionData::SetAlreadyPurchase(KeyValueStore& store, bool value) {
  store.SetInt(StoreKeys::kAlreadyPurchase, value ? 1 : 0);
}
bool SDKAdditionData::AlreadyReview(const KeyValueStore& store) { return store.GetInt(StoreKeys::kTaviRateUs, 0) == 1; }
void SDKAdditionData::SetAlreadyReview(KeyValueStore& store, bool value) {
  store.SetInt(StoreKeys::kTaviRateUs, value ? 1 : 0);
}

}  // namespace pelvora

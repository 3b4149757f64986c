#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Log.h"

namespace pelvora {

// Store purchases as the shop asks for them. The services facade installs itself here (the
// screens cannot reach the services layer); until it does, a stand-in answers every purchase
// with failure at once, as a build without a purchasing service would.
class StorePurchases {
 public:
  using Done = std::function<void(bool isSuccess, const std::string& purchaseId)>;
  // What the catalogue says of a product, for the shop's price label.
  struct Product {
    std::string name;
    double price = 0;
  };
  virtual ~StorePurchases() = default;

  // Buys the catalogue's product `index`. `done` runs at most once, now or later: true only
  // when that very product was bought. A store that never answers leaves it uncalled.
  virtual void PurchaseItem(int index, Done done) = 0;
  // The catalogue's entry `index`; nothing when there is none.
  virtual std::optional<Product> ProductInfo(int index) const = 0;

  static StorePurchases& Current() { return installed_ ? *installed_ : StandIn(); }
  // Installs `store` (not owned; it must outlive its use); nothing puts it back but Install(nullptr).
  static void Install(StorePurchases* store) { installed_ = store; }

 private:
  class NoStore;
  static StorePurchases& StandIn();
  static inline StorePurchases* installed_ = nullptr;
};

class StorePurchases::NoStore final : public StorePurchases {
 public:
  void PurchaseItem(int index, Done done) override {
    Log::Info("No store is available; the purchase of product " + std::to_string(index) + " fails.");
    if (done) done(false, "");
  }
  std::optional<Product> ProductInfo(int) const override { return std::nullopt; }
};

inline StorePurchases& StorePurchases::StandIn() {
  static NoStore none;
  return none;
}

}  // namespace pelvora

#pragma once

#include "core/StorePurchases.h"

namespace pelvora {

// The shop's store purchases through the services facade, when the run started it: the
// configuration's purchasing service sells the catalogue's products by their index.
class FacadeStore final : public StorePurchases {
 public:
  void PurchaseItem(int index, Done done) override;
  std::optional<Product> ProductInfo(int index) const override;
};

}  // namespace pelvora

#pragma once

#include <cstdint>
#include <string>

namespace pelvora {

// One purchasable item of the catalogue.
struct ItemUnit {
  std::string displayName;
  std::string itemID;  // the product identifier the purchasing service knows
  std::string description;
  int32_t currencyNumber = 0;  // the amount of currency the item stands for
  double price = 0;

  ItemUnit() = default;
  ItemUnit(std::string id, std::string name, int32_t currency, double itemPrice, std::string text)
      : displayName(std::move(name)),
        itemID(std::move(id)),
        description(std::move(text)),
        currencyNumber(currency),
        price(itemPrice) {}

  ItemUnit Clone() const { return ItemUnit(itemID, displayName, currencyNumber, price, description); }
  bool operator==(const ItemUnit&) const = default;
};

}  // namespace pelvora

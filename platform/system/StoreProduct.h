#pragma once

#include <string>

namespace orvane::platform {

// One product as the store describes it (SKProduct): what a product request answers and what the
// SDK hands on to the application's product list.
struct StoreProduct {
  std::string productIdentifier;
  std::string localizedTitle;
  std::string localizedDescription;
  // In the currency of `priceLocale`.
  double price = 0;
  // The locale the store prices in, with its currency: "en_US@currency=USD".
  std::string priceLocale;

  bool operator==(const StoreProduct&) const = default;
};

}  // namespace orvane::platform

#pragma once

#include <optional>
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
  // The price of the introductory offer (0 for a free trial); none when the product has none.
  std::optional<double> introductoryPrice;
  // The price locale's currency code ("USD"); the store may give none.
  std::optional<std::string> currencyCode;

  // The price as the store's number formatter shows it in the price locale, with the currency
  // ("$0.99", "¥6.00"); the plain number when the locale cannot format currencies.
  std::string localizedPriceString() const;

  bool operator==(const StoreProduct&) const = default;
};

}  // namespace orvane::platform

#pragma once

#include <string>
#include <vector>

#include "platform/system/StoreProduct.h"

namespace orvane::shell {

// The script's product-list message: "gaiIOSProductList-" followed by one item per product, in
// list order, joined by "-"; each item "<identifier>:<price>:<currency>". The price is written in
// decimal style for the locale "en_US_POSIX" (the number's plain text when that gives nothing);
// the currency is the price locale's (the current locale's when the product has none), empty when
// the locale names none. Each product is also logged.
std::string productListMessage(const std::vector<platform::StoreProduct>& products);

// The pieces, for the message and its tests.
std::string productPriceText(double price);
std::string currencyCodeOfLocale(const std::string& localeIdentifier);

}  // namespace orvane::shell

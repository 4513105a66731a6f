/*
 * Runs localizedPriceString over a table of locales, currency codes and amounts and compares the
 * exact text.
 */
#include "platform/system/StoreProduct.h"

#include <gtest/gtest.h>

#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using StoreProductTest = test::OrvaneTest;

TEST_F(StoreProductTest, PriceShownInThePriceLocaleWithItsCurrency) {
  struct Case {
    const char* locale;
    std::optional<std::string> currency;
    double price;
    const char* shown;
  };
  // The second row gives no currency code, so its dollar sign must come from the locale. The yen
  // row expects no decimals.
  const Case cases[] = {
      {"en_US@currency=USD", "USD", 0.99, "$0.99"},
      {"en_US@currency=USD", std::nullopt, 4.99, "$4.99"},
      {"en_GB@currency=GBP", "GBP", 1, "£1.00"},
      {"ja_JP@currency=JPY", "JPY", 120, "￥120"},
  };
  for (const auto& c : cases) {
    StoreProduct product{"p", "P", "", c.price, c.locale, std::nullopt, c.currency};
    EXPECT_EQ(product.localizedPriceString(), c.shown) << c.locale;
  }
}

}  // namespace
}  // namespace orvane::platform

#include "shell/ProductListMessage.h"

#include <gtest/gtest.h>

#include "testing/TestEnvironment.h"

namespace orvane::shell {
namespace {

using platform::StoreProduct;

StoreProduct product(std::string id, double price, std::string locale) {
  StoreProduct p;
  p.productIdentifier = std::move(id);
  p.localizedTitle = "Title " + p.productIdentifier;
  p.localizedDescription = "About " + p.productIdentifier;
  p.price = price;
  p.priceLocale = std::move(locale);
  return p;
}

class ProductListMessageTest : public orvane::test::OrvaneTest {};

TEST_F(ProductListMessageTest, AnEmptyListIsThePrefixAlone) {
  EXPECT_EQ(productListMessage({}), "gaiIOSProductList-");
}

TEST_F(ProductListMessageTest, ItemsAreIdentifierPriceAndCurrencyJoinedByDashes) {
  EXPECT_EQ(productListMessage({product("gem.small", 0.99, "en_US@currency=USD"),
                                product("gem.big", 19.99, "fr_FR@currency=EUR")}),
            "gaiIOSProductList-gem.small:0.99:USD-gem.big:19.99:EUR");
  EXPECT_EQ(productListMessage({product("one", 5, "en_US@currency=USD")}),
            "gaiIOSProductList-one:5:USD");
}

TEST_F(ProductListMessageTest, MissingFieldsStayEmptyAndTheItemStillAppears) {
  // No identifier; a locale without a region names no currency.
  EXPECT_EQ(productListMessage({product("", 0.99, "en"), product("b", 1.5, "en_US@currency=USD")}),
            "gaiIOSProductList-:0.99:-b:1.5:USD");
}

TEST_F(ProductListMessageTest, WithoutAPriceLocaleTheCurrentLocalesCurrencyCounts) {
  // The test environment's locale is en_US.
  EXPECT_EQ(productListMessage({product("x", 2.49, "")}), "gaiIOSProductList-x:2.49:USD");
}

TEST_F(ProductListMessageTest, PricesAreWrittenForThePosixLocale) {
  struct Case {
    double price;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{{0.99, "0.99"},
                                         {19.99, "19.99"},
                                         {5, "5"},
                                         {0, "0"},
                                         {1234.5, "1234.5"},
                                         {0.5, "0.5"}}) {
    EXPECT_EQ(productPriceText(c.price), c.text) << c.price;
  }
}

TEST_F(ProductListMessageTest, TheCurrencyComesFromTheKeywordOrTheRegion) {
  struct Case {
    std::string locale;
    std::string currency;
  };
  for (const auto& c : std::vector<Case>{{"en_US@currency=USD", "USD"},
                                         {"ja_JP", "JPY"},
                                         {"en_GB", "GBP"},
                                         {"en@currency=EUR", "EUR"},
                                         {"zh_Hans_CN", "CNY"},
                                         {"en", ""},
                                         {"", ""}}) {
    EXPECT_EQ(currencyCodeOfLocale(c.locale), c.currency) << c.locale;
  }
}

TEST_F(ProductListMessageTest, EachProductIsLogged) {
  productListMessage({product("gem.small", 0.99, "en_US@currency=USD")});
  env.runUntilIdle();
  EXPECT_TRUE(
      env.log().contains("product title: Title gem.small, description: About gem.small, "
                         "price: 0.99, id: gem.small, currency: USD"));
}

}  // namespace
}  // namespace orvane::shell

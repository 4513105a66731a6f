/*
 * Checks the two catalogue lookups: product info from the last stored product list, and whether an
 * id is a configured subscription. The first is fed by hand through setProductIds, the second by
 * the fixture's configuration.
 */
#include <gtest/gtest.h>

#include "sdk/purchases/catalogue/OVInAppPurchaseHandleManager.h"
#include "sdk/purchases/catalogue/OVSubscriptionManager.h"
#include "testing/support/PurchasesTestSupport.h"

namespace orvane {
namespace {

using CatalogueTest = test::PurchasesTest;

OVInAppPurchaseHandleManager& handle() {
  return OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager();
}

TEST_F(CatalogueTest, ProductInfoOfTheFirstMatchingProduct) {
  EXPECT_EQ(handle().skproductInfo("coins_100"), std::nullopt) << "no products yet";
  // The id coins_100 is stored twice, at 0.99 and at 5; the lookup must stop at the first.
  handle().setProductIds({test::storeProduct("coins_100", 0.99), test::storeProduct("coins_100", 5),
                          test::storeProduct("x", 1, std::nullopt)});
  EXPECT_TRUE(sameJson(*handle().skproductInfo("coins_100"),
                       {{"currency", "USD"}, {"price", "0.99"}, {"title", "coins_100 title"}}));
  // A missing currency becomes an empty text, and a whole price prints as "1", without decimals.
  EXPECT_TRUE(sameJson(*handle().skproductInfo("x"),
                       {{"currency", ""}, {"price", "1"}, {"title", "x title"}}));
  EXPECT_EQ(handle().skproductInfo(""), std::nullopt);
  EXPECT_EQ(handle().skproductInfo("missing"), std::nullopt);
}

TEST_F(CatalogueTest, SubscriptionsAreTheConfiguredSubscriptionIds) {
  EXPECT_TRUE(OVSubscriptionManager::isSubscriptionProduct("vip_week"));
  EXPECT_TRUE(OVSubscriptionManager::isSubscriptionProduct("shared"));
  EXPECT_FALSE(OVSubscriptionManager::isSubscriptionProduct("remove_ads"));
  EXPECT_FALSE(OVSubscriptionManager::isSubscriptionProduct(""));
}

}  // namespace
}  // namespace orvane

/*
 * Checks when a completed purchase sends Adjust revenue, what the event holds, and how the list of
 * reported transaction ids grows, is trimmed and outlives a restart. The tests call the reporter
 * directly, then read back the Adjust events, the tracked events and the list in user defaults.
 * The last test goes through the purchase manager instead, so the receipt type comes from the
 * receipt path. Prices and titles come from the product catalogue, which is set before revenue is
 * reported.
 */
#include "sdk/purchases/purchase/OVPurchaseRevenueReporter.h"

#include <gtest/gtest.h>

#include "platform/system/UserDefaults.h"
#include "sdk/purchases/catalogue/OVInAppPurchaseHandleManager.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "testing/support/PurchasesTestSupport.h"

namespace orvane {
namespace {

using Strings = std::vector<std::string>;

class RevenueTest : public test::PurchasesTest {
 protected:
  // The base set-up runs first, then the catalogue is filled, so a test that needs an empty or
  // different store has to replace it itself.
  void SetUp() override {
    test::PurchasesTest::SetUp();
    OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager().setProductIds(
        test::purchaseCatalogue());
  }
  static OVPurchaseRevenueReporter& reporter() {
    return OVPurchaseRevenueReporter::sharedReporter();
  }
  // Reads user defaults rather than the reporter's memory, so it proves what was persisted. A
  // missing key and an empty list both give an empty result.
  static Strings stored() {
    Strings ids;
    if (auto list = platform::UserDefaults::standardUserDefaults().arrayForKey(
            OVPurchaseRevenueReporter::kReportedTransactionsKey)) {
      for (const auto& id : *list) ids.push_back(id.get<std::string>());
    }
    return ids;
  }
};

TEST_F(RevenueTest, AdjustRevenueInTheLocalCurrencyElseInDollars) {
  // An empty revenue means that no event is expected, and the currency and dollar fields of that
  // row are then not read.
  struct Case {
    const char* name;
    std::vector<platform::StoreProduct> store;
    const char* product;
    std::optional<double> revenue;
    const char* currency;
    const char* productUSD;
    const char* revenueUSD;
  };
  // The store price wins when there is one: "no_price" goes out as 1.5 EUR, while its dollar
  // parameters read "0.00" because no dollar price is configured. With an empty store,
  // "remove_ads" falls back to the configured 4.99 USD. With neither price, nothing is sent.
  const Case cases[] = {
      {"dollars in the store", test::purchaseCatalogue(), "coins_100", 0.99, "USD", "0.99", "0.99"},
      {"euros, no configured dollar price", test::purchaseCatalogue(), "no_price", 1.5, "EUR",
       "0.00", "0.00"},
      {"no store price: the configured dollars", {}, "remove_ads", 4.99, "USD", "4.99", "4.99"},
      {"no price at all", {}, "no_price", std::nullopt, "", "", ""},
  };
  // A fresh id per row, T1 to T4, keeps the once-per-transaction rule from suppressing a later
  // row.
  int tx = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager().setProductIds(c.store);
    // Events pile up over the rows, so the check is on growth by one, not on the total.
    const size_t before = adjustEvents().size();
    const std::string id = "T" + std::to_string(++tx);
    EXPECT_EQ(reporter().reportAdjustRevenue("AppStore", c.product, id), c.revenue.has_value());
    const auto sent = adjustEvents();
    if (!c.revenue) {
      EXPECT_EQ(sent.size(), before);
      continue;
    }
    // Must be an ASSERT, because back() on an empty list would be undefined.
    ASSERT_EQ(sent.size(), before + 1);
    const Json& event = sent.back();
    EXPECT_EQ(event["eventToken"], test::kRevenueToken);
    EXPECT_DOUBLE_EQ(event["revenue"].get<double>(), *c.revenue);
    EXPECT_EQ(event["currency"], c.currency);
    EXPECT_EQ(event["deduplicationId"], id);
    const Json& parameters = event["callbackParameters"];
    EXPECT_EQ(parameters["order_id"], id);
    EXPECT_EQ(parameters["order_p_id"], id);
    EXPECT_EQ(parameters["product_id"], c.product);
    EXPECT_EQ(parameters["product_usd"], c.productUSD);
    EXPECT_EQ(parameters["revenue_usd"], c.revenueUSD);
    EXPECT_EQ(parameters["currency"], c.store.empty() ? "USD" : c.currency);
    // The title comes from the store product. Without one the product id stands in, giving
    // "purchase remove_ads" rather than "purchase coins_100 title".
    EXPECT_EQ(parameters["event_name"], c.store.empty()
                                            ? std::string("purchase ") + c.product
                                            : std::string("purchase ") + c.product + " title");
  }
}

TEST_F(RevenueTest, SkippedWithoutIdsForTheSandboxReceiptOrWithoutAToken) {
  EXPECT_FALSE(reporter().reportAdjustRevenue("AppStore", "", "T1"));
  EXPECT_FALSE(reporter().reportAdjustRevenue("AppStore", "coins_100", ""));
  EXPECT_FALSE(reporter().reportAdjustRevenue("SANDBOX", "coins_100", "T1"));
  // Without the token even a valid product and id are refused. T1 was not remembered by the
  // refusal above, as the empty stored list confirms, so the missing token is the cause here.
  Json document = test::purchaseDocument();
  document["adjust_config"].erase("sdk_iap_revenue_token");
  loadConfig(document);
  EXPECT_FALSE(reporter().reportAdjustRevenue("AppStore", "coins_100", "T1"));
  EXPECT_TRUE(adjustEvents().empty());
  EXPECT_TRUE(stored().empty());
}

TEST_F(RevenueTest, OncePerTransactionAcrossARestart) {
  EXPECT_TRUE(reporter().reportAdjustRevenue("AppStore", "coins_100", "T1"));
  EXPECT_FALSE(reporter().reportAdjustRevenue("AppStore", "coins_100", "T1"));
  env.restart();
  // The config is loaded again after the restart, so the refusal below comes from the stored id
  // and not from a missing token.
  loadConfig(test::purchaseDocument());
  EXPECT_FALSE(reporter().reportAdjustRevenue("AppStore", "coins_100", "T1"));
  EXPECT_EQ(adjustEvents().size(), 1u);
  EXPECT_EQ(stored(), Strings{"T1"});
}

TEST_F(RevenueTest, TheReportedSetKeepsTheNewestFiveHundred) {
  Strings ids;
  // Fills the list exactly to the cap, old-0 to old-499, before the reporter is first used in this
  // test.
  for (int i = 0; i < 500; ++i) ids.push_back("old-" + std::to_string(i));
  platform::UserDefaults::standardUserDefaults().setObject(
      Json(ids), OVPurchaseRevenueReporter::kReportedTransactionsKey);
  EXPECT_TRUE(reporter().isReported("old-0"));
  // This makes 501 ids, one over the cap, so old-0 is dropped from both the stored list and the
  // lookup.
  EXPECT_TRUE(reporter().reportAdjustRevenue("AppStore", "coins_100", "new-1"));
  const auto kept = stored();
  ASSERT_EQ(kept.size(), 500u);
  EXPECT_EQ(kept.front(), "old-1") << "the oldest went first";
  EXPECT_EQ(kept.back(), "new-1");
  EXPECT_FALSE(reporter().isReported("old-0"));
  EXPECT_TRUE(reporter().isReported("old-499"));

  env.restart();
  ids.push_back("x");  // a store grown beyond the cap by an older version
  // The list written here is the original 500 ids plus "x", 501 in all, and not the one saved
  // above. Loading trims it from the front, so old-0 is forgotten again.
  platform::UserDefaults::standardUserDefaults().setObject(
      Json(ids), OVPurchaseRevenueReporter::kReportedTransactionsKey);
  EXPECT_EQ(reporter().reportedTransactions().size(), 500u);
  EXPECT_FALSE(reporter().isReported("old-0"));
}

TEST_F(RevenueTest, BillingRevenueEvent) {
  reporter().trackBillingRevenue("remove_ads", "K1", false, "2");
  // An empty product id sends no event, so the count below stays at one.
  reporter().trackBillingRevenue("", "K2", false, "1");
  const auto revenue = events("Billing_Revenue");
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_TRUE(sameJson(revenue[0], {{"w_order_id", "K1"},
                                    {"w_type", "2"},
                                    {"w_order_p_id", "K1"},
                                    {"w_product_id", "remove_ads"},
                                    {"w_product_name", "remove_ads title"},
                                    {"w_transaction_id", "K1"},
                                    {"w_is_restore", 0},
                                    {"w_currency", "USD"},
                                    {"w_revenue", 4.99},
                                    {"w_n_d_revenue", 4.99},
                                    {"w_isRenewal", false},
                                    {"w_renewal_times", 0}}));
  // K3 is the second event, at index 1, because K2 produced none. With no dollar price configured,
  // the amount is 0 and the event is still sent.
  reporter().trackBillingRevenue("no_price", "K3", true, "1");
  EXPECT_EQ(events("Billing_Revenue").at(1)["w_n_d_revenue"], 0);
}

TEST_F(RevenueTest, APurchaseWithTheSandboxReceiptSendsNoAdjustRevenue) {
  // The path has to be set before the launch, as it decides the receipt type of the purchase.
  platform::PaymentQueue::Sandbox::setReceiptPath("/app/StoreKit/sandboxReceipt");
  auto& manager = OVInAppPurchaseManager::shareInAppPurchaseManager();
  manager.launchInAppPurchase("coins_100");
  env.runUntilIdle();
  EXPECT_TRUE(adjustEvents().empty());
  EXPECT_EQ(events("SDK_iap_success").at(0)["w_receipt_type"], "SANDBOX");
  // The sandbox receipt holds back Adjust alone; the billing event is still tracked.
  EXPECT_EQ(events("Billing_Revenue").size(), 1u);

  // The same product is bought again with only the path changed, so the receipt type alone
  // accounts for the Adjust event.
  platform::PaymentQueue::Sandbox::setReceiptPath("/app/StoreKit/receipt");
  manager.launchInAppPurchase("coins_100");
  env.runUntilIdle();
  EXPECT_EQ(adjustEvents().size(), 1u);
  EXPECT_EQ(events("SDK_iap_success").at(1)["w_receipt_type"], "AppStore");
}

}  // namespace
}  // namespace orvane

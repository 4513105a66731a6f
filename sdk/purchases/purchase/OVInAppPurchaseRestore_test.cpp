/*
 * Drives restores through the shared purchase manager against a sandbox payment queue and checks
 * what the delegate hears, what is tracked and what is recorded. A test first arranges purchase
 * history, records or a store error, then asks for a restore and lets the environment run until
 * idle so that the queue's callbacks have arrived. The recording delegate writes each call as one
 * line of text, so the expected lists also fix the order of events. Refusals are checked
 * separately, in a table whose cases each start from a reset process.
 */
#include <gtest/gtest.h>

#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "sdk/purchases/verify/OVInAppVerifyManager.h"
#include "testing/support/PurchasesTestSupport.h"

namespace orvane {
namespace {

using platform::PaymentQueue;
using Strings = std::vector<std::string>;

class RestoreTest : public test::PurchasesTest {
 protected:
  // Called again for each case in Refusals, so it must set up everything a case needs. The
  // acknowledgement path is answered because delivering a restored subscription sends one.
  void SetUp() override {
    test::PurchasesTest::SetUp();
    server.on("POST", OVInAppVerifyManager::kAckPath, test::Response::json({{"code", 200}}));
    delegate = std::make_shared<test::RecordingPurchaseDelegate>();
    manager().setDelegate(delegate);
  }
  static OVInAppPurchaseManager& manager() {
    return OVInAppPurchaseManager::shareInAppPurchaseManager();
  }
  // Returns after the queue has reported, so callers can check the closing events at once.
  void restore(const std::optional<std::string>& id) {
    manager().restoreInAppPurchase(id);
    env.runUntilIdle();
  }

  std::shared_ptr<test::RecordingPurchaseDelegate> delegate;
};

TEST_F(RestoreTest, AFullRestoreBringsBackNonConsumablesOnceAndClosesWithItsEvent) {
  PaymentQueue::Sandbox::addPurchaseHistory("remove_ads", "1000000000000007");
  PaymentQueue::Sandbox::addPurchaseHistory("remove_ads", "1000000000000008");
  restore(std::nullopt);
  // The id of a full restore is empty, hence the trailing space after "beginRestore". The second
  // history entry has the same product and adds no line.
  EXPECT_EQ(delegate->heard, (Strings{"beginRestore ", "restored remove_ads 1000000000000007"}));
  EXPECT_TRUE(manager().isProductPurchased("remove_ads"));
  EXPECT_TRUE(manager().isProductRestored("remove_ads"));
  EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty()) << "every one finished";
  EXPECT_TRUE(sameJson(events("Billing_purchase_request").at(0),
                       {{"w_product_id", ""}, {"w_is_restore", 1}}));
  const auto closed = events("SDK_iap_restore_success");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(
      sameJson(closed[0], {{"w_restored_count", 1}, {"w_restored_products", "remove_ads"}}));
  EXPECT_TRUE(adjustEvents().empty()) << "no Adjust revenue for a restore";

  delegate->heard.clear();
  restore("");
  // No begin line comes first: a repeated full restore is refused before the begin event.
  EXPECT_EQ(delegate->heard, Strings{"failRestore  -3"}) << "one full restore per run";
}

TEST_F(RestoreTest, ARestoredSubscriptionIsDeliveredWithTheRestoreFlag) {
  PaymentQueue::Sandbox::addPurchaseHistory("vip_week", "1000000000000009");
  restore(std::nullopt);
  EXPECT_EQ(delegate->heard.back(), "restored vip_week 1000000000000009");
  EXPECT_EQ(events("Billing_purchase_success").at(0)["w_is_restore"], 1);
  EXPECT_EQ(events("Billing_Revenue").at(0)["w_is_restore"], 1);
}

TEST_F(RestoreTest, NothingToRestoreFailsWithMinusSeven) {
  // No history exists, so the queue closes the restore without a transaction, and the closing
  // callback turns that into a failure.
  restore("remove_ads");
  EXPECT_EQ(delegate->heard, (Strings{"beginRestore remove_ads", "failRestore remove_ads -7"}));
  EXPECT_EQ(delegate->errors.at(0).localizedDescription(), "恢复失败，您未购买过该商品");
  // The closing event is tracked all the same, with a count of 0.
  EXPECT_TRUE(sameJson(events("SDK_iap_restore_success").at(0),
                       {{"w_restored_count", 0}, {"w_restored_products", ""}}));
}

TEST_F(RestoreTest, Refusals) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<std::string> product;
    int64_t code;
    const char* message;
    // Whether a begin line precedes the failure; only the check for a running restore refuses
    // before it.
    bool began;
  };
  // The first case calls the manager without draining the loop, so its full restore is still open
  // when the second request comes. The last two save a record only, which leaves the in-memory set
  // empty; otherwise -3 would be returned before -4 or -5 could be.
  const Case cases[] = {
      {"running", [] { manager().restoreInAppPurchase(std::nullopt); }, "remove_ads", -2,
       "恢复购买正在进行中，请勿重复操作", false},
      {"restored in this run",
       [this] {
         PaymentQueue::Sandbox::addPurchaseHistory("coins_x", "1");
         restore("coins_x");
       },
       "coins_x", -3, "商品已恢复过", true},
      {"restored in this installation", [] { manager().saveRestoredRecord("remove_ads"); },
       "remove_ads", -4, "该商品在此次安装中已恢复过", true},
      {"owned by purchase", [] { manager().savePurchaseRecord("remove_ads"); }, "remove_ads", -5,
       "该商品已通过购买获得，无需恢复", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restart and reset drop the records and in-memory sets of the previous case, which would
    // otherwise change which refusal comes first.
    env.restart();
    platform::ProcessState::resetAll();
    SetUp();
    c.arrange();
    // Arranging may itself produce events, such as the begin and failure of a restore; only those
    // of the refused request count.
    delegate->heard.clear();
    delegate->errors.clear();
    // Taken after arranging, because two cases have already asked the queue for a restore by then.
    const int restoresBefore = PaymentQueue::Sandbox::restoreCount();
    manager().restoreInAppPurchase(c.product);
    const std::string id = c.product.value_or("");
    Strings expected;
    if (c.began) expected.push_back("beginRestore " + id);
    expected.push_back("failRestore " + id + " " + std::to_string(c.code));
    EXPECT_EQ(delegate->heard, expected);
    EXPECT_EQ(delegate->errors.at(0).domain, "OVInAppPurchase");
    EXPECT_EQ(delegate->errors.at(0).localizedDescription(), c.message);
    EXPECT_EQ(PaymentQueue::Sandbox::restoreCount(), restoresBefore);
    // Lets the restore left open by the first case close before the next restart.
    env.runUntilIdle();
  }
}

TEST_F(RestoreTest, AFailedRestoreReportsTheStoreError) {
  PaymentQueue::Sandbox::failRestores(Error("SKErrorDomain", 7, "no network"));
  restore(std::nullopt);
  // Two spaces surround the empty id, and 7 is the store's code passed through.
  ASSERT_EQ(delegate->heard.back(), "failRestore  7");
  EXPECT_EQ(delegate->errors.at(0).domain, "SKErrorDomain");
  EXPECT_TRUE(sameJson(events("SDK_iap_restore_fail").at(0),
                       {{"w_error_code", 7}, {"w_error_message", "no network"}}));
  delegate->heard.clear();
  PaymentQueue::Sandbox::failRestores(std::nullopt);
  restore(std::nullopt);
  // A begin line shows that the failure cleared the running flag; had it stayed set, the first
  // line would be a refusal with -2.
  EXPECT_EQ(delegate->heard.front(), "beginRestore ") << "the state was cleared";
}

}  // namespace
}  // namespace orvane

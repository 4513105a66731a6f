/*
 * Follows a weekly subscription from purchase through delivery to the acknowledgement sent to the
 * payment API. Delivery and acknowledgement are checked apart: the delegate hears of the purchase
 * whatever the server says, while the verify manager keeps a refused acknowledgement pending and
 * tries again. The tests switch the server's answer with a shared flag and move the clock, restart
 * the process or change reachability to set off a retry. The number of requests the server has
 * received tells whether one took place.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/system/PathMonitor.h"
#include "sdk/foundation/net/QWNetworkReachabilityManager.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "sdk/purchases/verify/OVInAppVerifyManager.h"
#include "testing/support/PurchasesTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::PaymentQueue;
using Strings = std::vector<std::string>;

class SubscriptionTest : public test::PurchasesTest {
 protected:
  // The handler holds its own copy of the shared pointer, so flipping the flag later changes the
  // answers of the handler already installed, and the flag lives as long as the handler.
  void SetUp() override {
    test::PurchasesTest::SetUp();
    // The payment API accepts while `accept` holds, else refuses with 500.
    server.on("POST", OVInAppVerifyManager::kAckPath,
              [accept = accept](const test::RecordedRequest&) {
                return accept->load() ? test::Response::json({{"code", 200}})
                                      : test::Response::json({{"code", 500}, {"message", "busy"}});
              });
    attachDelegate();
  }
  // Separate from SetUp because a restart needs a new delegate on a new manager. Asking for the
  // manager also creates it.
  void attachDelegate() {
    delegate = std::make_shared<test::RecordingPurchaseDelegate>();
    manager().setDelegate(delegate);
  }
  static OVInAppPurchaseManager& manager() {
    return OVInAppPurchaseManager::shareInAppPurchaseManager();
  }
  static Strings pending() {
    return OVInAppVerifyManager::sharedManager().pendingAcknowledgements();
  }
  size_t acks() const { return server.requestsTo(OVInAppVerifyManager::kAckPath).size(); }
  // Waits for at least this many requests, then drains the loop so the answer to the last one has
  // been handled before pending() is read.
  bool waitForAcks(size_t count) {
    return env.runUntil([&] { return acks() >= count; }) && env.runUntilIdle();
  }
  // Returns the id of the transaction finished last, or an empty string if none was finished,
  // which the caller can assert on.
  std::string buyWeek() {
    manager().launchInAppPurchase("vip_week");
    env.runUntilIdle();
    const auto finished = PaymentQueue::Sandbox::finished();
    return finished.empty() ? "" : *finished.back().transactionIdentifier;
  }

  std::shared_ptr<std::atomic<bool>> accept = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<test::RecordingPurchaseDelegate> delegate;
};

TEST_F(SubscriptionTest, DeliveredAtOnceThenAcknowledged) {
  const std::string tx = buyWeek();
  ASSERT_FALSE(tx.empty());
  // Before the server has answered: finished, delivered, reported.
  EXPECT_EQ(delegate->heard, (Strings{"begin vip_week", "success vip_week " + tx}));
  EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
  EXPECT_EQ(events("SDK_iap_success").size(), 1u);
  EXPECT_TRUE(sameJson(events("Billing_purchase_success").at(0),
                       {{"w_product_id", "vip_week"}, {"w_order_p_id", tx}, {"w_is_restore", 0}}));
  EXPECT_EQ(events("Billing_Revenue").size(), 1u);
  EXPECT_EQ(events("Billing_payment_success").at(0)["w_product_type"], "subscription");

  ASSERT_TRUE(waitForAcks(1));
  // A first purchase has no earlier transaction behind it, so the id acknowledged is its own.
  EXPECT_EQ(paymentBodies(OVInAppVerifyManager::kAckPath).at(0)["original_transaction_id"], tx);
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(OVInAppVerifyManager::sharedManager().isVerified(tx));
}

TEST_F(SubscriptionTest, AFailedAcknowledgementIsKeptAndRetriedWithBackOff) {
  accept->store(false);
  const std::string tx = buyWeek();
  ASSERT_TRUE(waitForAcks(1));
  EXPECT_EQ(pending(), Strings{tx});
  EXPECT_EQ(delegate->heard.back(), "success vip_week " + tx) << "the player has it regardless";

  // The first wait is 5000 ms: nothing is sent after 4999, and the one millisecond more brings the
  // second request.
  env.advance(4999ms);
  EXPECT_EQ(acks(), 1u);
  env.advance(1ms);
  ASSERT_TRUE(waitForAcks(2));
  EXPECT_EQ(pending(), Strings{tx});
  // The second wait is 10000 ms, checked the same way on both sides of its end.
  env.advance(9999ms);
  EXPECT_EQ(acks(), 2u) << "the second wait is twice as long";
  // Switched before the last millisecond passes, so the third request is the first one accepted.
  accept->store(true);
  env.advance(1ms);
  ASSERT_TRUE(waitForAcks(3));
  EXPECT_TRUE(pending().empty());
  env.advance(10min);
  EXPECT_EQ(acks(), 3u) << "nothing is retried once accepted";
}

TEST_F(SubscriptionTest, PendingAcknowledgementsAreRetriedAtTheNextStart) {
  accept->store(false);
  const std::string tx = buyWeek();
  ASSERT_TRUE(waitForAcks(1));
  env.restart();
  // The server must accept before the managers are created again, since their start sends the
  // pending acknowledgement.
  accept->store(true);
  loadConfig(test::purchaseDocument());
  KVAPIConfig::sharedConfig().setBaseURL(server.baseURL());
  attachDelegate();  // creates the purchase manager, as the facade's prefetch does
  // The server's count runs on across the restart: one request from the first run and one from the
  // second.
  ASSERT_TRUE(waitForAcks(2));
  EXPECT_TRUE(pending().empty());
  // The delegate is new, so it would show a second delivery in this run.
  EXPECT_TRUE(delegate->heard.empty()) << "delivered once, in the first run";
}

TEST_F(SubscriptionTest, ReachabilityRetriesAtOnce) {
  accept->store(false);
  const std::string tx = buyWeek();
  ASSERT_TRUE(waitForAcks(1));
  // The clock is not advanced in this test, so the second request comes from the change in
  // reachability and not from the back-off timer.
  accept->store(true);
  auto& reachability = QWNetworkReachabilityManager::sharedManager();
  reachability.updateReachabilityStatusWithPath(platform::Path::unsatisfied());
  env.runUntilIdle();
  EXPECT_EQ(acks(), 1u) << "offline: nothing to try";
  reachability.updateReachabilityStatusWithPath(
      platform::Path::satisfied(platform::InterfaceType::Wifi));
  ASSERT_TRUE(waitForAcks(2));
  EXPECT_TRUE(pending().empty());
}

TEST_F(SubscriptionTest, ARenewalIsANewDeliveryAndARepeatedOneIsFinishedSilently) {
  const std::string first = buyWeek();
  ASSERT_TRUE(waitForAcks(1));
  ASSERT_TRUE(PaymentQueue::Sandbox::renew("vip_week"));
  env.runUntilIdle();
  // The renewal has a transaction id of its own but shares its key id with the first purchase. The
  // delegate gets the new id, while events sent once per key id are not repeated.
  const auto renewal = PaymentQueue::Sandbox::finished().back();
  ASSERT_NE(renewal.transactionIdentifier, first);
  EXPECT_EQ(delegate->heard.back(), "success vip_week " + *renewal.transactionIdentifier);
  EXPECT_EQ(events("Billing_payment_success").size(), 1u) << "same key id: the original purchase";

  const size_t heard = delegate->heard.size();
  // Hands the finished renewal in again. Its key of product, transaction and original id is
  // already known, so it is finished without an event.
  manager().updatedTransactions(PaymentQueue::defaultQueue(), {renewal});
  EXPECT_EQ(delegate->heard.size(), heard);
}

}  // namespace
}  // namespace orvane

/*
 * Exercises the payment queue through its public calls, with the sandbox deciding how the store
 * answers. Each test registers a recording observer, acts on the default queue, runs the
 * environment's loop so that posted deliveries arrive, and then checks what the observer heard and
 * what the store still holds. Between them the tests follow transactions through purchase,
 * failure, waiting, restore and renewal, including one that is settled across a restart.
 */
#include "platform/system/PaymentQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;
using PaymentQueueTest = test::OrvaneTest;
using Sandbox = PaymentQueue::Sandbox;
using State = PaymentTransactionState;

// Records each callback in order. With finishOnUpdate set it finishes every transaction it is told
// of, as an application would; the queue ignores the call for those that still wait, so the tests
// can turn it on for all outcomes alike.
struct Observer : PaymentTransactionObserver {
  std::vector<PaymentTransaction> updates;
  int restoresFinished = 0;
  std::vector<Error> restoreErrors;
  std::vector<bool> onMain;
  bool finishOnUpdate = false;
  void updatedTransactions(PaymentQueue& queue,
                           const std::vector<PaymentTransaction>& transactions) override {
    // One entry per call and not per transaction, so its size also shows how many calls the
    // updates came in.
    onMain.push_back(dispatch::isMainThread());
    for (const auto& transaction : transactions) {
      updates.push_back(transaction);
      if (finishOnUpdate) queue.finishTransaction(transaction);
    }
  }
  void restoreCompletedTransactionsFinished(PaymentQueue&) override { ++restoresFinished; }
  void restoreCompletedTransactionsFailedWithError(PaymentQueue&, const Error& error) override {
    restoreErrors.push_back(error);
  }
  std::vector<State> states() const {
    std::vector<State> all;
    for (const auto& update : updates) all.push_back(update.transactionState);
    return all;
  }
};

// The queue holds observers weakly, so the caller must keep the returned pointer for as long as it
// wants to hear updates.
std::shared_ptr<Observer> observe() {
  auto observer = std::make_shared<Observer>();
  PaymentQueue::defaultQueue().addTransactionObserver(observer);
  return observer;
}

TEST_F(PaymentQueueTest, PurchaseReportsPurchasingThenPurchasedAndStaysUntilFinished) {
  auto observer = observe();
  PaymentQueue::defaultQueue().addPayment(Payment{"gems", 1});
  env.runUntilIdle();
  ASSERT_EQ(observer->states(), (std::vector<State>{State::Purchasing, State::Purchased}));
  const auto& purchased = observer->updates[1];
  ASSERT_TRUE(purchased.transactionIdentifier);
  EXPECT_FALSE(purchased.transactionIdentifier->empty());
  EXPECT_EQ(purchased.originalTransaction, nullptr);
  // Both reports describe one transaction, so they share a key and only one entry is left in the
  // queue.
  EXPECT_EQ(purchased.queueKey, observer->updates[0].queueKey);
  EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1u);

  PaymentQueue::defaultQueue().finishTransaction(purchased);
  EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
  EXPECT_EQ(Sandbox::finished().size(), 1u);
  EXPECT_EQ(Sandbox::payments(), std::vector<Payment>{(Payment{"gems", 1})});
}

TEST_F(PaymentQueueTest, EachOutcomeSettlesItsState) {
  Sandbox::setOutcome("cancel", Sandbox::Outcome::fail(storeError::kPaymentCancelled));
  Sandbox::setOutcome("ask", Sandbox::Outcome::defer());
  Sandbox::setOutcome("slow", Sandbox::Outcome::hold());
  auto observer = observe();
  observer->finishOnUpdate = true;
  // "cancel" gives Purchasing and Failed, "ask" gives Purchasing and Deferred, and "slow" gives
  // Purchasing alone: five reports, in the order of the payments.
  for (const char* id : {"cancel", "ask", "slow"}) PaymentQueue::defaultQueue().addPayment({id, 1});
  env.runUntilIdle();
  EXPECT_EQ(observer->states(),
            (std::vector<State>{State::Purchasing, State::Failed, State::Purchasing,
                                State::Deferred, State::Purchasing}));
  ASSERT_TRUE(observer->updates[1].error);
  EXPECT_EQ(observer->updates[1].error->domain, storeError::kDomain);
  EXPECT_EQ(observer->updates[1].error->code, storeError::kPaymentCancelled);
  // Only the failure could be finished; the waiting ones stay.
  EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 2u);

  EXPECT_TRUE(Sandbox::approve("ask"));
  EXPECT_TRUE(Sandbox::decline("slow", storeError::kPaymentNotAllowed));
  EXPECT_FALSE(Sandbox::approve("nothing-waits"));
  env.runUntilIdle();
  ASSERT_EQ(observer->updates.size(), 7u);
  // Index 5 is the answer to approve() and index 6 the answer to decline(). The first of them
  // carries the key of the deferred report at index 3, which shows that the waiting transaction
  // was settled in place and not replaced by a new one.
  EXPECT_EQ(observer->updates[5].transactionState, State::Purchased);
  EXPECT_EQ(observer->updates[5].queueKey, observer->updates[3].queueKey);
  EXPECT_EQ(observer->updates[6].transactionState, State::Failed);
  EXPECT_EQ(observer->updates[6].error->code, storeError::kPaymentNotAllowed);
  // Now that both waiting payments are settled, the observer's finish calls take effect and the
  // queue is empty.
  EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
}

// The first observer dies with its block, before the loop has run, so it hears nothing. Both
// transactions outlive the restart in the sandbox state, and the second observer gets them oldest
// first. "ask" arrives as Purchased, because it is offered in its current state and not in the
// deferred one it had before.
TEST_F(PaymentQueueTest, UnfinishedTransactionsAreOfferedToTheNextRunsObserver) {
  {
    auto observer = observe();
    PaymentQueue::defaultQueue().addPayment({"gems", 1});
    Sandbox::setOutcome("ask", Sandbox::Outcome::defer());
    PaymentQueue::defaultQueue().addPayment({"ask", 1});
  }
  env.restart();                         // killed before the store's answers arrived
  EXPECT_TRUE(Sandbox::approve("ask"));  // approved while no process listens

  auto observer = observe();
  env.runUntilIdle();
  ASSERT_EQ(observer->states(), (std::vector<State>{State::Purchased, State::Purchased}));
  EXPECT_EQ(observer->updates[0].payment.productIdentifier, "gems");
  EXPECT_EQ(observer->updates[1].payment.productIdentifier, "ask");
}

TEST_F(PaymentQueueTest, RestoreGivesNewTransactionsOfTheOriginalPurchases) {
  Sandbox::setConsumable("coins");
  // Stands for a purchase made elsewhere, so it is restorable without any payment in this test.
  Sandbox::addPurchaseHistory("vip", "1000000000000042");
  auto observer = observe();
  observer->finishOnUpdate = true;
  PaymentQueue::defaultQueue().addPayment({"coins", 1});
  env.runUntilIdle();
  // Drops the reports of the "coins" purchase, so that index 0 below is the first restored
  // transaction. "coins" is in the purchase history too, but as a consumable it is not restored.
  observer->updates.clear();

  PaymentQueue::defaultQueue().restoreCompletedTransactions();
  env.runUntilIdle();
  ASSERT_EQ(observer->states(), std::vector<State>{State::Restored});
  const auto& restored = observer->updates[0];
  EXPECT_EQ(restored.payment.productIdentifier, "vip");
  ASSERT_TRUE(restored.originalTransaction);
  EXPECT_EQ(restored.originalTransaction->transactionIdentifier, "1000000000000042");
  // The restored transaction has an identifier of its own; the old one is reached only through
  // originalTransaction.
  EXPECT_NE(restored.transactionIdentifier, "1000000000000042");
  EXPECT_EQ(observer->restoresFinished, 1);

  Sandbox::failRestores(Error(storeError::kDomain, storeError::kUnknown, "no network"));
  PaymentQueue::defaultQueue().restoreCompletedTransactions();
  env.runUntilIdle();
  ASSERT_EQ(observer->restoreErrors.size(), 1u);
  // Still 1 from the first restore: a failed restore reports its error in place of the finished
  // call, not in addition to it. The count below includes both attempts.
  EXPECT_EQ(observer->restoresFinished, 1);
  EXPECT_EQ(Sandbox::restoreCount(), 2);
}

TEST_F(PaymentQueueTest, RenewalNamesTheFirstPurchaseAsItsOriginal) {
  auto observer = observe();
  observer->finishOnUpdate = true;
  // There is no purchase to renew yet, so nothing is created or reported.
  EXPECT_FALSE(Sandbox::renew("monthly"));
  PaymentQueue::defaultQueue().addPayment({"monthly", 1});
  env.runUntilIdle();
  EXPECT_TRUE(Sandbox::renew("monthly"));
  env.runUntilIdle();
  // Purchasing and Purchased from the payment, then the renewal. The purchase was already finished
  // by the observer, yet it can still serve as the original, because finishing does not touch the
  // purchase history.
  ASSERT_EQ(observer->updates.size(), 3u);
  ASSERT_TRUE(observer->updates[2].originalTransaction);
  EXPECT_EQ(observer->updates[2].originalTransaction->transactionIdentifier,
            observer->updates[1].transactionIdentifier);
}

TEST_F(PaymentQueueTest, DeliveryDecidesDelayAndThread) {
  Sandbox::setDelivery(StoreDelivery::offMain(500ms));
  auto observer = observe();
  PaymentQueue::defaultQueue().addPayment({"gems", 1});
  // One millisecond short of the 500 ms delay nothing may have arrived; the next step completes it
  // and both updates come together.
  env.advance(499ms);
  EXPECT_TRUE(observer->updates.empty());
  env.advance(1ms);
  EXPECT_EQ(observer->updates.size(), 2u);
  // Two entries, because Purchasing and Purchased are delivered in separate calls, and neither ran
  // on the main thread.
  EXPECT_EQ(observer->onMain, (std::vector<bool>{false, false}));
}

TEST_F(PaymentQueueTest, PaymentsPermissionAndReceiptPath) {
  EXPECT_TRUE(PaymentQueue::canMakePayments());
  Sandbox::setCanMakePayments(false);
  EXPECT_FALSE(PaymentQueue::canMakePayments());
  ASSERT_TRUE(PaymentQueue::appStoreReceiptPath());
  EXPECT_EQ(PaymentQueue::appStoreReceiptPath()->find("sandboxReceipt"), std::string::npos);
  Sandbox::setReceiptPath("/app/StoreKit/sandboxReceipt");
  EXPECT_EQ(PaymentQueue::appStoreReceiptPath(), "/app/StoreKit/sandboxReceipt");
  // An explicit none is not a return to the default path: it means that there is no receipt.
  Sandbox::setReceiptPath(std::nullopt);
  EXPECT_EQ(PaymentQueue::appStoreReceiptPath(), std::nullopt);
}

TEST_F(PaymentQueueTest, RemovedObserversHearNothing) {
  // The test still owns the observer after its removal, so the silence below comes from the
  // removal and not from an expired weak reference.
  auto observer = observe();
  PaymentQueue::defaultQueue().removeTransactionObserver(observer.get());
  PaymentQueue::defaultQueue().addPayment({"gems", 1});
  env.runUntilIdle();
  EXPECT_TRUE(observer->updates.empty());
}

}  // namespace
}  // namespace orvane::platform

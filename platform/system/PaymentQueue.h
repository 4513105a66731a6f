#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/PaymentTransaction.h"
#include "platform/system/StoreDelivery.h"

namespace orvane::platform {

class PaymentQueue;

// SKPaymentTransactionObserver.
class PaymentTransactionObserver {
 public:
  virtual ~PaymentTransactionObserver() = default;
  // paymentQueue:updatedTransactions:
  virtual void updatedTransactions(PaymentQueue& /*queue*/,
                                   const std::vector<PaymentTransaction>& /*transactions*/) {}
  // paymentQueueRestoreCompletedTransactionsFinished:
  virtual void restoreCompletedTransactionsFinished(PaymentQueue& /*queue*/) {}
  // paymentQueue:restoreCompletedTransactionsFailedWithError:
  virtual void restoreCompletedTransactionsFailedWithError(PaymentQueue& /*queue*/,
                                                           const Error& /*error*/) {}
};

// The store's payment queue (SKPaymentQueue defaultQueue). What the store charged stays in the
// queue until the application finishes it, across process runs: an observer added in a later run
// is offered every unfinished transaction. Observers are held weakly. Callable from any thread;
// observers are called as the sandbox's delivery says.
class PaymentQueue : public std::enable_shared_from_this<PaymentQueue>,
                     public SharedInstance<PaymentQueue> {
 public:
  explicit PaymentQueue(Key) {}
  static PaymentQueue& defaultQueue() { return ref(); }

  static bool canMakePayments();

  void addTransactionObserver(const std::weak_ptr<PaymentTransactionObserver>& observer);
  void removeTransactionObserver(const PaymentTransactionObserver* observer);

  void addPayment(const Payment& payment);
  void restoreCompletedTransactions();
  // Purchasing and deferred transactions cannot be finished.
  void finishTransaction(const PaymentTransaction& transaction);
  // The unfinished transactions, oldest first.
  std::vector<PaymentTransaction> transactions() const;

  // The application's receipt file (NSBundle appStoreReceiptURL); none before the store wrote one.
  static std::optional<std::string> appStoreReceiptPath();

  // The control side: how the store answers payments and restores, and what reached it.
  struct Sandbox {
    // What the store does with a payment.
    struct Outcome {
      enum class Kind { Purchase, Fail, Defer, Hold };
      Kind kind = Kind::Purchase;
      int64_t errorCode = 0;  // storeError code of a failure

      static Outcome purchase() { return {Kind::Purchase, 0}; }
      static Outcome fail(int64_t code) { return {Kind::Fail, code}; }
      // Waits for approval (Ask to Buy): deferred until approve() or decline().
      static Outcome defer() { return {Kind::Defer, 0}; }
      // Stays "purchasing" until approve() or decline().
      static Outcome hold() { return {Kind::Hold, 0}; }
    };

    static void setCanMakePayments(bool can);
    // The outcome of payments for every product without one of its own. Default: purchase.
    static void setOutcome(Outcome outcome);
    static void setOutcome(const std::string& productIdentifier, Outcome outcome);
    // Default: on the main thread, at once.
    static void setDelivery(StoreDelivery delivery);

    // Charges the oldest waiting (deferred or held) payment of the product, or fails it with
    // `errorCode`; the observers present hear it, or else the next one. False when none waits.
    static bool approve(const std::string& productIdentifier);
    static bool decline(const std::string& productIdentifier, int64_t errorCode);
    // A renewal of the product's subscription: a new purchased transaction whose original is the
    // product's first purchase (none before one).
    static bool renew(const std::string& productIdentifier);

    // Products whose purchases the store never restores (consumables).
    static void setConsumable(const std::string& productIdentifier);
    // A purchase made elsewhere (another device, an earlier installation), restorable.
    static void addPurchaseHistory(const std::string& productIdentifier,
                                   const std::string& transactionIdentifier);
    // Restores fail with `error` from now on; none: they succeed.
    static void failRestores(std::optional<Error> error);

    // Default: "<home>/StoreKit/receipt", the store's production receipt; "sandboxReceipt" for a
    // test-flight or development build; none: no receipt yet.
    static void setReceiptPath(std::optional<std::string> path);

    static std::vector<Payment> payments();
    static int restoreCount();
    static std::vector<PaymentTransaction> finished();
    static std::vector<PaymentTransaction> unfinished();

    static void reset();
  };

 private:
  void deliver(const std::vector<PaymentTransaction>& transactions);
  static void deliverToDefaultQueue(const std::vector<PaymentTransaction>& transactions);

  mutable std::mutex mutex_;  // guards observers_
  std::vector<std::weak_ptr<PaymentTransactionObserver>> observers_;
  std::vector<std::shared_ptr<PaymentTransactionObserver>> liveObservers() const;
};

}  // namespace orvane::platform

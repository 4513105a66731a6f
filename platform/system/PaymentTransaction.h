#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/system/StoreProduct.h"

namespace orvane::platform {

// The store's error domain and the codes its transactions fail with (SKErrorDomain).
namespace storeError {
inline constexpr const char* kDomain = "SKErrorDomain";
inline constexpr int64_t kUnknown = 0;
inline constexpr int64_t kClientInvalid = 1;
inline constexpr int64_t kPaymentCancelled = 2;
inline constexpr int64_t kPaymentInvalid = 3;
inline constexpr int64_t kPaymentNotAllowed = 4;
inline constexpr int64_t kStoreProductNotAvailable = 5;
inline constexpr int64_t kCloudServiceNetworkConnectionFailed = 7;
}  // namespace storeError

// A request to buy a product (SKPayment).
struct Payment {
  std::string productIdentifier;
  int64_t quantity = 1;

  static Payment paymentWithProduct(const StoreProduct& product);  // paymentWithProduct:

  bool operator==(const Payment&) const = default;
};

// SKPaymentTransactionState.
enum class PaymentTransactionState : int64_t {
  Purchasing = 0,
  Purchased = 1,
  Failed = 2,
  Restored = 3,
  Deferred = 4,
};

// "purchasing", "purchased", "failed", "restored", "deferred".
const char* paymentTransactionStateName(PaymentTransactionState state);

// One transaction of the payment queue as the queue reported it (SKPaymentTransaction). Each
// update is a new snapshot; snapshots of one transaction share its queue key, which is what
// PaymentQueue::finishTransaction() goes by.
struct PaymentTransaction {
  PaymentTransactionState transactionState = PaymentTransactionState::Purchasing;
  Payment payment;
  // Given once the store has charged (purchased, restored); none while purchasing, deferred or
  // after most failures.
  std::optional<std::string> transactionIdentifier;
  // The purchase a restored transaction (or a renewal) stands for; null for a first purchase.
  std::shared_ptr<const PaymentTransaction> originalTransaction;
  // Set for a failed transaction, in the store's domain.
  std::optional<Error> error;
  std::optional<int64_t> transactionDate;  // wall ms, once charged
  // The queue's own name for the transaction.
  uint64_t queueKey = 0;
};

}  // namespace orvane::platform

#include "platform/system/PaymentTransaction.h"

namespace orvane::platform {

Payment Payment::paymentWithProduct(const StoreProduct& product) {
  return Payment{product.productIdentifier, 1};
}

const char* paymentTransactionStateName(PaymentTransactionState state) {
  switch (state) {
    case PaymentTransactionState::Purchasing:
      return "purchasing";
    case PaymentTransactionState::Purchased:
      return "purchased";
    case PaymentTransactionState::Failed:
      return "failed";
    case PaymentTransactionState::Restored:
      return "restored";
    case PaymentTransactionState::Deferred:
      return "deferred";
  }
  return "unknown";
}

}  // namespace orvane::platform

// The payment queue's transactions: delivery, records, analytics and finishing.

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/analytics/push/OVFirebaseManager.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "sdk/purchases/purchase/OVPurchaseRevenueReporter.h"
#include "sdk/purchases/verify/OVInAppVerifyManager.h"

namespace orvane {
namespace {

constexpr KVLogTag kTag = KVLogTagIAP;
using State = platform::PaymentTransactionState;

void track(const char* name, const Json& properties) {
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(name, properties);
}

// The AppLovin event goes to the MAX manager, reached by name.
void trackAppLovinPurchase(const std::string& productId, const std::string& transactionId,
                           bool isRestore) {
  // Looked up at run time, so the purchase code needs no header of the ad manager and a build
  // without it just skips the event.
  auto& registry = platform::ClassRegistry::shared();
  const char* selector = "+trackAppLovinEvent:parameters:";
  if (!registry.responds("OrvaneMAXManager", selector)) {
    KVLogUtils::debug(kTag, "[OVInAppPurchaseManager] 未找到OrvaneMAXManager，跳过AppLovin事件");
    return;
  }
  registry.call("OrvaneMAXManager", selector,
                {Json("purchase"), Json{{"product_id", productId},
                                        {"transaction_id", transactionId},
                                        {"is_restore", isRestore ? 1 : 0}}});
}

// Reached for purchases only: trackPurchaseSuccessOnce leaves these configured events out for a
// restore.
void trackConfiguredPurchaseEvents(const std::string& productId) {
  OVFirebaseManager::shareFirebaseManager().reportConfiguredFirebaseEventForPurchaseProductId(
      productId);
  OVAdjustManager::sharedManager().trackConfiguredPurchaseEventWithProductId(Json(productId));
}

}  // namespace

// Entry point for the queue's updates. Off the main thread, the list is copied into a block and
// handled there later, because the sets and flags below have no lock of their own; the order of
// the transactions is kept.
void OVInAppPurchaseManager::updatedTransactions(
    platform::PaymentQueue& /*queue*/,
    const std::vector<platform::PaymentTransaction>& transactions) {
  if (!platform::dispatch::isMainThread()) {
    platform::dispatch::mainQueue().async([weak = weak_from_this(), transactions] {
      if (auto self = weak.lock()) {
        self->updatedTransactions(platform::PaymentQueue::defaultQueue(), transactions);
      }
    });
    return;
  }
  for (const auto& transaction : transactions) processTransaction(transaction);
}

// One handler per state. Purchasing needs no action: the transaction comes back with another state
// when its outcome is known.
void OVInAppPurchaseManager::processTransaction(const platform::PaymentTransaction& transaction) {
  const std::string keyId = keyIdOf(transaction);
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 交易更新: %@ 状态=%s 商品=%@", keyId,
                   platform::paymentTransactionStateName(transaction.transactionState),
                   transaction.payment.productIdentifier);
  switch (transaction.transactionState) {
    case State::Purchased:
      handlePurchased(transaction);
      break;
    case State::Failed:
      handleFailed(transaction);
      break;
    case State::Restored:
      handleRestored(transaction);
      break;
    case State::Deferred:
      handleDeferred(transaction);
      break;
    case State::Purchasing:
      break;
  }
}

// True while a restore runs, whatever the transaction, and afterwards for key ids that are pending
// or that handleRestored has seen. A purchase that completes during a restore is therefore treated
// as restored.
bool OVInAppPurchaseManager::isRestoreCompletionForTransactionId(const std::string& keyId) const {
  return isResume_ == 1 || pendingRestoreTransactionIds_.count(keyId) ||
         processedRestoreTransactionIds_.count(keyId);
}

void OVInAppPurchaseManager::finish(const platform::PaymentTransaction& transaction) {
  platform::PaymentQueue::defaultQueue().finishTransaction(transaction);
}

// For callers that hold a key id and not the transaction. Renewals can share a key id, so every
// queued match is finished.
void OVInAppPurchaseManager::finishQueued(const std::string& keyId) {
  for (const auto& queued : platform::PaymentQueue::defaultQueue().transactions()) {
    if (keyIdOf(queued) == keyId) finish(queued);
  }
}

// The set answers lookups and the list keeps the order for the closing event; adding through here
// keeps the two in step and free of duplicates.
void OVInAppPurchaseManager::addRestoredProduct(const std::string& productId) {
  if (restoredProductIds_.insert(productId).second) restoredProductOrder_.push_back(productId);
}

void OVInAppPurchaseManager::handlePurchased(const platform::PaymentTransaction& transaction) {
  const std::string& productId = transaction.payment.productIdentifier;
  const std::string keyId = keyIdOf(transaction);
  const int64_t type = getProductType(productId);
  // A purchase found unfinished at start (killed before delivery, or approved in a later run) is
  // delivered like any other: the player paid for it.
  if (type == kSubscription) {
    // Empty when the transaction refers to no earlier one, as with a first purchase.
    const std::string original =
        transaction.originalTransaction
            ? transaction.originalTransaction->transactionIdentifier.value_or("")
            : "";
    // The key id alone cannot tell renewals apart. With a first transaction T1 and a renewal T2,
    // the renewal's key is "vip_week|T2|T1", which is new, so it is delivered; the same T2 handed
    // in again is not.
    const std::string key =
        productId + "|" + transaction.transactionIdentifier.value_or("") + "|" + original;
    // The key is stored before delivery. A repeat is still finished, or it would stay in the
    // queue.
    if (!processedSubscriptionTransactionKeys_.insert(key).second) {
      finish(transaction);
      return;
    }
  }
  const bool isRestore = isRestoreCompletionForTransactionId(keyId);
  // Sent once per key id, so a renewal, which shares the key id of the original purchase, adds no
  // second event.
  if (paymentSuccessSent_.insert(keyId).second) {
    track("Billing_payment_success", Json{{"w_product_id", productId},
                                          {"w_order_p_id", keyId},
                                          {"w_transaction_id", keyId},
                                          {"w_product_type", getProductTypeString(type)},
                                          {"w_is_restore", isRestore ? 1 : 0}});
  }
  if (type == kSubscription) {
    // A subscription in the Purchased state is delivered as a purchase, even if the event above
    // was marked as a restore.
    deliverSubscription(transaction, false);
    return;
  }
  // The record is already there, for example when the run ended after the record was saved but
  // before the transaction was finished. The delegate is told again, but no revenue or purchase
  // event is repeated.
  if (type == kNonConsumable && isProductPurchased(productId)) {
    finish(transaction);
    notifySuccess(productId, keyId, isRestore);
    activePurchaseProductIds_.erase(productId);
    return;
  }
  // Not added while a restore runs: the transaction then counts as a restore, and
  // completeTransactionWithTransactionId would find the product in the set and drop it
  // undelivered.
  if (type == kNonConsumable && isResume_ != 1) addRestoredProduct(productId);
  completeTransactionWithTransactionId(keyId, productId, receiptType());
}

void OVInAppPurchaseManager::reportRevenue(const std::string& receipt, const std::string& productId,
                                           const std::string& keyId) {
  // Decided by the running restore and not by a flag from the caller, so a purchase completing
  // during a restore sends no Adjust revenue either.
  if (isResume_ == 1) return;
  OVPurchaseRevenueReporter::sharedReporter().reportAdjustRevenue(receipt, productId, keyId);
  // The purchase is over, so its id is forgotten; the id of another product is left in place.
  if (productId_ == productId) productId_.clear();
}

void OVInAppPurchaseManager::trackIapSuccess(const std::string& productId, const std::string& keyId,
                                             const std::string& receipt) {
  track("SDK_iap_success", Json{{"w_product_id", productId},
                                {"w_product_type", getProductTypeString(getProductType(productId))},
                                {"w_transaction_id", keyId},
                                {"w_receipt_type", receipt}});
}

// The caller picks the set by delivery path, so a key id is reported once per path and not once
// overall. A renewal keeps its key id and is stopped here, although the delegate still hears of
// it.
void OVInAppPurchaseManager::trackPurchaseSuccessOnce(std::set<std::string>& onceSet,
                                                      const std::string& productId,
                                                      const std::string& keyId, bool isRestore) {
  if (!onceSet.insert(keyId).second) return;
  track("Billing_purchase_success", Json{{"w_product_id", productId},
                                         {"w_order_p_id", keyId},
                                         {"w_is_restore", isRestore ? 1 : 0}});
  trackAppLovinPurchase(productId, keyId, isRestore);
  if (!isRestore) trackConfiguredPurchaseEvents(productId);
}

// Restores pass through notifyRestored and its one event per product; purchases have no such
// filter here, so callers must drop repeats first.
void OVInAppPurchaseManager::notifySuccess(const std::string& productId,
                                           const std::string& transactionId, bool isRestore) {
  if (isRestore) {
    notifyRestored(productId, transactionId);
    return;
  }
  if (auto target = delegate()) target->didSuccessInAppPurchase(nullptr, productId, transactionId);
}

// Delivers a subscription without waiting for the server. Purchases come from handlePurchased
// after its check for repeats, restores from handleRestored after its check of the restored set.
void OVInAppPurchaseManager::deliverSubscription(const platform::PaymentTransaction& transaction,
                                                 bool isRestore) {
  const std::string& productId = transaction.payment.productIdentifier;
  const std::string keyId = keyIdOf(transaction);
  const std::string transactionId = transaction.transactionIdentifier.value_or("");
  const std::string receipt = receiptType();
  // Finished before the events: what is still owed to the server is kept by the verify manager and
  // does not depend on the queue.
  finish(transaction);
  activePurchaseProductIds_.erase(productId);
  // Delivered at once; the acknowledgement follows and is retried until the server takes it.
  reportRevenue(receipt, productId, keyId);
  trackIapSuccess(productId, keyId, receipt);
  // Separate sets, so restoring a subscription bought earlier in this run still reports its
  // restore.
  trackPurchaseSuccessOnce(
      isRestore ? purchaseSuccessRestoredSubscription_ : purchaseSuccessSubscription_, productId,
      keyId, isRestore);
  OVPurchaseRevenueReporter::sharedReporter().trackBillingRevenue(productId, keyId, isRestore,
                                                                  eventCodeForProduct(productId));
  // From here on handleRestored only finishes further transactions of this product, so a history
  // with many renewals leads to one delivery.
  if (isRestore) addRestoredProduct(productId);
  // A purchase reports the transaction's own id, which tells a renewal from the first purchase; a
  // restore reports the key id.
  notifySuccess(productId, isRestore ? keyId : transactionId, isRestore);
  OVInAppVerifyManager::sharedManager().acknowledgeSubscriptionLater(keyId);
}

// Completes a purchase that is not a subscription from its key id alone; the transaction itself
// may or may not still be in the queue.
void OVInAppPurchaseManager::completeTransactionWithTransactionId(const std::string& keyId,
                                                                  const std::string& productId,
                                                                  const std::string& receipt) {
  const bool isRestore = isRestoreCompletionForTransactionId(keyId);
  const int64_t type = getProductType(productId);
  // Nothing is delivered twice: a product already restored, or a non-consumable with a record, is
  // only finished. For a non-consumable this must be checked before its record is saved below.
  if ((isRestore && restoredProductIds_.count(productId)) ||
      (type == kNonConsumable && (isProductRestored(productId) || isProductPurchased(productId)))) {
    finishQueued(keyId);
    pendingRestoreTransactionIds_.erase(keyId);
    return;
  }
  // Settled once, before the events, because it chooses the set for the purchase event, the place
  // of the revenue event and whether there is a transaction to finish.
  bool queued = false;
  for (const auto& transaction : platform::PaymentQueue::defaultQueue().transactions()) {
    if (keyIdOf(transaction) == keyId) queued = true;
  }
  auto& reporter = OVPurchaseRevenueReporter::sharedReporter();
  const std::string eventCode = eventCodeForProduct(productId);
  reportRevenue(receipt, productId, keyId);
  // The revenue event is sent once on either path: before the purchase event here, or after it
  // further down if the transaction is queued.
  if (!queued) reporter.trackBillingRevenue(productId, keyId, isRestore, eventCode);
  trackIapSuccess(productId, keyId, receipt);
  if (type == kNonConsumable) {
    // Saved before the delegate is told and the transaction is finished. If the run ends in
    // between, the queue still holds the transaction and handlePurchased finds the record.
    savePurchaseRecord(productId);
    addRestoredProduct(productId);
    if (isRestore) saveRestoredRecord(productId);
  } else if (isRestore) {
    addRestoredProduct(productId);
  }
  trackPurchaseSuccessOnce(queued ? purchaseSuccessQueued_ : purchaseSuccessUnqueued_, productId,
                           keyId, isRestore);
  if (queued) reporter.trackBillingRevenue(productId, keyId, isRestore, eventCode);
  notifySuccess(productId, keyId, isRestore);
  // Finished last, so a transaction leaves the queue only after its records are saved and the
  // delegate has been told.
  if (queued) finishQueued(keyId);
  activePurchaseProductIds_.erase(productId);
  pendingRestoreTransactionIds_.erase(keyId);
}

void OVInAppPurchaseManager::handleFailed(const platform::PaymentTransaction& transaction) {
  const std::string& productId = transaction.payment.productIdentifier;
  // A transaction without an error gives code 0, which is reported as "unknown".
  const int64_t code = transaction.error ? transaction.error->code : 0;
  // Code 2, for example, gives "user_cancelled" and the message for a cancelled transaction; a
  // code outside 1 to 4 gives "unknown" and the general message.
  const char* errorType = code == 1   ? "client_invalid"
                          : code == 2 ? "user_cancelled"
                          : code == 3 ? "payment_invalid"
                          : code == 4 ? "payment_not_allowed"
                                      : "unknown";
  const std::string message = code == 2 ? "用户取消交易" : "交易失败";
  // The code is sent as text here and as a number in the next event.
  track("Billing_purchase_failed", Json{{"w_product_id", productId},
                                        {"w_error_type", errorType},
                                        {"w_error_code", std::to_string(code)},
                                        {"w_error_msg", message}});
  track("SDK_iap_fail", Json{{"w_product_id", productId},
                             {"w_product_type", getProductTypeString(getProductType(productId))},
                             {"w_error_message", message},
                             {"w_error_code", code}});
  if (auto target = delegate()) {
    // The store's code is kept, but domain and message are the manager's own.
    target->didFailInAppPurchase(nullptr, productId, Error(kErrorDomain, code, message));
  }
  activePurchaseProductIds_.erase(productId);
  // A failed transaction must be finished too, or the queue would keep it.
  finish(transaction);
}

void OVInAppPurchaseManager::handleDeferred(const platform::PaymentTransaction& transaction) {
  // Waiting for approval: this purchase ends for now, and is delivered when the store approves it.
  // The transaction stays in the queue.
  const std::string& productId = transaction.payment.productIdentifier;
  failPurchase(productId, kPurchaseDeferred, "交易等待批准，批准后将自动发放");
}

}  // namespace orvane

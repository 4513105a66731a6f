// Restores: one product or everything, with their refusals and closing events.

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"

namespace orvane {
namespace {

constexpr KVLogTag kTag = KVLogTagIAP;

void track(const char* name, const Json& properties) {
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(name, properties);
}

}  // namespace

// Logs a refusal or failure and passes it to the delegate if one is set. It leaves the running
// flags alone, so refusing a second call does not disturb the restore in progress.
void OVInAppPurchaseManager::failRestore(const std::string& productId, int64_t code,
                                         const std::string& message) {
  KVLogUtils::warning(kTag, "[OVInAppPurchaseManager] 恢复购买失败: %@ code=%lld %@", productId,
                      static_cast<long long>(code), message);
  if (auto target = delegate()) {
    target->didFailRestoreInAppPurchase(nullptr, productId, Error(kErrorDomain, code, message));
  }
}

// An absent or empty id asks for everything. The first two refusals come before the begin event,
// so the delegate hears only the failure; the refusals of a single product come after it, as a
// begin followed by a failure.
void OVInAppPurchaseManager::restoreInAppPurchase(const std::optional<std::string>& requested) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::string productId = requested.value_or("");
  if (singleRestoreRunning_ || fullRestoreRunning_) {
    failRestore(productId, kRestoreRunning, "恢复购买正在进行中，请勿重复操作");
    return;
  }
  // notifyRestored sets this flag for whichever product it reports, so a full restore is also
  // refused after a single product was restored.
  if (productId.empty() && restoreSuccessNotified_) {
    failRestore(productId, kAlreadyRestored, "商品已恢复过");
    return;
  }
  track("Billing_purchase_request", Json{{"w_product_id", productId}, {"w_is_restore", 1}});
  if (auto target = delegate()) target->didBeginRestoreInAppPurchase(nullptr, productId);
  const bool nonConsumable = !productId.empty() && getProductType(productId) == kNonConsumable;
  if (productId.empty()) {
    fullRestoreRunning_ = true;
  } else {
    // This set also takes newly bought non-consumables, so buying one and then restoring it in the
    // same run is refused here, before the record checks below.
    if (restoredProductIds_.count(productId)) {
      failRestore(productId, kAlreadyRestored, "商品已恢复过");
      return;
    }
    if (nonConsumable && isProductRestored(productId)) {
      failRestore(productId, kRestoredInThisInstallation, "该商品在此次安装中已恢复过");
      return;
    }
    if (nonConsumable && isProductPurchased(productId)) {
      failRestore(productId, kOwnedByPurchase, "该商品已通过购买获得，无需恢复");
      return;
    }
    // Set only once no refusal is left: the closing callbacks clear the flag, and a refused
    // request does not reach the queue that calls them.
    singleRestoreRunning_ = true;
  }
  // The state the callbacks read is set before the queue is asked. While isResume_ is 1, arriving
  // transactions count as restores and reportRevenue sends nothing.
  isResume_ = 1;
  isReuse_ = false;
  didReceiveRestoreTransaction_ = false;
  // Kept for the closing callbacks, which are not told the product; empty for a full restore.
  productId_ = productId;
  notifiedRestoreProductIds_.clear();
  if (nonConsumable) clearPurchaseRecord(productId);
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 开始恢复购买: %@",
                   productId.empty() ? std::string("全部") : productId);
  platform::PaymentQueue::defaultQueue().restoreCompletedTransactions();
}

void OVInAppPurchaseManager::notifyRestored(const std::string& productId,
                                            const std::string& transactionId) {
  // One event per product and restore: the set is emptied when a restore starts, so a second
  // transaction of the same product stops here.
  if (!notifiedRestoreProductIds_.insert(productId).second) return;
  restoreSuccessNotified_ = true;
  if (auto target = delegate()) {
    target->didSuccessRestoreInAppPurchase(nullptr, productId, transactionId);
  }
}

void OVInAppPurchaseManager::handleRestored(const platform::PaymentTransaction& transaction) {
  const std::string& productId = transaction.payment.productIdentifier;
  const std::string keyId = keyIdOf(transaction);
  // Set even for a transaction that is dropped below, so the closing callback does not claim that
  // nothing was bought.
  didReceiveRestoreTransaction_ = true;
  // Lets isRestoreCompletionForTransactionId recognise this key id after the restore has closed
  // and isResume_ is back to 0.
  processedRestoreTransactionIds_.insert(keyId);
  // With two past transactions of one product, the first is delivered and the second only
  // finished, which takes it off the queue.
  if (restoredProductIds_.count(productId)) {
    finish(transaction);
    return;
  }
  switch (getProductType(productId)) {
    case kSubscription:
      // deliverSubscription finishes the transaction and adds the product to the restored set
      // itself.
      deliverSubscription(transaction, true);
      return;
    case kNonConsumable:
      if (isProductRestored(productId) || isProductPurchased(productId)) {
        finish(transaction);
        return;
      }
      // Both records are saved before the delegate is told, so a delegate that asks about
      // ownership in its callback gets the new answer.
      savePurchaseRecord(productId);
      saveRestoredRecord(productId);
      addRestoredProduct(productId);
      // A restored transaction that arrives outside a running restore is recorded and finished
      // without a delegate event.
      if (isResume_ == 1) notifyRestored(productId, keyId);
      finish(transaction);
      return;
    // Other product types are counted and finished, with no event to the delegate.
    default:
      addRestoredProduct(productId);
      finish(transaction);
      return;
  }
}

void OVInAppPurchaseManager::restoreCompletedTransactionsFinished(platform::PaymentQueue& queue) {
  if (!platform::dispatch::isMainThread()) {
    // Manager state is changed on the main thread only. The weak reference lets the manager go
    // away before the block runs, and the default queue stands in for the reference, which is not
    // captured.
    platform::dispatch::mainQueue().async([weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        self->restoreCompletedTransactionsFinished(platform::PaymentQueue::defaultQueue());
      }
    });
    return;
  }
  (void)queue;
  // Cleared before the delegate can be called, so that it may start another restore from its
  // callback.
  isResume_ = 0;
  singleRestoreRunning_ = false;
  fullRestoreRunning_ = false;
  std::string products;
  // Joined in the order of addition, such as "a,b". List and count cover what was added since the
  // manager began, not just this restore.
  for (const auto& id : restoredProductOrder_) products += (products.empty() ? "" : ",") + id;
  track("SDK_iap_restore_success",
        Json{{"w_restored_count", restoredProductIds_.size()}, {"w_restored_products", products}});
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 恢复购买完成: %@", products);
  // The success event above is sent even with nothing restored. The failure needs both conditions:
  // a transaction that arrived but was dropped is enough to suppress it.
  if (notifiedRestoreProductIds_.empty() && !didReceiveRestoreTransaction_) {
    failRestore(productId_, kNoProduct, "恢复失败，您未购买过该商品");
  }
}

void OVInAppPurchaseManager::restoreCompletedTransactionsFailedWithError(
    platform::PaymentQueue& queue, const Error& error) {
  if (!platform::dispatch::isMainThread()) {
    // The error is copied, since the caller's reference may be gone when the block runs.
    platform::dispatch::mainQueue().async([weak = weak_from_this(), error] {
      if (auto self = weak.lock()) {
        self->restoreCompletedTransactionsFailedWithError(platform::PaymentQueue::defaultQueue(),
                                                          error);
      }
    });
    return;
  }
  (void)queue;
  isResume_ = 0;
  singleRestoreRunning_ = false;
  fullRestoreRunning_ = false;
  track("SDK_iap_restore_fail",
        Json{{"w_error_code", error.code}, {"w_error_message", error.message}});
  KVLogUtils::warning(kTag, "[OVInAppPurchaseManager] 恢复购买失败: %@",
                      error.localizedDescription());
  // The store's error goes on unchanged, with its own domain and code, unlike the refusals, which
  // failRestore builds in the manager's domain.
  if (auto target = delegate()) target->didFailRestoreInAppPurchase(nullptr, productId_, error);
}

}  // namespace orvane

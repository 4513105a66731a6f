/*
 * Runs a purchase from launch to payment queue on the main thread, and sorts the store's product
 * answers between one background prefetch and the running purchases. A launch stores the product
 * id in productId_, keeps its request in purchaseRequests_ and waits; the answer is matched to its
 * request by address, checked, and turned into a payment. Failures after the launch go to
 * analytics and then to the delegate through failPurchase. Ownership of non-consumables is read
 * from two id lists in the user defaults, which survive a restart. didCreate must run once a
 * shared_ptr owns the object, since the observer and request delegates are weak pointers to it.
 */
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"

#include <algorithm>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/UserDefaults.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/purchases/catalogue/OVInAppPurchaseHandleManager.h"
#include "sdk/purchases/catalogue/OVSubscriptionManager.h"
#include "sdk/purchases/purchase/OVPurchaseRevenueReporter.h"
#include "sdk/purchases/verify/OVInAppVerifyManager.h"

namespace orvane {
namespace {

constexpr KVLogTag kTag = KVLogTagIAP;

// Puts the comma before each part except the first, so {"a", "b"} gives "a,b" and an empty list
// gives "".
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : ",") + part;
  return text;
}

// A missing key gives an empty list, and entries that are not strings are skipped, so callers need
// no check of their own.
std::vector<std::string> storedIds(const char* key) {
  std::vector<std::string> ids;
  if (auto stored = platform::UserDefaults::standardUserDefaults().arrayForKey(key)) {
    for (const auto& entry : *stored) {
      if (entry.is_string()) ids.push_back(entry.get<std::string>());
    }
  }
  return ids;
}

void storeIds(const char* key, const std::vector<std::string>& ids) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(Json(ids), key);
  defaults.synchronize();
}

// Reads the whole list, appends and writes it back. An id already present causes no write, so
// saving the same product twice leaves one entry in its original place.
void addStoredId(const char* key, const std::string& id) {
  auto ids = storedIds(key);
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(id);
  storeIds(key, ids);
}

void removeStoredId(const char* key, const std::string& id) {
  auto ids = storedIds(key);
  // std::erase removes every copy and returns how many it removed; at 0 the stored list is
  // unchanged and the write is skipped.
  if (std::erase(ids, id) == 0) return;
  storeIds(key, ids);
}

bool hasStoredId(const char* key, const std::string& id) {
  const auto ids = storedIds(key);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

OVInAppPurchaseManager::~OVInAppPurchaseManager() {
  // Passes the raw pointer because weak_from_this() has already expired by the time the destructor
  // runs.
  if (auto queue = platform::PaymentQueue::existing()) queue->removeTransactionObserver(this);
}

void OVInAppPurchaseManager::didCreate() {
  // Registering here and not in the constructor matters: weak_from_this() is empty until a
  // shared_ptr owns the object.
  platform::PaymentQueue::defaultQueue().addTransactionObserver(weak_from_this());
  // Subscriptions delivered in an earlier run may still owe their acknowledgement.
  OVInAppVerifyManager::sharedManager().retryPendingAcknowledgements();
}

void OVInAppPurchaseManager::setDelegate(std::weak_ptr<OVAdDelegate> delegate) {
  delegate_ = std::move(delegate);
}

// MARK: Catalogue

int64_t OVInAppPurchaseManager::getProductType(const std::string& productId) {
  // The first classification of an id is kept, so later calls do not read the configuration again
  // while the entry exists.
  if (auto cached = productTypeCache_.find(productId); cached != productTypeCache_.end()) {
    return cached->second;
  }
  auto& reader = OVConfigReader::sharedInstance();
  OVSubscriptionManager::ensureConfigLoaded(reader);
  // Stays in force for an id found in none of the three lists. The lists are tried in order, so an
  // id in both the consumable and the subscription list counts as consumable.
  int64_t type = kConsumable;
  const auto listed = [&productId](const std::vector<OVIAPProductConfig>& products) {
    return std::any_of(products.begin(), products.end(), [&productId](const auto& product) {
      return product.productId == productId;
    });
  };
  if (listed(reader.consumableProducts())) {
    type = kConsumable;
  } else if (listed(reader.nonConsumableProducts())) {
    type = kNonConsumable;
  } else if (listed(reader.subscriptionProducts())) {
    type = kSubscription;
  }
  productTypeCache_[productId] = type;
  return type;
}

bool OVInAppPurchaseManager::isSubscriptionProduct(const std::string& productId) {
  return getProductType(productId) == kSubscription;
}

std::string OVInAppPurchaseManager::getProductTypeString(int64_t type) {
  switch (type) {
    case kConsumable:
      return "consumable";
    case kNonConsumable:
      return "non_consumable";
    case kSubscription:
      return "subscription";
    default:
      return "unknown";
  }
}

std::string OVInAppPurchaseManager::eventCodeForProduct(const std::string& productId) {
  // Asks OVSubscriptionManager first, and its yes outranks the type from getProductType. Otherwise
  // a non-consumable gives "2" and everything else "1".
  if (OVSubscriptionManager::isSubscriptionProduct(productId)) return "3";
  return getProductType(productId) == kNonConsumable ? "2" : "1";
}

std::optional<Json> OVInAppPurchaseManager::skproductInfo(const std::string& productId) const {
  return OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager().skproductInfo(productId);
}

void OVInAppPurchaseManager::prefetchIAPProductInfoIfNeeded() {
  // A non-null prefetchRequest_ means a prefetch is running, so a second call starts nothing. Both
  // the answer and the failure reset it, which allows the next prefetch.
  if (prefetchRequest_) {
    KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 商品预取已在进行中");
    return;
  }
  const auto ids = OVConfigReader::sharedInstance().allIAPProductIds();
  // The set drops duplicate ids: "a", "a", "b" in the configuration are requested and logged as 2
  // products.
  const std::set<std::string> set(ids.begin(), ids.end());
  if (ids.empty() || set.empty()) {
    KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 未配置内购商品，跳过预取");
    return;
  }
  prefetchRequest_ = std::make_shared<platform::ProductsRequest>(set);
  prefetchRequest_->setDelegate(weak_from_this());
  // The queued start holds only a weak pointer, so a request released before the main queue gets
  // to it is never started.
  std::weak_ptr<platform::ProductsRequest> request = prefetchRequest_;
  platform::dispatch::mainQueue().async([request] {
    if (auto live = request.lock()) live->start();
  });
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 开始预取商品信息: %lu个",
                   static_cast<unsigned long>(set.size()));
}

void OVInAppPurchaseManager::prefetchAnswered(const platform::ProductsResponse& response) {
  OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager().setProductIds(response.products);
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 预取商品完成: %lu个",
                   static_cast<unsigned long>(response.products.size()));
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 无效商品ID: %@",
                   joined(response.invalidProductIdentifiers));
  prefetchRequest_.reset();
}

// MARK: Records

void OVInAppPurchaseManager::savePurchaseRecord(const std::string& productId) {
  // Purchases and restores are stored under separate keys, so clearing one record leaves the other
  // as it was.
  addStoredId(kPurchasedProductsKey, productId);
}
void OVInAppPurchaseManager::saveRestoredRecord(const std::string& productId) {
  addStoredId(kRestoredProductsKey, productId);
}
void OVInAppPurchaseManager::clearPurchaseRecord(const std::string& productId) {
  removeStoredId(kPurchasedProductsKey, productId);
}
void OVInAppPurchaseManager::clearRestoredRecord(const std::string& productId) {
  removeStoredId(kRestoredProductsKey, productId);
}
bool OVInAppPurchaseManager::isProductPurchased(const std::string& productId) const {
  return hasStoredId(kPurchasedProductsKey, productId);
}
bool OVInAppPurchaseManager::isProductRestored(const std::string& productId) const {
  return hasStoredId(kRestoredProductsKey, productId);
}

// MARK: Buying

void OVInAppPurchaseManager::launchInAppPurchase(const std::string& productId) {
  ORVANE_ASSERT_MAIN_THREAD();
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(
      "Billing_purchase_request", Json{{"w_product_id", productId}, {"w_is_restore", 0}});
  // The delegate hears of the start before any check, so the early exits below also follow a begin
  // call with a success or a failure.
  if (auto target = delegate()) target->didBeginInAppPurchase(nullptr, productId);
  isResume_ = 0;
  productId_ = productId;
  // An owned non-consumable ends here as a success without asking the store. No transaction
  // exists, so the text "restored" is passed in place of its id.
  if (getProductType(productId) == kNonConsumable && isProductPurchased(productId)) {
    KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 非消耗型商品已拥有: %@", productId);
    if (auto target = delegate()) target->didSuccessInAppPurchase(nullptr, productId, "restored");
    return;
  }
  if (!platform::PaymentQueue::canMakePayments()) {
    failPurchase(productId, kPaymentsNotAllowed, "不允许程序内付费");
    return;
  }
  isGetList_ = false;
  auto request = std::make_shared<platform::ProductsRequest>(std::set<std::string>{productId});
  request->setDelegate(weak_from_this());
  // Stored before start() so that the answer finds its request; an answer whose request is not in
  // this list is ignored.
  purchaseRequests_.push_back(request);
  request->start();
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 请求商品信息: %@", productId);
}

void OVInAppPurchaseManager::failPurchase(const std::string& productId, int64_t code,
                                          const std::string& message, Json userInfo) {
  KVLogUtils::warning(kTag, "[OVInAppPurchaseManager] 内购失败: %@ code=%lld %@", productId,
                      static_cast<long long>(code), message);
  // Added to the caller's own entries, such as "type", and replaces a description already there.
  userInfo["NSLocalizedDescription"] = message;
  if (auto target = delegate()) {
    target->didFailInAppPurchase(nullptr, productId,
                                 Error(kErrorDomain, code, message, std::move(userInfo)));
  }
}

void OVInAppPurchaseManager::trackOrderCreateStatus(bool success, const std::string& code,
                                                    const std::string& message) {
  // Reports productId_, the product of the latest launch. w_order_p_id is filled only on success,
  // and w_is_restore is 1 only while isResume_ is 1.
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(
      "Billing_order_create_status", Json{{"w_product_id", productId_},
                                          {"w_is_success", success},
                                          {"w_order_p_id", success ? productId_ : ""},
                                          {"w_is_restore", isResume_ == 1 ? 1 : 0},
                                          {"w_error_code", code},
                                          {"w_error_msg", message}});
}

void OVInAppPurchaseManager::purchaseAnswered(const platform::ProductsResponse& response) {
  OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager().setProductIds(response.products);
  // An empty answer ends with -7. An answer that holds products but not the wanted one, say only
  // "b" when "a" was launched, passes this test and ends with -9 below.
  if (response.products.empty()) {
    trackOrderCreateStatus(false, "-7", "没有商品");
    failPurchase(productId_, kNoProduct, "没有商品");
    return;
  }
  // Points into response.products, so it is valid only while the response lives.
  const platform::StoreProduct* found = nullptr;
  for (const auto& product : response.products) {
    if (product.productIdentifier == productId_) found = &product;  // the last match
  }
  if (!found) {
    trackOrderCreateStatus(false, "-9", "商品信息获取失败");
    failPurchase(productId_, kProductInfoFailed, "商品信息获取失败",
                 Json{{"type", "product_info_failed"}});
    return;
  }
  // Checked again because the purchase may have been recorded between the launch and this
  // asynchronous answer.
  if (getProductType(productId_) == kNonConsumable && isProductPurchased(productId_)) {
    trackOrderCreateStatus(false, "-8", "该商品已购买");
    failPurchase(productId_, kAlreadyPurchased, "该商品已购买",
                 Json{{"type", "already_purchased"}});
    return;
  }
  trackOrderCreateStatus(true, "", "");
  // Marked active before the payment is queued, so the mark is in place when the first transaction
  // callback arrives.
  activePurchaseProductIds_.insert(productId_);
  platform::PaymentQueue::defaultQueue().addPayment(platform::Payment::paymentWithProduct(*found));
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 已加入支付队列: %@", productId_);
}

void OVInAppPurchaseManager::didReceiveResponse(platform::ProductsRequest& request,
                                                const platform::ProductsResponse& response) {
  // Off the main thread the call repeats itself on the main queue. The lambda owns the request and
  // a copy of the response, since the references may end with this call, and holds the manager
  // weakly so that a pending answer does not prolong its life.
  if (!platform::dispatch::isMainThread()) {
    platform::dispatch::mainQueue().async(
        [weak = weak_from_this(), request = request.shared_from_this(), response] {
          if (auto self = weak.lock()) self->didReceiveResponse(*request, response);
        });
    return;
  }
  if (&request == prefetchRequest_.get()) {
    prefetchAnswered(response);
    return;
  }
  const auto found =
      std::find_if(purchaseRequests_.begin(), purchaseRequests_.end(),
                   [&request](const auto& running) { return running.get() == &request; });
  if (found == purchaseRequests_.end()) return;
  // Erasing drops the list's reference; this copy keeps the request alive until the answer has
  // been handled.
  auto keep = *found;
  purchaseRequests_.erase(found);
  purchaseAnswered(response);
}

void OVInAppPurchaseManager::didFailWithError(platform::ProductsRequest& request,
                                              const Error& error) {
  // Same hop as for an answer, with the error copied into the lambda.
  if (!platform::dispatch::isMainThread()) {
    platform::dispatch::mainQueue().async(
        [weak = weak_from_this(), request = request.shared_from_this(), error] {
          if (auto self = weak.lock()) self->didFailWithError(*request, error);
        });
    return;
  }
  // A failed prefetch is only logged, as no purchase is waiting for it and the delegate was never
  // told of it.
  if (&request == prefetchRequest_.get()) {
    KVLogUtils::warning(kTag, "[OVInAppPurchaseManager] ⚠️ 预取商品失败: %@",
                        error.localizedDescription());
    prefetchRequest_.reset();
    return;
  }
  const auto found =
      std::find_if(purchaseRequests_.begin(), purchaseRequests_.end(),
                   [&request](const auto& running) { return running.get() == &request; });
  if (found == purchaseRequests_.end()) return;
  auto keep = *found;
  purchaseRequests_.erase(found);
  // The purchase ends here: the game's purchase view must come down.
  const std::string message = error.localizedDescription();
  trackOrderCreateStatus(false, std::to_string(error.code), message);
  // The store's own error code goes to the delegate unchanged, not mapped to one of the class's
  // negative codes.
  failPurchase(productId_, error.code, message);
}

std::string OVInAppPurchaseManager::receiptType() {
  const auto path = platform::PaymentQueue::appStoreReceiptPath();
  // The && binds tighter than the ?:, so a missing path gives "AppStore" and is never
  // dereferenced.
  return path && path->find("sandboxReceipt") != std::string::npos ? "SANDBOX" : "AppStore";
}

std::string OVInAppPurchaseManager::keyIdOf(const platform::PaymentTransaction& transaction) {
  // A restore gets a new transaction id but refers to the original, so both share one key: own id
  // "250" with original "100" gives "100". Without an original, or with an empty id in it, the
  // result is "250".
  if (transaction.originalTransaction && transaction.originalTransaction->transactionIdentifier &&
      !transaction.originalTransaction->transactionIdentifier->empty()) {
    return *transaction.originalTransaction->transactionIdentifier;
  }
  return transaction.transactionIdentifier.value_or("");
}

}  // namespace orvane

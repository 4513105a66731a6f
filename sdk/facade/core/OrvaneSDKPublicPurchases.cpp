// The purchase operations and the login device identity.

#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/purchases/products/OVProductManager.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "sdk/purchases/verify/OVInAppVerifyManager.h"

namespace orvane {
namespace {

constexpr KVLogTag kTag = KVLogTagIAP;

// Moves the manager to the facade's ad delegate when it reports elsewhere; answers whether it has
// a delegate afterwards.
template <class Manager>
bool handOverDelegate(Manager& manager, const std::shared_ptr<OVAdDelegate>& adDelegate) {
  // A null adDelegate is handed over too when the manager still has another one, so the manager
  // does not go on reporting to a delegate the facade has dropped. An equal delegate is not set
  // again.
  if (manager.delegate() != adDelegate) manager.setDelegate(adDelegate);
  return manager.delegate() != nullptr;
}

}  // namespace

// An empty id ends here with an error to the delegate, and the purchase manager is not touched. A
// missing delegate only earns a log line: the purchase is still launched, though its callbacks may
// reach nobody.
void OrvaneSDKPublic::launchInAppPurchase(const std::string& productId) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 发起内购: %@", productId);
  // Held in a local so that the failure callback and the hand-over use the same delegate, which
  // stays alive during the call.
  auto adDelegate = this->adDelegate();
  if (productId.empty()) {
    KVLogUtils::error(kTag, "❌ 内购失败: 商品ID为空");
    // The purchase ends here: the game's purchase view must come down.
    if (adDelegate) {
      adDelegate->didFailInAppPurchase(
          nullptr, productId,
          Error::withDescription(kPurchaseErrorDomain, kEmptyProductIdCode, "商品ID不能为空"));
    }
    return;
  }
  auto& manager = OVInAppPurchaseManager::shareInAppPurchaseManager();
  if (!handOverDelegate(manager, adDelegate)) {
    KVLogUtils::info(
        kTag, "ℹ️ IAP委托为空，内购开始回调可能无法触达外部监听者");
  }
  manager.launchInAppPurchase(productId);
}

// The id is passed on as given, with no check for an empty one. As with a launch, a missing
// delegate is logged but does not stop the restore.
void OrvaneSDKPublic::restoreInAppPurchase(const std::string& productId) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 恢复购买: %@", productId);
  auto& manager = OVInAppPurchaseManager::shareInAppPurchaseManager();
  if (!handOverDelegate(manager, adDelegate())) {
    KVLogUtils::info(
        kTag, "ℹ️ IAP委托为空，恢复购买回调可能无法触达外部监听者");
  }
  manager.restoreInAppPurchase(productId);
}

// The ids come from the configuration, not from the caller. With none configured the request ends
// in the log, without a callback to the delegate.
void OrvaneSDKPublic::requestProductsList() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 请求商品列表");
  const auto ids = OVConfigReader::sharedInstance().allIAPProductIds();
  if (ids.empty()) {
    KVLogUtils::error(kTag, "❌ 获取商品列表失败: 商品ID数组为空");
    return;
  }
  auto& manager = OVProductManager::sharedManager();
  // The delegate has to be in place before the request goes out. The answer is ignored: the list
  // is requested with or without a listener.
  handOverDelegate(manager, adDelegate());
  manager.requestProductsWithIdentifiers(ids);
}

std::string OrvaneSDKPublic::prefetchedSubscriptionProductsJSON() {
  std::string json = OVProductManager::sharedManager().prefetchedSubscriptionProductsJSON();
  // Callers get an empty JSON array when nothing has been prefetched, so they can parse the result
  // without a special case.
  if (json.empty()) json = "[]";
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 订阅商品信息: %@", json);
  return json;
}

void OrvaneSDKPublic::acknowledgeInAppPurchaseWithOriginalTransactionId(
    const std::string& originalTransactionId, AcknowledgeSuccess success, PurchaseFailure failure) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 核销订单: %@", originalTransactionId);
  if (originalTransactionId.empty()) {
    KVLogUtils::error(kTag, "❌ 核销失败: 原始交易ID为空");
    // The callback is optional and is tested before use. For an empty id it runs before this
    // method returns, and success is not called.
    if (failure) {
      failure(Error::withDescription(kPurchaseErrorDomain, kEmptyTransactionIdCode,
                                     "原始交易ID不能为空"));
    }
    return;
  }
  // Both callbacks are moved into the verify manager, so they must not be used here after this
  // call.
  OVInAppVerifyManager::sharedManager().acknowledgeInAppPurchaseWithOriginal_transaction_id(
      originalTransactionId, std::move(success), std::move(failure));
}

void OrvaneSDKPublic::fetchUnacknowledgedOrdersWithSuccessCallback(OrdersSuccess success,
                                                                   PurchaseFailure failure) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 查询未核销订单");
  // Neither callback is tested here; both are moved on as they came, empty ones included.
  OVInAppVerifyManager::sharedManager().fetchUnacknowledgedOrdersWithSuccess(std::move(success),
                                                                             std::move(failure));
}

// Answers what the keychain manager gave, unchanged: a missing or empty identity is logged as a
// failure but still returned, so callers have to check for both.
std::optional<std::string> OrvaneSDKPublic::getOrCreateLoginUUIDStatic() {
  auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  // The identity is the guest login's credential: only its fingerprint goes to the log.
  KVLogUtils::info(KVLogTagGeneral, "[OrvaneSDKPublic] 登录UUID: %@",
                   uuid && !uuid->empty() ? KVLogUtils::tokenFingerprintForLogging(uuid)
                                          : std::string("获取失败"));
  return uuid;
}

void OrvaneSDKPublic::clearLoginUUIDStatic() {
  KVKeychainUUIDManager::clearLoginUUID();
  KVLogUtils::info(KVLogTagGeneral, "[OrvaneSDKPublic] 登录UUID已清除");
}

bool OrvaneSDKPublic::hasLoginUUIDStatic() {
  const bool has = KVKeychainUUIDManager::hasLoginUUID();
  KVLogUtils::info(KVLogTagGeneral, "[OrvaneSDKPublic] 登录UUID%@", has ? "存在" : "不存在");
  return has;
}

// The instance forms below go straight to the keychain manager and share its stored identity with
// the static ones; they differ only in writing no log line here.
std::optional<std::string> OrvaneSDKPublic::getOrCreateLoginUUID() {
  return KVKeychainUUIDManager::getOrCreateLoginUUID();
}

void OrvaneSDKPublic::clearLoginUUID() { KVKeychainUUIDManager::clearLoginUUID(); }

bool OrvaneSDKPublic::hasLoginUUID() { return KVKeychainUUIDManager::hasLoginUUID(); }

}  // namespace orvane

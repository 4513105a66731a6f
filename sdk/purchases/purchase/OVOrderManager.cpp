/*
 * Lets an empty product id go no further than a log line, without a delegate event, and passes
 * others to the shared purchase manager.
 */
#include "sdk/purchases/purchase/OVOrderManager.h"

#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"

namespace orvane {

void OVOrderManager::startPurchaseWithProductId(const std::string& productId) {
  if (productId.empty()) {
    KVLogUtils::error(KVLogTagIAP, "[OVOrderManager] 商品ID为空");
    return;
  }
  OVInAppPurchaseManager::shareInAppPurchaseManager().launchInAppPurchase(productId);
}

}  // namespace orvane

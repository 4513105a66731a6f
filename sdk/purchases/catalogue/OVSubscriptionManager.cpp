/*
 * Answers whether a product id is a configured subscription, making sure first that a
 * configuration has been loaded.
 */
#include "sdk/purchases/catalogue/OVSubscriptionManager.h"

#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

void OVSubscriptionManager::ensureConfigLoaded(OVConfigReader& reader) {
  // The order matters: loadConfig is tried only when nothing is loaded, and the bundle only when
  // that attempt fails too.
  if (reader.isConfigLoaded() || reader.loadConfig()) return;
  KVLogUtils::warning(KVLogTagIAP, "[OVInAppPurchaseManager] 配置未加载，尝试从Bundle加载");
  reader.loadConfigFromBundle("sdk_config_mediation");
}

bool OVSubscriptionManager::isSubscriptionProduct(const std::string& productId) {
  if (productId.empty()) return false;
  auto& reader = OVConfigReader::sharedInstance();
  ensureConfigLoaded(reader);
  for (const auto& product : reader.subscriptionProducts()) {
    if (product.productId == productId) return true;
  }
  return false;
}

}  // namespace orvane

/*
 * Picks the mediation manager for an ad request from the active type, and builds the reason and
 * the error for a request that finds none.
 */
#include "sdk/facade/core/OVAdRoute.h"

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAd;

}  // namespace

OVAdRoute OVRouteAdRequest(const std::optional<std::string>& activeType,
                           const std::string& operation) {
  // The value read here feeds the log line alone; the route below is chosen from activeType.
  const std::optional<KVSDKStartupConfig> config =
      KVAdStrategyManager::sharedManager().currentSDKStartupConfig();
  KVLogUtils::debug(
      kTag, "[OrvaneSDKPublic] %@ 启动配置 sdk_config_sdk_type: %@", operation,
      config && config->sdk_config_sdk_type ? *config->sdk_config_sdk_type : Json(nullptr));
  if (!activeType || activeType->empty()) {
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ %@: SDK类型配置为空 (sdk_config_sdk_type)",
                      operation);
    return OVAdRoute::NoService;
  }
  // The match is case-sensitive, so "is" or "Max" ends as Unsupported.
  if (*activeType == "IS") return OVAdRoute::IronSource;
  if (*activeType == "MAX") return OVAdRoute::MAX;
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ %@: 不支持的SDK类型: %@", operation, *activeType);
  return OVAdRoute::Unsupported;
}

// Meant for a refused route: anything but Unsupported, even IronSource or MAX, yields the text for
// an empty configuration.
std::string OVAdRouteRefusalReason(OVAdRoute route, const std::optional<std::string>& activeType) {
  if (route == OVAdRoute::Unsupported) {
    return format("不支持的SDK类型: %@", activeType.value_or(""));
  }
  return "SDK类型配置为空";
}

Error OVAdRefusalError(const std::string& reason) {
  return Error::withDescription(OrvaneSDKPublic::kErrorDomain,
                                OrvaneSDKPublic::kAdRequestRefusedCode, reason);
}

}  // namespace orvane

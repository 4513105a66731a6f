/*
 * Builds the game-strategy form by handing both fields to the ad-strategy request, so a change to
 * the keys or defaults there changes this form too.
 */
#include "sdk/ads/strategy/KVGameStrategyRequest.h"

#include <utility>

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyRequest.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

KVGameStrategyRequest KVGameStrategyRequest::requestWithAppId(std::optional<std::string> appId,
                                                              std::optional<std::string> uuid) {
  return KVGameStrategyRequest{std::move(appId), std::move(uuid)};
}

Json KVGameStrategyRequest::toDictionary() const {
  return KVAdStrategyRequest::requestWithAppId(app_id, uuid).toDictionary();
}

std::string KVGameStrategyRequest::description() const {
  // The uuid identifies a device, so the text carries only its fingerprint.
  return format("<KVGameStrategyRequest: app_id=%@, uuid=%@>", app_id,
                KVLogUtils::tokenFingerprintForLogging(uuid));
}

}  // namespace orvane

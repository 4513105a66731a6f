/*
 * Builds the ad strategy request and gives its two forms, the JSON body to send and the text to
 * log.
 */
#include "sdk/ads/strategy/KVAdStrategyRequest.h"

#include <utility>

#include "platform/base/format.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

KVAdStrategyRequest KVAdStrategyRequest::requestWithAppId(std::optional<std::string> appId,
                                                          std::optional<std::string> uuid) {
  return KVAdStrategyRequest{std::move(appId), std::move(uuid)};
}

Json KVAdStrategyRequest::toDictionary() const {
  return Json{{"app_id", app_id.value_or("")}, {"uuid", uuid.value_or("")}};
}

std::string KVAdStrategyRequest::description() const {
  // The uuid goes through the fingerprint helper, so log a request by this text and not by its
  // body.
  return format("<KVAdStrategyRequest: app_id=%@, uuid=%@>", app_id,
                KVLogUtils::tokenFingerprintForLogging(uuid));
}

}  // namespace orvane

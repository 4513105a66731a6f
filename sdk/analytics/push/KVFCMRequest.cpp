#include "sdk/analytics/push/KVFCMRequest.h"

#include "platform/base/format.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

KVFCMRequest KVFCMRequest::requestWithAppId(std::optional<std::string> appId,
                                            std::optional<std::string> uuid,
                                            std::optional<std::string> fcmToken) {
  KVFCMRequest request;
  request.app_id = std::move(appId);
  request.uuid = std::move(uuid);
  request.fcm_token = std::move(fcmToken);
  return request;
}

Json KVFCMRequest::toDictionary() const {
  Json dictionary = Json::object();
  if (app_id) dictionary["app_id"] = *app_id;
  if (uuid) dictionary["uuid"] = *uuid;
  if (fcm_token) dictionary["fcm_token"] = *fcm_token;
  return dictionary;
}

std::string KVFCMRequest::description() const {
  return format("<%@: %p> app_id:%@ uuid:%@ fcm_token:%@", "KVFCMRequest",
                static_cast<const void*>(this), app_id, uuid,
                KVLogUtils::tokenFingerprintForLogging(fcm_token));
}

}  // namespace orvane

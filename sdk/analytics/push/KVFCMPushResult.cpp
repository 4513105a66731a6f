#include "sdk/analytics/push/KVFCMPushResult.h"

namespace orvane {

KVFCMPushResult KVFCMPushResult::successWithToken(std::string token) {
  KVFCMPushResult result;
  result.success = true;
  result.fcmToken = std::move(token);
  return result;
}

KVFCMPushResult KVFCMPushResult::failureWithCode(int64_t code, std::string message) {
  KVFCMPushResult result;
  result.errorCode = code;
  result.errorMessage = std::move(message);
  return result;
}

}  // namespace orvane

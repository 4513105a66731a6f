#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// The outcome of a push initialisation or token fetch.
struct KVFCMPushResult {
  bool success = false;
  int64_t errorCode = 0;
  std::string errorMessage;
  std::string fcmToken;

  static KVFCMPushResult successWithToken(std::string token);  // successWithToken:
  static KVFCMPushResult failureWithCode(int64_t code,
                                         std::string message);  // failureWithCode:message:
};

}  // namespace orvane

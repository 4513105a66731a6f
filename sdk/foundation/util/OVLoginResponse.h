#pragma once

#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// The outcome of a login as the lifecycle manager hands it to the application. The access token
// is carried but never part of the description.
struct OVLoginResponse {
  bool success = false;
  std::string message;
  Json userInfo;  // a dictionary, or null when none
  std::optional<std::string> accessToken;
  std::optional<Error> error;
  double loginTime = 0;  // seconds since 1970

  // A fresh record: not successful, an empty message, loginTime now.
  OVLoginResponse();

  // "登录成功" with the user and the token.
  static OVLoginResponse successResponseWithUserInfo(
      Json userInfo, std::string accessToken);  // successResponseWithUserInfo:accessToken:
  // The error's description as the message, else "登录失败".
  static OVLoginResponse failureResponseWithError(
      std::optional<Error> error);  // failureResponseWithError:
  std::string description() const;
};

}  // namespace orvane

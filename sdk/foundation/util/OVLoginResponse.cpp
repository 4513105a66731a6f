#include "sdk/foundation/util/OVLoginResponse.h"

#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/format.h"

namespace orvane {

OVLoginResponse::OVLoginResponse() : loginTime(platform::Clock::nowSeconds()) {}

OVLoginResponse OVLoginResponse::successResponseWithUserInfo(Json userInfo,
                                                             std::string accessToken) {
  OVLoginResponse response;
  response.success = true;
  response.message = "登录成功";
  response.userInfo = std::move(userInfo);
  response.accessToken = std::move(accessToken);
  return response;
}

OVLoginResponse OVLoginResponse::failureResponseWithError(std::optional<Error> error) {
  OVLoginResponse response;
  response.message = error ? error->localizedDescription() : "登录失败";
  response.error = std::move(error);
  return response;
}

std::string OVLoginResponse::description() const {
  const std::optional<Json> user = userInfo.is_null() ? std::nullopt : std::optional(userInfo);
  return format("<OVLoginResponse: success=%@, message=%@, userInfo=%@>", success, message, user);
}

}  // namespace orvane

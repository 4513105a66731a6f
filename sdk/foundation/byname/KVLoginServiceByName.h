#pragma once

#include <functional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// What the foundation calls of the account area's login service, found by the class name
// "KVLoginService"; the registered getter stands for its `sharedService`.
struct KVLoginServiceByName {
  // The login answer in its dictionary form: "code" (integer), "message" (string) and, when the
  // server sent one, "data" (object) with "uuid", "reg_ts", "reg_time", "access_token" and
  // "device_uuid" among its members. Read defensively: it comes from the server.
  using Success = std::function<void(const Json& response)>;
  using Failure = std::function<void(const Error& error)>;

  virtual ~KVLoginServiceByName() = default;

  // The signed guest login; both callbacks arrive on the main queue, exactly one of them once.
  virtual void loginWithAppId(
      const std::string& appId, const std::string& iosUuid, const std::string& countryCode,
      Success success,
      Failure failure) = 0;  // loginWithAppId:iosUuid:countryCode:success:failure:
};

}  // namespace orvane

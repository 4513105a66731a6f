#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/account/login/KVLoginRequest.h"
#include "sdk/account/login/KVLoginResponse.h"
#include "sdk/foundation/net/KVNetworkResponse.h"
#include "sdk/foundation/net/KVNetworkTask.h"

namespace orvane {

// The login to the maker's player service: completes a request with the app and device facts,
// signs it, posts it as JSON to the data host's "/player/api/v1/auth/login" and hands the parsed
// answer to exactly one of two callbacks, both on the main queue. It decides nothing about
// accounts: the result codes that need a card or a second attempt (2001, 2002, 5003, 401, 1014)
// reach the success callback, and the caller decides. No state; callable from any thread.
class KVLoginService : public platform::SharedInstance<KVLoginService> {
 public:
  static constexpr const char* kErrorDomain = "KVLoginService";
  static constexpr const char* kLoginPath = "/player/api/v1/auth/login";
  enum : int64_t {
    KVLoginServiceErrorNoRequest = -1000,
    KVLoginServiceErrorNoAppId = -1001,
    KVLoginServiceErrorNoDeviceId = -1002,
  };

  using Success = std::function<void(const KVLoginResponse& response)>;
  using Failure = std::function<void(const Error& error)>;

  explicit KVLoginService(Key);
  static KVLoginService& sharedService();

  // The request is completed in place (versions, device, time, zone) before it is sent. Returns
  // the network task; none when there is no request (the failure then comes on the main queue).
  std::shared_ptr<KVNetworkTask> loginWithRequest(
      const std::shared_ptr<KVLoginRequest>& request, const Success& success,
      Failure failure);  // loginWithRequest:success:failure:
  // The older guest entry: both ids are required.
  std::shared_ptr<KVNetworkTask> loginWithAppId(
      const std::optional<std::string>& appId, const std::optional<std::string>& iosUuid,
      const std::optional<std::string>& countryCode, const Success& success,
      Failure failure);  // loginWithAppId:iosUuid:countryCode:success:failure:

  // The signed text of a body: "sign" left out, "is_guest" as "true"/"false", keys in plain
  // ascending order, empty strings skipped, "key=value" joined by "&", then "&key=" and the key.
  static std::string signingStringForParameters(const Json& body, const std::string& signKey);
  // The lower-case MD5 of that text.
  static std::string signatureForParameters(const Json& body, const std::string& signKey);
  // The data host's login URL.
  static std::string loginURL();

  std::string description() const;

 private:
  static void handleAnswer(const KVNetworkResponse& answer,
                           const std::optional<std::string>& openId, const Success& success,
                           const Failure& failure);
  static void failLater(Failure failure, Error error);
};

}  // namespace orvane

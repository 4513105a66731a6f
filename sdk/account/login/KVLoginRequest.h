#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// One login to the maker's player service, as the login service completes, signs and sends it.
// Every field is optional; an unset field is left out of the body. `ios_uuid` mirrors
// `device_uuid` and is never sent.
struct KVLoginRequest {
  std::optional<std::string> app_id;
  std::optional<std::string> ios_uuid;
  std::optional<std::string> country_code;
  // A boolean, or the number 1 / 0 for the older entry and the silent re-login after a 401: the
  // body keeps the kind it was given.
  std::optional<Json> is_guest;
  std::optional<std::string> device_uuid;
  std::optional<std::string> open_id;
  std::optional<std::string> ver;
  std::optional<std::string> sdk_ver;
  std::optional<std::string> device_model;
  std::optional<std::string> os_version;
  std::optional<int64_t> ts;  // Unix milliseconds
  std::optional<std::string> tz;
  std::optional<std::string> sign;

  using Completion = std::function<void(std::shared_ptr<KVLoginRequest> request)>;

  // A guest login: `is_guest` the number 1.
  static std::shared_ptr<KVLoginRequest> requestWithAppId(
      const std::optional<std::string>& appId, const std::optional<std::string>& iosUuid,
      const std::optional<std::string>& countryCode);  // requestWithAppId:iosUuid:countryCode:
  // The country is the facade's IP-country lookup ("" when it fails or the facade cannot give
  // it), which blocks the caller. The main thread is never made to wait for it: there the lookup
  // is skipped and the country is "".
  // requestWithAppId:isGuest:deviceUuid:openId:
  static std::shared_ptr<KVLoginRequest> requestWithAppId(
      const std::optional<std::string>& appId, const Json& isGuest,
      const std::optional<std::string>& deviceUuid, const std::optional<std::string>& openId);
  // The same, built on a global queue so that the lookup blocks no caller; `completion` gets the
  // request on the main queue.
  // requestWithAppId:isGuest:deviceUuid:openId:completion:
  static void requestWithAppId(const std::optional<std::string>& appId, const Json& isGuest,
                               const std::optional<std::string>& deviceUuid,
                               const std::optional<std::string>& openId, Completion completion);

  // The wire body: "app_id", "is_guest", "device_uuid", "country_code", "open_id", "ver",
  // "sdk_ver", "device_model", "os_version", "ts", "tz", "sign", in that order, set fields only.
  Json toNewDictionary() const;
  // "app_id", "ios_uuid" and "country_code"; not what is sent.
  Json toDictionary() const;
  std::string description() const;
};

}  // namespace orvane

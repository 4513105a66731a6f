#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The "data" of a login answer. Text fields hold strings only; another kind leaves the field
// unset, except the registration times, whose numbers are read as their decimal text.
struct KVLoginResponseData {
  std::optional<std::string> uuid;  // the player's user id
  std::optional<std::string> reg_ts;
  std::optional<std::string> reg_time;
  std::optional<std::string> access_token;
  std::optional<std::string> app_id;
  std::optional<Json> is_guest;  // a number or boolean, as sent
  std::optional<std::string> device_uuid;
  std::optional<std::string> device_model;
  std::optional<std::string> os_version;
  std::optional<std::string> ver;
  std::optional<std::string> sdk_ver;
  std::optional<Json> ts;  // a number, as sent
  std::optional<std::string> tz;
  std::optional<std::string> sign;

  // None unless a dictionary.
  static std::optional<KVLoginResponseData> dataFromDictionary(
      const Json& dictionary);  // dataFromDictionary:

  // "reg_ts" when non-empty, else "reg_time" when non-empty, else none.
  std::optional<std::string> registerTimestamp() const;

  // The fields that are set, under their wire keys; the token as it is (this is data, not a log
  // line).
  Json toDictionary() const;
  // The token only as its fingerprint.
  std::string description() const;
};

// A login answer: "code" 200 and 0 are success.
struct KVLoginResponse {
  int64_t code = 0;
  std::string message;
  std::optional<KVLoginResponseData> data;

  bool isSuccess() const { return code == 200 || code == 0; }

  // None unless a dictionary; an absent "code" is 0, an absent "message" "", and "data" is read
  // only when it is a dictionary.
  static std::optional<KVLoginResponse> responseFromDictionary(
      const Json& dictionary);  // responseFromDictionary:

  // "code", "message" and, when there is one, "data".
  Json toDictionary() const;
  std::string description() const;
};

}  // namespace orvane

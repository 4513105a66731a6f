#include "sdk/account/login/KVLoginResponse.h"

#include "platform/base/format.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

std::optional<Json> numberMember(const Json& dictionary, const char* key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value || !(value->is_number() || value->is_boolean())) return std::nullopt;
  return *value;
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

template <class T>
void put(Json& dictionary, const char* key, const std::optional<T>& value) {
  if (value) dictionary[key] = *value;
}

}  // namespace

std::optional<KVLoginResponseData> KVLoginResponseData::dataFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVLoginResponseData data;
  data.uuid = KVJSONUtils::stringMember(dictionary, "uuid");
  data.reg_ts = KVJSONUtils::textMember(dictionary, "reg_ts");
  data.reg_time = KVJSONUtils::textMember(dictionary, "reg_time");
  data.access_token = KVJSONUtils::stringMember(dictionary, "access_token");
  data.app_id = KVJSONUtils::stringMember(dictionary, "app_id");
  data.is_guest = numberMember(dictionary, "is_guest");
  data.device_uuid = KVJSONUtils::stringMember(dictionary, "device_uuid");
  data.device_model = KVJSONUtils::stringMember(dictionary, "device_model");
  data.os_version = KVJSONUtils::stringMember(dictionary, "os_version");
  data.ver = KVJSONUtils::stringMember(dictionary, "ver");
  data.sdk_ver = KVJSONUtils::stringMember(dictionary, "sdk_ver");
  data.ts = numberMember(dictionary, "ts");
  data.tz = KVJSONUtils::stringMember(dictionary, "tz");
  data.sign = KVJSONUtils::stringMember(dictionary, "sign");
  return data;
}

std::optional<std::string> KVLoginResponseData::registerTimestamp() const {
  if (auto registered = nonEmpty(reg_ts)) return registered;
  return nonEmpty(reg_time);
}

Json KVLoginResponseData::toDictionary() const {
  Json dictionary = Json::object();
  put(dictionary, "uuid", uuid);
  put(dictionary, "reg_ts", reg_ts);
  put(dictionary, "reg_time", reg_time);
  put(dictionary, "access_token", access_token);
  put(dictionary, "app_id", app_id);
  put(dictionary, "is_guest", is_guest);
  put(dictionary, "device_uuid", device_uuid);
  put(dictionary, "device_model", device_model);
  put(dictionary, "os_version", os_version);
  put(dictionary, "ver", ver);
  put(dictionary, "sdk_ver", sdk_ver);
  put(dictionary, "ts", ts);
  put(dictionary, "tz", tz);
  put(dictionary, "sign", sign);
  return dictionary;
}

std::string KVLoginResponseData::description() const {
  return format(
      "<%@: %p> uuid:%@ reg_ts:%@ reg_time:%@ access_token:%@ app_id:%@ is_guest:%@ "
      "device_uuid:%@ device_model:%@ os_version:%@ ver:%@ sdk_ver:%@ ts:%@ tz:%@ sign:%@",
      "KVLoginResponseData", static_cast<const void*>(this),
      KVLogUtils::tokenFingerprintForLogging(uuid), reg_ts, reg_time,
      KVLogUtils::tokenFingerprintForLogging(access_token), app_id, is_guest,
      KVLogUtils::tokenFingerprintForLogging(device_uuid), device_model, os_version, ver, sdk_ver,
      ts, tz, sign);
}

std::optional<KVLoginResponse> KVLoginResponse::responseFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVLoginResponse response;
  response.code = KVJSONUtils::safeIntegerFromDictionary(dictionary, "code");
  response.message = KVJSONUtils::safeStringFromDictionary(dictionary, "message", "").value_or("");
  if (const Json* data = KVJSONUtils::member(dictionary, "data"); data && data->is_object()) {
    response.data = KVLoginResponseData::dataFromDictionary(*data);
  }
  return response;
}

Json KVLoginResponse::toDictionary() const {
  Json dictionary = {{"code", code}, {"message", message}};
  if (data) dictionary["data"] = data->toDictionary();
  return dictionary;
}

std::string KVLoginResponse::description() const {
  return format("<%@: %p> code:%ld message:%@ data:%@", "KVLoginResponse",
                static_cast<const void*>(this), code, message,
                data ? std::optional<std::string>(data->description()) : std::nullopt);
}

}  // namespace orvane

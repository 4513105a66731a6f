#include "sdk/ads/strategy/KVAdStrategyParsing.h"

#include <string>

#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane::strategy_parsing {

namespace {

bool isNumber(const Json& value) { return value.is_number() || value.is_boolean(); }

}  // namespace

const Json* member(const Json& dictionary, std::string_view key) {
  return KVJSONUtils::member(dictionary, key);
}

std::optional<Json> receivedMember(const Json& dictionary, std::string_view key) {
  if (const Json* value = KVJSONUtils::member(dictionary, key)) return *value;
  return std::nullopt;
}

int64_t integerMember(const Json& dictionary, std::string_view key, bool logMismatch) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value) return 0;
  if (value->is_string() || isNumber(*value)) return KVSDKStartupConfig::integerFromValue(*value);
  if (logMismatch) logTypeMismatch(key, *value);
  return 0;
}

std::optional<Json> numberMember(const Json& dictionary, std::string_view key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value) return std::nullopt;
  if (isNumber(*value)) return *value;
  if (value->is_string()) return Json(KVSDKStartupConfig::integerFromValue(*value));
  return std::nullopt;
}

std::optional<Json> booleanNumberMember(const Json& dictionary, std::string_view key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value) return std::nullopt;
  if (isNumber(*value)) return *value;
  if (value->is_string()) {
    return Json(KVSDKStartupConfig::boolFromString(value->get_ref<const std::string&>()));
  }
  return std::nullopt;
}

void logTypeMismatch(std::string_view key, const Json& value) {
  KVLogUtils::warning(KVLogTagGeneral, "[AdStrategy] %@类型异常: %@", std::string(key), value);
}

void logSkippedElement(std::string_view key, int64_t index, const Json& element) {
  KVLogUtils::warning(KVLogTagGeneral, "[AdStrategy] %@[%ld]无效，跳过: %@", std::string(key),
                      index, element);
}

}  // namespace orvane::strategy_parsing

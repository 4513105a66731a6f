#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/system/SystemLog.h"
#include "platform/vendors/thinkingdata/ThinkingDataState.h"

namespace orvane::platform::vendors::thinkingdata {

namespace {

using detail::vendor;

void record(std::string name, Json arguments = Json::object()) {
  vendor().recorder().record(std::move(name), std::move(arguments));
}

bool hasInstance() {
  auto run = vendor().run();
  return run && !run->instances.empty();
}

std::optional<int64_t> asInteger(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

// Integers stay integers unless the sum leaves the 64-bit range; any fraction makes a double.
Json addNumbers(const Json& current, const Json& delta) {
  const Json base = current.is_number() ? current : Json(0);
  const auto a = asInteger(base);
  const auto b = asInteger(delta);
  if (a && b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(*a, *b, &sum)) return sum;
  }
  return base.get<double>() + delta.get<double>();
}

void appendUnique(Json& target, const Json& values) {
  if (!target.is_array()) target = Json::array();
  for (const auto& value : values) {
    if (std::find(target.begin(), target.end(), value) == target.end()) target.push_back(value);
  }
}

}  // namespace

void registerClasses(ClassRegistry& registry) {
  registry.registerClass(
      kThinkingAnalyticsClassName,
      {{"+getDistinctId",
        [](const std::vector<Json>&) { return Json(ThinkingAnalytics::getDistinctId()); }},
       {"+getDeviceId",
        [](const std::vector<Json>&) { return Json(ThinkingAnalytics::getDeviceId()); }}});
}

void ThinkingAnalytics::calibrateTime(double timestampMillis) {
  record("calibrateTime", {{"timestamp", timestampMillis}});
}

void ThinkingAnalytics::calibrateTimeWithNtp(const std::string& ntpServer) {
  record("calibrateTimeWithNtp", {{"ntpServer", ntpServer}});
}

void ThinkingAnalytics::startAnalytics(const TDConfig& config) {
  record("startAnalytics", config.toDictionary());
  if (config.appId.empty() || config.serverUrl.empty()) {
    SystemLog::write("com.orvane.vendors", "ThinkingData", LogType::Error, true,
                     "ThinkingData: start refused, an app id and a server URL are required");
    return;
  }
  auto run = vendor().run();
  if (!run) return;
  const bool known = std::any_of(run->instances.begin(), run->instances.end(),
                                 [&](const TDConfig& c) { return c.appId == config.appId; });
  if (!known) run->instances.push_back(config);
}

std::string ThinkingAnalytics::getDeviceId() {
  record("getDeviceId");
  if (!hasInstance()) return {};
  return vendor().service()->deviceId;
}

std::string ThinkingAnalytics::getDistinctId() {
  record("getDistinctId");
  if (!hasInstance()) return {};
  return vendor().service()->distinctId;
}

void ThinkingAnalytics::track(const std::string& eventName, const Json& properties) {
  record("track", {{"eventName", eventName}, {"properties", properties}});
  if (!hasInstance() || eventName.empty()) return;
  auto state = vendor().service();
  Json merged = state->superProperties;
  if (properties.is_object()) {
    for (const auto& [key, value] : properties.items()) merged[key] = value;
  }
  state->events.push_back(ThinkingDataSandbox::Event{eventName, std::move(merged)});
}

void ThinkingAnalytics::setSuperProperties(const Json& properties) {
  record("setSuperProperties", {{"properties", properties}});
  if (!hasInstance() || !properties.is_object()) return;
  auto state = vendor().service();
  for (const auto& [key, value] : properties.items()) state->superProperties[key] = value;
}

void ThinkingAnalytics::unsetSuperProperty(const std::string& key) {
  record("unsetSuperProperty", {{"key", key}});
  if (!hasInstance()) return;
  vendor().service()->superProperties.erase(key);
}

void ThinkingAnalytics::clearSuperProperties() {
  record("clearSuperProperties");
  if (!hasInstance()) return;
  vendor().service()->superProperties = Json::object();
}

Json ThinkingAnalytics::getSuperProperties() {
  record("getSuperProperties");
  if (!hasInstance()) return Json::object();
  return vendor().service()->superProperties;
}

void ThinkingAnalytics::userSet(const Json& properties) {
  record("userSet", {{"properties", properties}});
  if (!hasInstance() || !properties.is_object()) return;
  auto state = vendor().service();
  for (const auto& [key, value] : properties.items()) state->userProperties[key] = value;
}

void ThinkingAnalytics::userSetOnce(const Json& properties) {
  record("userSetOnce", {{"properties", properties}});
  if (!hasInstance() || !properties.is_object()) return;
  auto state = vendor().service();
  for (const auto& [key, value] : properties.items()) {
    if (!state->userProperties.contains(key)) state->userProperties[key] = value;
  }
}

void ThinkingAnalytics::userAdd(const Json& properties) {
  record("userAdd", {{"properties", properties}});
  if (!hasInstance() || !properties.is_object()) return;
  auto state = vendor().service();
  for (const auto& [key, delta] : properties.items()) {
    if (!delta.is_number()) continue;
    const Json current = state->userProperties.contains(key) ? state->userProperties[key] : Json(0);
    state->userProperties[key] = addNumbers(current, delta);
  }
}

void ThinkingAnalytics::userUniqAppend(const Json& properties) {
  record("userUniqAppend", {{"properties", properties}});
  if (!hasInstance() || !properties.is_object()) return;
  auto state = vendor().service();
  for (const auto& [key, values] : properties.items()) {
    if (!values.is_array()) continue;
    appendUnique(state->userProperties[key], values);
  }
}

void ThinkingAnalytics::login(const std::string& accountId) {
  record("login", {{"accountId", accountId}});
  if (!hasInstance() || accountId.empty()) return;
  vendor().service()->accountId = accountId;
}

void ThinkingAnalytics::logout() {
  record("logout");
  if (!hasInstance()) return;
  vendor().service()->accountId.reset();
}

void ThinkingAnalytics::enableAutoTrack(uint32_t eventTypeMask) {
  record("enableAutoTrack", {{"eventTypeMask", eventTypeMask}});
}

void ThinkingAnalytics::setLogLevel(TDLogLevel level) {
  record("setLogLevel", {{"level", static_cast<int>(level)}});
}

void ThinkingAnalytics::setCustomerLibInfo(const std::string& libName,
                                           const std::string& libVersion) {
  record("setCustomerLibInfo", {{"libName", libName}, {"libVersion", libVersion}});
}

}  // namespace orvane::platform::vendors::thinkingdata

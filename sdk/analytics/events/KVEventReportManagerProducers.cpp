#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/base/AsciiText.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Description.h"
#include "platform/base/Locale.h"
#include "platform/base/format.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

// The event pipeline's producers: named events, the user and attribution updates, the app's life
// cycle with the session heartbeat, install and daily login, levels, purchases, ads and the
// server's time.

namespace orvane {

namespace {

using platform::dispatch::Timer;

constexpr KVLogTag kTag = KVLogTagGeneral;

int64_t nowMillis() { return platform::Clock::nowMillis(); }

}  // namespace

void KVEventReportManager::trackEventWithName(const std::string& name, const Json& attributes) {
  if (name.empty()) return;
  async([name, attributes](KVEventReportManager& self) {
    self.trackEventLockedWithName(name, attributes);
  });
}

void KVEventReportManager::trackEventLockedWithName(const std::string& name,
                                                    const Json& attributes) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (name.empty()) return;
  // Room for the login fields, the attributes and the storage time.
  Json merged =
      resolvedCommonPropertiesLocked(3 + (attributes.is_object() ? attributes.size() : 0));
  const bool stamped = !merged.empty();
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  if (auto deviceUuid = defaults.stringForKey("loginDeviceUuid");
      deviceUuid && !deviceUuid->empty()) {
    merged["deviceUuid"] = *deviceUuid;
  }
  if (auto openId = defaults.stringForKey("loginOpenId"); openId && !openId->empty()) {
    merged["openId"] = *openId;
  }
  if (attributes.is_object()) {
    for (const auto& [key, value] : attributes.items()) merged[key] = value;
  }
  const int64_t now = nowMillis();
  if (!merged.contains("storage_time")) merged["storage_time"] = now;
  KVLogUtils::info(kTag, "[EventReport] 事件准备入库 - 事件名: %@, 属性: %@", name, merged);

  int64_t eventTime = now;
  for (const char* key : {"event_time", "eventTime"}) {
    const Json* found = KVJSONUtils::member(merged, key);
    if (!found) continue;
    if (auto value = event_detail::integerValue(*found); value && *value > 0) {
      eventTime = *value;
      break;
    }
  }
  if (auto payload = KVEventPayload::payloadWithName(name, eventTime, std::move(merged))) {
    enqueuePayloadLocked(std::move(*payload), stamped);
  }
}

void KVEventReportManager::updateUserInfoWithUUID(const std::string& uuid,
                                                  const Json& registerTimestamp,
                                                  const std::string& iosUUID) {
  if (uuid.empty()) return;
  async([uuid, registerTimestamp, iosUUID](KVEventReportManager& self) {
    self.userUUID_ = uuid;
    if (registerTimestamp.is_string() && !registerTimestamp.get<std::string>().empty()) {
      self.registerTimestamp_ = registerTimestamp.get<std::string>();
    } else if (registerTimestamp.is_number()) {
      self.registerTimestamp_ = description(registerTimestamp);
    }
    if (!iosUUID.empty()) self.iosUUID_ = iosUUID;
    self.trackAppInstallIfNeededLocked();
    self.trackAppLoginIfNeededLocked(nowMillis());
    self.flushPendingEventsLocked(false);
  });
}

void KVEventReportManager::updateAdjustId(const std::string& adjustId, const Json& attribution) {
  if (adjustId.empty()) return;
  async([adjustId, attribution](KVEventReportManager& self) {
    self.adjustId_ = adjustId;
    if (attribution.is_object()) self.attributionInfo_ = attribution;
    self.flushPendingEventsLocked(true);
  });
}

void KVEventReportManager::handleAppDidFinishLaunching() {
  async([](KVEventReportManager& self) {
    self.sessionStartTimestamp_ = nowMillis();
    self.trackEventLockedWithName("app_start", {{"event_time", self.sessionStartTimestamp_}});
  });
}

void KVEventReportManager::handleAppDidBecomeActive() {
  async([](KVEventReportManager& self) {
    const int64_t now = nowMillis();
    self.sessionStartTimestamp_ = now;
    self.stopAppSessionHeartbeatLocked();
    self.lastAppSessionHeartbeatTimestamp_ = now;
    self.startAppSessionHeartbeatLocked();
    self.trackAppLoginIfNeededLocked(now);
  });
}

void KVEventReportManager::handleAppDidEnterBackground() {
  async([](KVEventReportManager& self) {
    self.stopAppSessionHeartbeatLocked();
    self.trackAppEndLocked();
    self.flushPendingEventsLocked(true);
  });
}

void KVEventReportManager::handleAppWillTerminate() { handleAppDidEnterBackground(); }

void KVEventReportManager::startAppSessionHeartbeatLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (appSessionHeartbeatTimer_.isActive() || sessionStartTimestamp_ < 1) return;
  std::weak_ptr<KVEventReportManager> weak = weak_from_this();
  appSessionHeartbeatTimer_ = Timer::repeating(
      stateQueue_, std::chrono::seconds(kHeartbeatSeconds),
      [weak] {
        if (auto self = weak.lock()) self->appSessionHeartbeatFiredLocked();
      },
      std::chrono::seconds(1));
}

void KVEventReportManager::stopAppSessionHeartbeatLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  appSessionHeartbeatTimer_.cancel();
  appSessionHeartbeatTimer_ = Timer();
  lastAppSessionHeartbeatTimestamp_ = 0;
}

void KVEventReportManager::appSessionHeartbeatFiredLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (sessionStartTimestamp_ < 1) return;
  const int64_t now = nowMillis();
  const int64_t base = lastAppSessionHeartbeatTimestamp_ >= 1 ? lastAppSessionHeartbeatTimestamp_
                                                              : sessionStartTimestamp_;
  if (now - base < 1000) return;
  trackEventLockedWithName("app_session", {{"event_time", now}, {"duration", (now - base) / 1000}});
  lastAppSessionHeartbeatTimestamp_ = now;
}

void KVEventReportManager::trackAppEndLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (sessionStartTimestamp_ < 1) return;
  const int64_t now = nowMillis();
  trackEventLockedWithName(
      "app_end", {{"event_time", now},
                  {"duration", std::max<int64_t>(0, now - sessionStartTimestamp_) / 1000}});
  sessionStartTimestamp_ = 0;
}

void KVEventReportManager::trackAppInstallIfNeededLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  if (!cachedInstallTracked_ && defaults.boolForKey(kInstallTrackedKey)) {
    cachedInstallTracked_ = true;
  }
  if (cachedInstallTracked_ || userUUID_.empty()) return;
  trackEventLockedWithName("app_install", {{"event_time", nowMillis()}});
  cachedInstallTracked_ = true;
  defaults.setBool(true, kInstallTrackedKey);
  defaults.synchronize();
}

void KVEventReportManager::trackAppLoginIfNeededLocked(int64_t now) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  const std::string uuid = currentUUIDLocked();
  if (uuid.empty()) return;
  // The day in the device's zone, on the Gregorian calendar whatever the locale's own.
  const platform::DateFormat dayFormat(
      "yyyy-MM-dd", platform::Locale::current().timeZoneIdentifier(), "en_US_POSIX");
  const std::string day = dayFormat.stringFromDate(now);
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  const std::string key = std::string(kLoginDatePrefix) + uuid;
  if (defaults.stringForKey(key) == day) return;
  defaults.setString(day, key);
  defaults.synchronize();
  Json attributes = {{"event_time", now}};
  std::string deviceUuid = defaults.stringForKey("loginDeviceUuid").value_or("");
  if (deviceUuid.empty()) deviceUuid = KVKeychainUUIDManager::getOrCreateLoginUUID().value_or("");
  if (!deviceUuid.empty()) attributes["deviceUuid"] = deviceUuid;
  if (auto openId = defaults.stringForKey("loginOpenId"); openId && !openId->empty()) {
    attributes["openId"] = *openId;
  }
  trackEventLockedWithName("app_login", attributes);
}

void KVEventReportManager::trackLevelStart(int64_t level) {
  async([level](KVEventReportManager& self) {
    const int64_t now = nowMillis();
    self.levelStartTimestamps_[format("%ld", level)] = now;
    self.trackEventLockedWithName("level_start", {{"event_time", now}, {"level_id", level}});
  });
}

void KVEventReportManager::trackLevelWin(int64_t level, int64_t progress) {
  async([level, progress](KVEventReportManager& self) {
    self.trackLevelResultLocked("level_win", level, progress, 100);
  });
}

void KVEventReportManager::trackLevelLose(int64_t level, int64_t progress) {
  async([level, progress](KVEventReportManager& self) {
    self.trackLevelResultLocked("level_lose", level, progress, 0);
  });
}

void KVEventReportManager::trackLevelResultLocked(const char* name, int64_t level, int64_t progress,
                                                  int64_t defaultProgress) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  const int64_t now = nowMillis();
  int64_t levelTime = 0;
  if (auto found = levelStartTimestamps_.find(format("%ld", level));
      found != levelStartTimestamps_.end()) {
    if (found->second < now) levelTime = (now - found->second) / 1000;
    levelStartTimestamps_.erase(found);
  }
  if (progress < 0) progress = defaultProgress;
  progress = std::clamp<int64_t>(progress, 0, 100);
  trackEventLockedWithName(name, {{"event_time", now},
                                  {"level_id", level},
                                  {"level_time", levelTime},
                                  {"level_progress", progress}});
}

void KVEventReportManager::trackIAPRevenueWithOrderId(
    const std::optional<std::string>& orderId, const std::optional<std::string>& orderPId,
    const std::optional<std::string>& productType, const std::optional<std::string>& productId,
    const std::optional<std::string>& productName, double productUSD, double revenueLocal,
    const std::optional<std::string>& currency, double revenueUSD) {
  Json attributes = {{"order_id", orderId.value_or("")},
                     {"order_p_id", orderPId.value_or("")},
                     {"product_type", productType.value_or("")},
                     {"product_id", productId.value_or("")},
                     {"product_usd", productUSD},
                     {"revenue_local", revenueLocal},
                     {"currency", currency.value_or("")},
                     {"revenue_usd", revenueUSD}};
  if (productName && !productName->empty()) attributes["product_name"] = *productName;
  async([attributes](KVEventReportManager& self) {
    Json event = {{"event_time", nowMillis()}};
    event.update(attributes);
    self.trackEventLockedWithName("iap_revenue", event);
  });
}

void KVEventReportManager::trackAdEventWithName(const std::string& name,
                                                const std::optional<std::string>& adScene,
                                                const std::optional<std::string>& adUnitId,
                                                const std::optional<std::string>& adNetwork,
                                                double adRevenue,
                                                const std::optional<std::string>& auctionId) {
  if (name.empty()) return;
  Json attributes = Json::object();
  auto add = [&attributes](const char* key, const std::optional<std::string>& value) {
    if (value && !value->empty()) attributes[key] = *value;
  };
  add("ad_scene", adScene);
  add("ad_unit_id", adUnitId);
  add("ad_network", adNetwork);
  if (adRevenue > 0) attributes["ad_revenue"] = adRevenue;
  add("auction_id", auctionId);
  async([name, attributes](KVEventReportManager& self) {
    Json event = {{"event_time", nowMillis()}};
    event.update(attributes);
    self.trackEventLockedWithName(name, event);
  });
}

// Server time.

std::optional<int64_t> KVEventReportManager::longLongFromHeaderValue(const Json& value) {
  if (value.is_number()) {
    auto integer = event_detail::integerValue(value);
    if (integer && *integer > 0) return integer;
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  // The leading integer, as a text's longLongValue reads it.
  size_t i = text.find_first_not_of(" \t\n\r");
  if (i != std::string::npos) {
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int64_t number = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      digits = true;
      const int digit = text[i++] - '0';
      number = number > (INT64_MAX - digit) / 10 ? INT64_MAX : number * 10 + digit;
    }
    if (digits && !negative && number > 0) return number;
  }
  for (const char* pattern : {"EEE, dd MMM yyyy HH:mm:ss zzz", "EEE, dd-MMM-yyyy HH:mm:ss zzz"}) {
    const platform::DateFormat date(pattern, "GMT", "en_US_POSIX");
    if (auto millis = date.dateFromString(text)) return millis;
  }
  return std::nullopt;
}

void KVEventReportManager::updateServerTimeFromHeaders(const Json& headers) {
  if (!headers.is_object() || headers.empty()) {
    KVLogUtils::info(kTag, "[EventReport] 服务器时间更新:  headers 为空");
    return;
  }
  static const std::set<std::string> kNames = {"server-time", "server_time",   "servertime",
                                               "date",        "x-server-time", "x-server_time",
                                               "x-servertime"};
  for (const auto& [name, value] : headers.items()) {
    if (!kNames.count(asciiLowercased(name))) continue;
    const std::optional<int64_t> millis = longLongFromHeaderValue(value);
    if (!millis) continue;
    const int64_t serverTime = *millis;
    async([serverTime](KVEventReportManager& self) { self.lastServerTime_ = serverTime; });
    KVLogUtils::info(kTag, "[EventReport] 服务器时间更新成功: %lld (来自 header: %@)", serverTime,
                     name);
    return;
  }
  KVLogUtils::info(kTag, "[EventReport] 服务器时间解析失败，headers: %@", headers);
}

}  // namespace orvane

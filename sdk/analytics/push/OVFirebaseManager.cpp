#include "sdk/analytics/push/OVFirebaseManager.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Clock.h"
#include "platform/base/format.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Bundle.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/firebase/FirebaseAnalytics.h"
#include "platform/vendors/firebase/FirebaseApp.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/device/KVDeviceUtils.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::firebase::FirebaseAnalytics;
using platform::vendors::firebase::FirebaseApp;

constexpr auto kTag = KVLogTagFirebase;
constexpr size_t kMaxEventNameLength = 40;

std::string trimmed(std::string_view text) {
  const char* space = " \t\n\r\f\v";
  const size_t begin = text.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(space);
  return std::string(text.substr(begin, end - begin + 1));
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> fragments;
  size_t begin = 0;
  while (true) {
    const size_t end = text.find(separator, begin);
    fragments.push_back(
        text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) return fragments;
    begin = end + 1;
  }
}

Json eventsDescription(const OVFirebaseEventConfig& config) {
  Json events = Json::object();
  for (const auto& [name, values] : config) events[name] = values;
  return events;
}

const std::vector<std::string>* valuesFor(const OVFirebaseEventConfig& config,
                                          std::string_view name) {
  for (const auto& entry : config) {
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

Json valuesDescription(const std::vector<std::string>* values) {
  return values ? Json(*values) : Json(nullptr);
}

bool contains(const std::vector<std::string>* values, const std::string& value) {
  return values && std::find(values->begin(), values->end(), value) != values->end();
}

std::optional<std::string> infoString(std::string_view key) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return std::nullopt;
  auto value = bundle->objectForInfoDictionaryKey(key);
  if (!value || !value->is_string() || value->get<std::string>().empty()) return std::nullopt;
  return value->get<std::string>();
}

std::string deviceId() {
  if (auto idfv = KVDeviceUtils::IDFV(); idfv && !idfv->empty()) return *idfv;
  return KVDeviceUtils::deviceUUID();
}

}  // namespace

OVFirebaseEventConfig OVParseFirebaseEventConfig(const std::optional<std::string>& value) {
  OVFirebaseEventConfig config;
  if (!value) {
    KVLogUtils::warning(kTag, "Firebase买量事件配置解析跳过：配置不是字符串，value=%@", value);
    return config;
  }
  const std::string text = trimmed(*value);
  if (text.empty()) {
    KVLogUtils::warning(kTag, "Firebase买量事件配置解析跳过：配置为空");
    return config;
  }
  KVLogUtils::info(kTag, "Firebase买量事件配置开始解析：%@", text);
  for (const auto& rawFragment : split(text, ';')) {
    const std::string fragment = trimmed(rawFragment);
    if (fragment.empty()) continue;
    const size_t colon = fragment.find(':');
    if (colon == std::string::npos || colon == 0 || colon == fragment.size() - 1) {
      KVLogUtils::warning(kTag, "Firebase买量事件配置片段格式非法，已忽略：%@", fragment);
      continue;
    }
    const std::string name = trimmed(fragment.substr(0, colon));
    const std::string list = trimmed(fragment.substr(colon + 1));
    if (name.empty() || list.empty()) {
      KVLogUtils::warning(kTag, "Firebase买量事件配置片段事件名或值为空，已忽略：%@", fragment);
      continue;
    }
    std::vector<std::string> values;
    for (const auto& rawValue : split(list, '&')) {
      std::string item = trimmed(rawValue);
      if (!item.empty() && std::find(values.begin(), values.end(), item) == values.end()) {
        values.push_back(std::move(item));
      }
    }
    // A list of blanks only names nothing to match.
    if (values.empty()) {
      KVLogUtils::warning(kTag, "Firebase买量事件配置片段事件名或值为空，已忽略：%@", fragment);
      continue;
    }
    auto entry = std::find_if(config.begin(), config.end(),
                              [&](const auto& existing) { return existing.first == name; });
    if (entry == config.end()) {
      config.emplace_back(name, std::vector<std::string>());
      entry = std::prev(config.end());
    }
    for (auto& item : values) {
      if (std::find(entry->second.begin(), entry->second.end(), item) == entry->second.end()) {
        entry->second.push_back(item);
      }
    }
    KVLogUtils::info(kTag, "Firebase买量事件配置解析成功：event=%@, values=%@", name,
                     Json(entry->second));
  }
  KVLogUtils::info(kTag, "Firebase买量事件配置解析完成：eventCount=%lu, events=%@",
                   static_cast<uint64_t>(config.size()), eventsDescription(config));
  return config;
}

std::optional<std::string> OVSanitizeFirebaseEventName(const std::string& name) {
  const std::string before = trimmed(name);
  if (before.empty()) {
    KVLogUtils::warning(kTag, "Firebase事件名规范化失败：原始值为空");
    return std::nullopt;
  }
  std::string after;
  for (unsigned char c : before) {
    // Bytes of a multi-byte character each become "_", as the allowed set is ASCII only.
    after.push_back(c < 0x80 && std::isalnum(c) ? static_cast<char>(c) : '_');
  }
  if (!std::isalpha(static_cast<unsigned char>(after.front()))) after = "ov_" + after;
  if (after.size() > kMaxEventNameLength) {
    after.resize(kMaxEventNameLength);
    KVLogUtils::warning(kTag, "Firebase事件名长度超过40，已截断：before=%@, after=%@", before,
                        after);
  } else {
    KVLogUtils::debug(kTag, "Firebase事件名规范化：before=%@, after=%@", before, after);
  }
  return after;
}

OVFirebaseManager::OVFirebaseManager(Key) {}

OVFirebaseManager& OVFirebaseManager::shareFirebaseManager() { return ref(); }

bool OVFirebaseManager::isFirebaseConfigured() { return FirebaseApp::defaultApp() != nullptr; }

void OVFirebaseManager::initializeFirebaseIfNeeded() {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle ||
      !bundle->pathForResource(FirebaseApp::kServiceFileName, FirebaseApp::kServiceFileExtension)) {
    KVLogUtils::error(kTag, "GoogleService-Info.plist not found, Firebase will not be initialized");
    return;
  }
  KVLogUtils::info(kTag, "GoogleService-Info.plist found");
  if (isFirebaseConfigured()) {
    KVLogUtils::info(kTag, "Firebase already initialized");
    return;
  }
  FirebaseApp::configure();
  KVLogUtils::info(kTag, "Firebase initialized successfully");
  KVLogUtils::info(kTag, "Initializing Firebase Messaging");
}

void OVFirebaseManager::reportAppVersionEventsOnLaunch() {
  initializeFirebaseIfNeeded();
  if (!isFirebaseConfigured()) return;
  const auto version =
      infoString("CFBundleShortVersionString").value_or(infoString("CFBundleVersion").value_or(""));
  if (version.empty()) return;
  const std::string device = deviceId();
  const std::string uid = KVAPIManager::sharedManager().getCurrentUserUUID().value_or("");
  const int64_t now = platform::Clock::nowMillis();
  logEvent(
      "current_version",
      {{"current_version", version}, {"device_id", device}, {"uid", uid}, {"report_time", now}});
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  const std::string previous = defaults.stringForKey(kLastReportedVersionKey).value_or("");
  if (!previous.empty() && previous != version) {
    logEvent("app_upgrade", {{"from_version", previous},
                             {"to_version", version},
                             {"device_id", device},
                             {"uid", uid},
                             {"upgrade_time", now}});
  }
  defaults.setObject(Json(version), kLastReportedVersionKey);
  defaults.synchronize();
}

void OVFirebaseManager::logEvent(const std::string& name, const Json& parameters) {
  logEvent(name, parameters, nullptr);
}

void OVFirebaseManager::logEvent(const std::string& name, const Json& parameters,
                                 const Completion& completion) {
  if (name.empty()) {
    KVLogUtils::error(kTag, "Firebase Analytics logEvent failed: eventName is empty");
    if (completion) {
      completion(Error::withDescription(kErrorDomain, kErrorEmptyName, "Event name is empty"));
    }
    return;
  }
  if (!isFirebaseConfigured()) {
    KVLogUtils::error(kTag, "Firebase Analytics logEvent failed: Firebase not initialized");
    if (completion) {
      completion(
          Error::withDescription(kErrorDomain, kErrorNotInitialized, "Firebase not initialized"));
    }
    return;
  }
  const Json shown = parameters.is_object() ? parameters : Json::object();
  KVLogUtils::info(kTag, "Firebase Analytics logging event: %@ with parameters: %@", name, shown);
  FirebaseAnalytics::logEventWithName(name, shown);
  if (completion) {
    platform::dispatch::mainQueue().async([completion] { completion(std::nullopt); });
  }
}

void OVFirebaseManager::setUserProperty(const std::optional<std::string>& value,
                                        const std::string& name) {
  if (name.empty()) {
    KVLogUtils::error(kTag, "Firebase Analytics setUserProperty failed: name is empty");
    return;
  }
  if (!isFirebaseConfigured()) {
    KVLogUtils::error(kTag, "Firebase Analytics setUserProperty failed: Firebase not initialized");
    return;
  }
  KVLogUtils::info(kTag, "Firebase Analytics setting user property: %@ = %@", name, value);
  FirebaseAnalytics::setUserPropertyString(value, name);
}

void OVFirebaseManager::setUserId(const std::optional<std::string>& userId) {
  if (!isFirebaseConfigured()) {
    KVLogUtils::error(kTag, "Firebase Analytics setUserId failed: Firebase not initialized");
    return;
  }
  KVLogUtils::info(kTag, "Firebase Analytics setting user ID: %@", userId);
  FirebaseAnalytics::setUserID(userId);
}

void OVFirebaseManager::reportConfiguredFirebaseEventForLevelWin(int64_t level) {
  if (level <= 0) {
    KVLogUtils::warning(kTag, "Firebase买量事件上报跳过(level_win)：level非法=%ld", level);
    return;
  }
  const auto raw = KVSDKStartupConfigManager::sharedManager().getFirebaseEventConfiguration();
  KVLogUtils::info(kTag, "Firebase买量事件上报检查(level_win)：level=%ld, config=%@", level,
                   raw.value_or("<nil>"));
  const auto config = OVParseFirebaseEventConfig(raw);
  const auto* values = valuesFor(config, "level_win");
  const std::string levelText = format("%ld", level);
  if (!contains(values, levelText)) {
    KVLogUtils::info(kTag, "Firebase买量事件未命中(level_win)：level=%@, configured=%@", levelText,
                     valuesDescription(values));
    return;
  }
  auto event = OVSanitizeFirebaseEventName("level_win_" + levelText);
  if (!event) {
    KVLogUtils::warning(kTag, "Firebase买量事件上报跳过(level_win)：事件名为空，level=%@",
                        levelText);
    return;
  }
  KVLogUtils::info(kTag, "Firebase买量事件命中并上报(level_win)：event=%@", *event);
  logEvent(*event, Json::object());
}

void OVFirebaseManager::reportConfiguredFirebaseEventForPurchaseProductId(
    const std::optional<std::string>& productId) {
  const std::string product = trimmed(productId.value_or(""));
  if (product.empty()) {
    KVLogUtils::warning(kTag, "Firebase买量事件上报跳过(purchase)：productId为空");
    return;
  }
  const auto raw = KVSDKStartupConfigManager::sharedManager().getFirebaseEventConfiguration();
  KVLogUtils::info(kTag, "Firebase买量事件上报检查(purchase)：productId=%@, config=%@", product,
                   raw.value_or("<nil>"));
  const auto config = OVParseFirebaseEventConfig(raw);
  const auto* values = valuesFor(config, "purchase");
  if (!contains(values, product)) {
    KVLogUtils::info(kTag, "Firebase买量事件未命中(purchase)：productId=%@, configured=%@", product,
                     valuesDescription(values));
    return;
  }
  auto event = OVSanitizeFirebaseEventName("purchase_" + product);
  if (!event) {
    KVLogUtils::warning(kTag, "Firebase买量事件上报跳过(purchase)：事件名为空，productId=%@",
                        product);
    return;
  }
  KVLogUtils::info(kTag, "Firebase买量事件命中并上报(purchase)：event=%@", *event);
  logEvent(*event, Json::object());
}

void OVFirebaseManager::setAPNSToken(const std::optional<std::string>& deviceToken) {
  KVFCMPushService::sharedInstance().setAPNSToken(deviceToken);
}
void OVFirebaseManager::handleAPNSRegistrationFailure(const Error& error) {
  KVFCMPushService::sharedInstance().handleAPNSRegistrationFailure(error);
}
void OVFirebaseManager::handleRemoteNotification(const Json& userInfo,
                                                 KVFCMPushService::FetchCompletion completion) {
  KVFCMPushService::sharedInstance().handleRemoteNotification(userInfo, std::move(completion));
}
bool OVFirebaseManager::isFCMInitialized() const {
  return KVFCMPushService::sharedInstance().isFCMInitialized();
}
void OVFirebaseManager::initializeFirebaseMessagingWithCompletion(
    KVFCMPushService::InitCompletion completion) {
  KVFCMPushService::sharedInstance().initializeFirebaseMessagingWithCompletion(
      std::move(completion));
}
void OVFirebaseManager::initializeFirebaseMessagingWithTargetViewController(
    std::optional<std::string> targetClass, KVFCMPushService::InitCompletion completion) {
  KVFCMPushService::sharedInstance().initializeFirebaseMessagingWithTargetViewController(
      std::move(targetClass), std::move(completion));
}
void OVFirebaseManager::initializeFirebaseMessagingWithConfig(
    std::optional<KVFCMPushConfig> config, KVFCMPushService::InitCompletion completion) {
  KVFCMPushService::sharedInstance().initializeFirebaseMessagingWithConfig(std::move(config),
                                                                           std::move(completion));
}
std::optional<std::string> OVFirebaseManager::getCurrentFCMToken() const {
  return KVFCMPushService::sharedInstance().getCurrentFCMToken();
}
void OVFirebaseManager::getFCMTokenWithCompletion(KVFCMPushService::InitCompletion completion) {
  KVFCMPushService::sharedInstance().getFCMTokenWithCompletion(std::move(completion));
}
void OVFirebaseManager::requestNotificationPermissionWithCompletion(
    KVFCMPushService::PermissionCompletion completion) {
  KVFCMPushService::sharedInstance().requestNotificationPermissionWithCompletion(
      std::move(completion));
}
void OVFirebaseManager::checkNotificationPermissionWithCompletion(
    KVFCMPushService::PermissionCheckCompletion completion) {
  KVFCMPushService::sharedInstance().checkNotificationPermissionWithCompletion(
      std::move(completion));
}
void OVFirebaseManager::setNotificationReceivedCallback(
    KVFCMPushService::NotificationCallback callback) {
  KVFCMPushService::sharedInstance().setNotificationReceivedCallback(std::move(callback));
}
void OVFirebaseManager::setTokenRefreshCallback(KVFCMPushService::TokenCallback callback) {
  KVFCMPushService::sharedInstance().setTokenRefreshCallback(std::move(callback));
}
void OVFirebaseManager::handleNotificationTap(const Json& userInfo) {
  KVFCMPushService::sharedInstance().handleNotificationTap(userInfo);
}
void OVFirebaseManager::handleNotificationTap(
    const Json& userInfo, std::shared_ptr<platform::ui::ViewController> viewController) {
  KVFCMPushService::sharedInstance().handleNotificationTap(userInfo, std::move(viewController));
}
void OVFirebaseManager::subscribeToTopic(const std::string& topic,
                                         KVFCMPushService::TopicCompletion completion) {
  KVFCMPushService::sharedInstance().subscribeToTopic(topic, std::move(completion));
}
void OVFirebaseManager::unsubscribeFromTopic(const std::string& topic,
                                             KVFCMPushService::TopicCompletion completion) {
  KVFCMPushService::sharedInstance().unsubscribeFromTopic(topic, std::move(completion));
}
void OVFirebaseManager::setUserPropertyForKey(const std::string& value, const std::string& key) {
  KVFCMPushService::sharedInstance().setUserProperty(value, key);
}
void OVFirebaseManager::setAutoInitEnabled(bool enabled) {
  KVFCMPushService::sharedInstance().setAutoInitEnabled(enabled);
}
bool OVFirebaseManager::isFCMNotification(const Json& userInfo) const {
  return KVFCMPushService::sharedInstance().isFCMNotification(userInfo);
}

std::shared_ptr<KVNetworkTask> OVFirebaseManager::uploadFCMTokenWithAppId(
    const std::optional<std::string>& appId, const std::optional<std::string>& uuid,
    const std::optional<std::string>& fcmToken, KVFCMService::Success success,
    KVFCMService::Failure failure) {
  return KVFCMService::sharedService().uploadFCMTokenWithAppId(
      appId, uuid, fcmToken, std::move(success), std::move(failure));
}

std::shared_ptr<KVNetworkTask> OVFirebaseManager::uploadFCMTokenWithRequest(
    const std::optional<KVFCMRequest>& request, KVFCMService::Success success,
    KVFCMService::Failure failure) {
  return KVFCMService::sharedService().uploadFCMTokenWithRequest(request, std::move(success),
                                                                 std::move(failure));
}

void OVFirebaseManager::firebaseRegisterForRemoteNotificationsApplication() {
  platform::dispatch::mainQueue().async(
      [] { platform::RemoteNotifications::registerForRemoteNotifications(); });
}

}  // namespace orvane

// The event pipeline's system properties and the fields of its batch requests: what the
// configuration, the bundle, the login state and the device say, and the properties built from
// them.
#include <chrono>
#include <string>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Bundle.h"
#include "platform/system/Device.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/events/KVEventSystemProperties.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/byname/OVThinkingManagerByName.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVDeviceInfoService.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagGeneral;

int64_t nowMillis() { return platform::Clock::nowMillis(); }

}  // namespace

// MARK: - System properties and request fields

namespace {

std::string currentSDKType() {
  return KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration();
}

std::string infoString(std::string_view key) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return {};
  auto value = bundle->objectForInfoDictionaryKey(key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::string bundleIdentifier() {
  auto bundle = platform::Bundle::mainBundle();
  return bundle ? bundle->bundleIdentifier().value_or("") : std::string();
}

std::string firstPreferredLanguage() {
  const platform::Locale locale = platform::Locale::current();
  const auto& languages = locale.preferredLanguages();
  return languages.empty() ? std::string() : languages.front();
}

std::string systemName() {
  std::string name = platform::Device::currentDevice().systemName();
  return name.empty() ? "iOS" : name;
}

}  // namespace

std::string KVEventReportManager::currentUUIDLocked() const {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (!userUUID_.empty()) return userUUID_;
  return KVAPIManager::sharedManager().getCurrentUserUUID().value_or("");
}

std::string KVEventReportManager::distinctIdFor(const std::string& uuid) const {
  if (auto thinking =
          platform::ClassRegistry::instance<OVThinkingManagerByName>("OVThinkingManager")) {
    if (auto distinctId = thinking->getDistinctId(); distinctId && !distinctId->empty()) {
      return *distinctId;
    }
  }
  return uuid;
}

int64_t KVEventReportManager::installTimestampLocked() const {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  const Json registered = registerTimestamp_;
  if (auto value = event_detail::integerValue(registered); value && *value > 0) return *value;
  if (auto stored = KVAPIManager::sharedManager().getUserRegisterTimestamp()) {
    if (auto value = event_detail::integerValue(Json(*stored)); value && *value > 0) return *value;
  }
  return nowMillis();
}

std::string KVEventReportManager::currentIPAddressLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // Listing the interfaces is a kernel round trip; once every few seconds is fresh enough for a
  // property that every event carries.
  const auto now = platform::Clock::monotonic();
  if (ipCheckedAt_ && now - *ipCheckedAt_ < std::chrono::seconds(kIPAddressRefreshSeconds)) {
    return cachedIPAddress_;
  }
  ipCheckedAt_ = now;
  const std::string ip = KVDeviceInfoService::sharedService().getIPAddress().value_or("");
  if (!ip.empty()) cachedIPAddress_ = ip;
  return cachedIPAddress_;
}

const KVEventSystemFacts& KVEventReportManager::outsideFactsLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  const auto now = platform::Clock::monotonic();
  if (outsideFactsReadAt_ &&
      now - *outsideFactsReadAt_ < std::chrono::seconds(kOutsideFactsRefreshSeconds)) {
    return outsideFacts_;
  }
  outsideFactsReadAt_ = now;
  auto& config = OVConfigReader::sharedInstance();
  auto& device = KVDeviceInfoService::sharedService();
  KVEventSystemFacts& facts = outsideFacts_;
  facts.appName = config.appName().value_or("");
  if (facts.appName.empty()) facts.appName = infoString("CFBundleDisplayName");
  if (facts.appName.empty()) facts.appName = infoString("CFBundleName");
  facts.appId = config.sdkAppId().value_or("");
  facts.krtId = config.krtName().value_or("");
  facts.bundleId = bundleIdentifier();
  facts.appVersion = config.appVersion().value_or("");
  if (facts.appVersion.empty()) facts.appVersion = infoString("CFBundleShortVersionString");
  facts.sdkVersion = config.sdkVersion().value_or("");
  facts.sdkType = currentSDKType();
  facts.gaid = device.getGAID().value_or("");
  // The keychain's, for when the pipeline knows none (systemFactsLocked prefers its own).
  facts.iosUUID.clear();
  if (iosUUID_.empty()) facts.iosUUID = KVKeychainUUIDManager::getOrCreateLoginUUID().value_or("");
  facts.idfv = device.getIDFV().value_or("");
  facts.idfa = device.getIDFA().value_or("");
  facts.os = systemName();
  facts.osVersion = platform::Device::currentDevice().systemVersion();
  facts.deviceModel = device.getDeviceModel();
  const KVDeviceScreenInfo screen = device.getScreenInfo();
  facts.screenWidth = static_cast<int64_t>(screen.screenWidth);
  facts.screenHeight = static_cast<int64_t>(screen.screenHeight);
  facts.preferredLanguage = firstPreferredLanguage();
  facts.secondsFromGMT = platform::Locale::current().secondsFromGMT();
  const KVCountryInfo country = device.getCountryInfo();
  facts.countryCode = country.countryCode;
  facts.countryName = country.countryName.value_or("");
  return facts;
}

void KVEventReportManager::forgetOutsideFactsLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  outsideFactsReadAt_.reset();
}

KVEventSystemFacts KVEventReportManager::systemFactsLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  KVEventSystemFacts facts = outsideFactsLocked();
  facts.serverTime = lastServerTime_;
  if (!iosUUID_.empty()) facts.iosUUID = iosUUID_;
  facts.uuid = currentUUIDLocked();
  facts.distinctId = distinctIdFor(facts.uuid);
  facts.adjustId = adjustId_;
  facts.installTime = installTimestampLocked();
  facts.attribution = attributionInfo_;
  facts.ip = currentIPAddressLocked();
  facts.ipCountry = cachedCountry_;
  if (!facts.ipCountry.empty()) {
    // The device's country is not used then.
    facts.countryCode.clear();
    facts.countryName.clear();
  }
  return facts;
}

const Json& KVEventReportManager::systemCommonPropertiesLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  KVEventSystemFacts facts = systemFactsLocked();
  // Without a registration time the install time is the clock's: it changes for every event, in
  // place, without building the rest again.
  const int64_t installTime = std::exchange(facts.installTime, 0);
  if (!systemPropertiesBuilt_ || !(facts == builtFacts_)) {
    facts.installTime = installTime;
    builtSystemProperties_ = KVEventSystemProperties::propertiesFrom(facts);
    facts.installTime = 0;
    builtFacts_ = std::move(facts);
    systemPropertiesBuilt_ = true;
    return builtSystemProperties_;
  }
  auto found = builtSystemProperties_.find("install_time");
  if (installTime > 0 && found != builtSystemProperties_.end()) {
    *found = installTime;
  } else {
    builtFacts_.installTime = installTime;
    builtSystemProperties_ = KVEventSystemProperties::propertiesFrom(builtFacts_);
    builtFacts_.installTime = 0;
  }
  return builtSystemProperties_;
}

std::string KVEventReportManager::timezoneText(int32_t secondsFromGMT) {
  return KVEventSystemProperties::timezoneText(secondsFromGMT);
}

std::optional<KVEventAddRequest> KVEventReportManager::buildRequestWithEvents(
    const std::vector<KVEventPayload>& events) {
  auto& config = OVConfigReader::sharedInstance();
  const std::string signKey = config.eventSignKey();
  if (signKey.empty()) {
    KVLogUtils::error(kTag, "[EventReport] 未配置事件签名密钥，无法上报");
    return std::nullopt;
  }
  auto& device = KVDeviceInfoService::sharedService();
  KVEventAddRequest request;
  request.appName = config.appName().value_or("");
  request.appId = config.sdkAppId().value_or("");
  request.krtId = config.krtName().value_or("");
  request.bundleId = bundleIdentifier();
  request.appVersion = config.appVersion().value_or("");
  request.sdkVersion = config.sdkVersion().value_or("");
  const std::string sdkType = currentSDKType();
  request.sdkType = KVEventSystemProperties::sdkTypeDescription(sdkType);
  request.adSdk = KVEventSystemProperties::adSDKIdentifier(sdkType);
  request.uuid = currentUUIDLocked();
  request.distinctId = distinctIdFor(request.uuid);
  request.adjustId = adjustId_;
  request.installTime = installTimestampLocked();
  request.network = KVEventSystemProperties::attributionNetwork(attributionInfo_);
  request.campaign = KVEventSystemProperties::attributionValue(attributionInfo_, "campaign");
  request.adgroup = KVEventSystemProperties::attributionValue(attributionInfo_, "adgroup");
  request.creative = KVEventSystemProperties::attributionValue(attributionInfo_, "creative");
  request.gaid = device.getGAID().value_or("");
  request.idfv = device.getIDFV().value_or("");
  request.idfa = device.getIDFA().value_or("");
  request.deviceModel = device.getDeviceModel();
  request.iosUuid =
      iosUUID_.empty() ? KVKeychainUUIDManager::getOrCreateLoginUUID().value_or("") : iosUUID_;
  request.deviceId = request.idfv.empty() ? request.iosUuid : request.idfv;
  request.os = systemName();
  request.osVersion = platform::Device::currentDevice().systemVersion();
  request.manufacturer = "Apple";
  const KVDeviceScreenInfo screen = device.getScreenInfo();
  request.screenWidth = static_cast<int64_t>(screen.screenWidth);
  request.screenHeight = static_cast<int64_t>(screen.screenHeight);
  request.language = firstPreferredLanguage();
  request.timezone = platform::Locale::current().timeZoneIdentifier();
  request.ip = currentIPAddressLocked();
  const KVCountryInfo country = device.getCountryInfo();
  request.countryCode = country.countryCode;
  request.country = country.countryName.value_or("");
  request.events = events;
  request.ts = nowMillis();
  request.signKey = signKey;
  return request;
}

}  // namespace orvane

#include "sdk/foundation/device/KVDeviceUtils.h"

#include <limits>
#include <map>
#include <string>

#include "platform/base/Description.h"
#include "platform/base/Locale.h"
#include "platform/base/UUID.h"
#include "platform/system/AdvertisingIdentifierManager.h"
#include "platform/system/Bundle.h"
#include "platform/system/Device.h"
#include "platform/system/HostInfo.h"
#include "platform/system/Screen.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/system/UserDefaults.h"

namespace orvane {
namespace {

// Machine identifiers and their published marketing names, up to the iPhone 15 Plus.
const std::map<std::string, std::string, std::less<>>& modelTable() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"i386", "iPhone Simulator"},
      {"x86_64", "iPhone Simulator"},
      {"iPad1,1", "iPad"},
      {"iPad2,1", "iPad 2"},
      {"iPad2,2", "iPad 2"},
      {"iPad2,3", "iPad 2"},
      {"iPad2,4", "iPad 2"},
      {"iPad2,5", "iPad mini"},
      {"iPad2,6", "iPad mini"},
      {"iPad2,7", "iPad mini"},
      {"iPad3,1", "iPad 3"},
      {"iPad3,2", "iPad 3"},
      {"iPad3,3", "iPad 3"},
      {"iPad3,4", "iPad 4"},
      {"iPad3,5", "iPad 4"},
      {"iPad3,6", "iPad 4"},
      {"iPad4,1", "iPad Air"},
      {"iPad4,2", "iPad Air"},
      {"iPad4,3", "iPad Air"},
      {"iPad4,4", "iPad mini 2"},
      {"iPad4,5", "iPad mini 2"},
      {"iPad4,6", "iPad mini 2"},
      {"iPad4,7", "iPad mini 3"},
      {"iPad4,8", "iPad mini 3"},
      {"iPad4,9", "iPad mini 3"},
      {"iPad5,1", "iPad mini 4"},
      {"iPad5,2", "iPad mini 4"},
      {"iPad5,3", "iPad Air 2"},
      {"iPad5,4", "iPad Air 2"},
      {"iPhone1,1", "iPhone"},
      {"iPhone1,2", "iPhone 3G"},
      {"iPhone2,1", "iPhone 3GS"},
      {"iPhone3,1", "iPhone 4"},
      {"iPhone3,2", "iPhone 4"},
      {"iPhone3,3", "iPhone 4"},
      {"iPhone4,1", "iPhone 4S"},
      {"iPhone5,1", "iPhone 5"},
      {"iPhone5,2", "iPhone 5"},
      {"iPhone5,3", "iPhone 5c"},
      {"iPhone5,4", "iPhone 5c"},
      {"iPhone6,1", "iPhone 5s"},
      {"iPhone6,2", "iPhone 5s"},
      {"iPhone7,1", "iPhone 6 Plus"},
      {"iPhone7,2", "iPhone 6"},
      {"iPhone8,1", "iPhone 6s"},
      {"iPhone8,2", "iPhone 6s Plus"},
      {"iPhone8,4", "iPhone SE"},
      {"iPhone9,1", "iPhone 7"},
      {"iPhone9,2", "iPhone 7 Plus"},
      {"iPhone9,3", "iPhone 7"},
      {"iPhone9,4", "iPhone 7 Plus"},
      {"iPhone10,1", "iPhone 8"},
      {"iPhone10,2", "iPhone 8 Plus"},
      {"iPhone10,3", "iPhone X"},
      {"iPhone10,4", "iPhone 8"},
      {"iPhone10,5", "iPhone 8 Plus"},
      {"iPhone10,6", "iPhone X"},
      {"iPhone11,2", "iPhone XS"},
      {"iPhone11,4", "iPhone XS Max"},
      {"iPhone11,6", "iPhone XS Max"},
      {"iPhone11,8", "iPhone XR"},
      {"iPhone12,1", "iPhone 11"},
      {"iPhone12,3", "iPhone 11 Pro"},
      {"iPhone12,5", "iPhone 11 Pro Max"},
      {"iPhone12,8", "iPhone SE 2"},
      {"iPhone13,1", "iPhone 12 mini"},
      {"iPhone13,2", "iPhone 12"},
      {"iPhone13,3", "iPhone 12 Pro"},
      {"iPhone13,4", "iPhone 12 Pro Max"},
      {"iPhone14,2", "iPhone 13 Pro"},
      {"iPhone14,3", "iPhone 13 Pro Max"},
      {"iPhone14,4", "iPhone 13 mini"},
      {"iPhone14,5", "iPhone 13"},
      {"iPhone14,6", "iPhone SE 3"},
      {"iPhone14,7", "iPhone 14"},
      {"iPhone14,8", "iPhone 14 Plus"},
      {"iPhone15,2", "iPhone 14 Pro"},
      {"iPhone15,3", "iPhone 14 Pro Max"},
      {"iPhone15,4", "iPhone 15"},
      {"iPhone15,5", "iPhone 15 Plus"},
  };
  return table;
}

std::optional<std::string> usableIdentifier(std::optional<std::string> candidate) {
  if (!candidate || candidate->empty() || *candidate == KVDeviceUtils::kZeroIdentifier) {
    return std::nullopt;
  }
  return candidate;
}

}  // namespace

std::string KVDeviceUtils::deviceUUID() {
  auto self = KVDeviceUtils::shared();
  if (!self->uuidOnce_.isDone()) {
    // Everything that may create a shared instance happens before the once-guard is taken, so
    // that the guard never waits on the instances' lock while a constructor waits on the guard.
    auto candidate = systemIdentifier();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    self->uuidOnce_.call(
        [&] { self->deviceUUID_ = candidate ? *candidate : storedOrFreshUUID(defaults); });
  }
  return self->deviceUUID_;
}

std::optional<std::string> KVDeviceUtils::systemIdentifier() {
  auto& advertising = platform::AdvertisingIdentifierManager::sharedManager();
  if (advertising.isAdvertisingTrackingEnabled()) {
    return usableIdentifier(advertising.advertisingIdentifier().UUIDString());
  }
  return usableIdentifier(IDFV());
}

std::string KVDeviceUtils::storedOrFreshUUID(platform::UserDefaults& defaults) {
  // Only a non-empty text counts as a stored id; anything else is replaced by a fresh one.
  if (auto stored = defaults.objectForKey(kDeviceUUIDKey);
      stored && stored->is_string() && !stored->get<std::string>().empty()) {
    return stored->get<std::string>();
  }
  std::string fresh = platform::UUID::make();
  defaults.setString(fresh, kDeviceUUIDKey);
  defaults.synchronize();
  return fresh;
}

std::string KVDeviceUtils::deviceModel() {
  std::string identifier = platform::Device::currentDevice().machineIdentifier();
  return modelNameForIdentifier(identifier).value_or(identifier);
}

std::optional<std::string> KVDeviceUtils::modelNameForIdentifier(std::string_view identifier) {
  const auto& table = modelTable();
  auto found = table.find(identifier);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

std::string KVDeviceUtils::systemVersion() {
  return platform::Device::currentDevice().systemVersion();
}

std::string KVDeviceUtils::appVersion() {
  return infoValue("CFBundleShortVersionString").value_or("1.0") + "(" +
         infoValue("CFBundleVersion").value_or("1") + ")";
}

platform::Size KVDeviceUtils::screenSize() { return platform::Screen::mainScreen().bounds().size; }

bool KVDeviceUtils::isPad() {
  return platform::Device::currentDevice().userInterfaceIdiom() ==
         platform::UserInterfaceIdiom::Pad;
}

uint64_t KVDeviceUtils::totalMemory() { return platform::HostInfo::physicalMemory(); }

uint64_t KVDeviceUtils::availableMemory() {
  auto pages = platform::HostInfo::freePageCount();
  if (!pages) return 0;
  const uint64_t pageSize = platform::HostInfo::pageSize();
  // Saturates rather than wraps on absurd statistics.
  if (pageSize != 0 && *pages > std::numeric_limits<uint64_t>::max() / pageSize) {
    return std::numeric_limits<uint64_t>::max();
  }
  return *pages * pageSize;
}

std::string KVDeviceUtils::timeZone() { return platform::Locale::current().timeZoneIdentifier(); }

std::string KVDeviceUtils::languageCode() {
  const auto languages = platform::Locale::current().preferredLanguages();
  if (languages.empty() || languages.front().empty()) return "en";
  return languages.front();
}

std::string KVDeviceUtils::countryCode() {
  std::string region = platform::Locale::current().regionCode();
  return region.empty() ? "US" : region;
}

std::optional<std::string> KVDeviceUtils::IDFA() {
  if (platform::TrackingAuthorization::trackingAuthorizationStatus() !=
      platform::TrackingAuthorizationStatus::Authorized) {
    return std::nullopt;
  }
  return platform::AdvertisingIdentifierManager::sharedManager()
      .advertisingIdentifier()
      .UUIDString();
}

std::optional<std::string> KVDeviceUtils::IDFV() {
  auto vendor = platform::Device::currentDevice().identifierForVendor();
  if (!vendor) return std::nullopt;
  return vendor->UUIDString();
}

Json KVDeviceUtils::deviceInfo() {
  const platform::Size size = screenSize();
  Json info = Json::object();
  info["uuid"] = deviceUUID();
  info["model"] = deviceModel();
  info["system_version"] = systemVersion();
  info["app_version"] = appVersion();
  // A JSON value, so the dictionary can always be exported.
  info["screen_size"] = Json{{"width", size.width}, {"height", size.height}};
  info["is_pad"] = isPad();
  info["total_memory"] = totalMemory();
  info["available_memory"] = availableMemory();
  info["language"] = languageCode();
  info["country"] = countryCode();
  info["timezone"] = timeZone();
  if (auto idfa = IDFA()) info["idfa"] = *idfa;
  if (auto idfv = IDFV()) info["idfv"] = *idfv;
  return info;
}

std::optional<std::string> KVDeviceUtils::infoValue(std::string_view key) {
  auto value = platform::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return description(*value);
  return std::nullopt;
}

}  // namespace orvane

#include "sdk/foundation/device/KVDeviceInfoService.h"

#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/Clock.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/Locale.h"
#include "platform/system/Bundle.h"
#include "platform/system/Device.h"
#include "platform/system/HostInfo.h"
#include "platform/system/LocaleDisplayNames.h"
#include "platform/system/Screen.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/system/URLSession.h"
#include "platform/ui/ViewController.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/device/KVDeviceUtils.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {
namespace {

namespace dispatch = platform::dispatch;

struct TimeZoneCountry {
  const char* zone;
  const char* code;
};

constexpr TimeZoneCountry kTimeZoneCountries[] = {
    {"America/New_York", "US"}, {"Asia/Seoul", "KR"},       {"Asia/Shanghai", "CN"},
    {"Asia/Tokyo", "JP"},       {"Australia/Sydney", "AU"}, {"Europe/Berlin", "DE"},
    {"Europe/London", "GB"},    {"Europe/Paris", "FR"},
};

std::string orFallback(std::optional<std::string> value, const char* fallback) {
  if (!value || value->empty()) return fallback;
  return *value;
}

std::string withoutTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

KVDeviceInfoService& KVDeviceInfoService::sharedService() { return ref(); }

KVDeviceInfoService::KVDeviceInfoService(Key) : deviceQueue_(dispatch::Queue::serial(kQueueLabel)) {
  KVLogUtils::info(KVLogTagAd, "KVDeviceInfoService initialized");
}

std::optional<std::string> KVDeviceInfoService::getIDFA() const {
  const auto status = platform::TrackingAuthorization::trackingAuthorizationStatus();
  if (status != platform::TrackingAuthorizationStatus::Authorized) {
    KVLogUtils::warning(KVLogTagAd, "IDFA访问被拒绝，状态: %ld", static_cast<int64_t>(status));
    return std::nullopt;
  }
  return KVDeviceUtils::IDFA();
}

std::optional<std::string> KVDeviceInfoService::getIDFV() const { return KVDeviceUtils::IDFV(); }

std::optional<std::string> KVDeviceInfoService::getGAID() const {
  if (auto idfa = getIDFA(); idfa && *idfa != KVDeviceUtils::kZeroIdentifier) {
    KVLogUtils::info(KVLogTagAd, "获取GAID成功（使用IDFA）: %@", *idfa);
    return idfa;
  }
  if (auto idfv = getIDFV()) {
    KVLogUtils::info(KVLogTagAd, "获取GAID成功（使用IDFV）: %@", *idfv);
    return idfv;
  }
  KVLogUtils::warning(KVLogTagAd, "获取GAID失败：设备标识符不可用");
  return std::nullopt;
}

void KVDeviceInfoService::getGAIDWithCompletion(Completion completion) {
  deviceQueue_.async([weak = weak_from_this(), completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    auto gaid = self->getGAID();
    deliver(std::move(completion),
            gaid ? KVDeviceInfoResult::successWithData(*gaid)
                 : KVDeviceInfoResult::failureWithCode(kErrorNoGAID, "无法获取GAID"));
  });
}

bool KVDeviceInfoService::isGAIDAvailable() const { return getGAID().has_value(); }

KVCountryInfo KVDeviceInfoService::getCountryInfo() {
  std::lock_guard lock(countryMutex_);
  if (!cachedCountryInfo_) cachedCountryInfo_ = computeCountryInfo();
  return *cachedCountryInfo_;
}

KVCountryInfo KVDeviceInfoService::computeCountryInfo() const {
  const platform::Locale locale = platform::Locale::current();
  const std::string code = locale.regionCode();
  if (code.size() == 2) {
    auto info = KVCountryInfo::infoWithCountryCode(
        asciiUppercased(code), platform::LocaleDisplayNames::countryName(code), "Locale");
    KVLogUtils::info(KVLogTagAd, "获取国家信息成功（Locale）: %@", info.description());
    return info;
  }
  const std::string& zone = locale.timeZoneIdentifier();
  for (const auto& row : kTimeZoneCountries) {
    if (zone == row.zone) {
      auto info = KVCountryInfo::infoWithCountryCode(row.code, std::nullopt, "TimeZone");
      KVLogUtils::info(KVLogTagAd, "获取国家信息成功（TimeZone）: %@", info.description());
      return info;
    }
  }
  auto info = KVCountryInfo::infoWithCountryCode("US", "United States", "Default");
  KVLogUtils::warning(KVLogTagAd, "使用默认国家信息: %@", info.description());
  return info;
}

std::string KVDeviceInfoService::getCountryCode() { return getCountryInfo().countryCode; }

void KVDeviceInfoService::getCountryInfoWithCompletion(Completion completion) {
  deviceQueue_.async([weak = weak_from_this(), completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    deliver(std::move(completion), KVDeviceInfoResult::successWithData(self->getCountryInfo()));
  });
}

void KVDeviceInfoService::getCountryCodeByIPWithCompletion(Completion completion) {
  dispatch::globalQueue(dispatch::Priority::Default)
      .async([completion = std::move(completion)]() mutable {
        const std::string address =
            withoutTrailingSlashes(DeploymentSettings::current().publicGeoURL) +
            "/json/?fields=countryCode";
        auto url = platform::URL::withString(address);
        if (!url) {
          // Not a request the session could make; reported like any transport failure.
          deliver(std::move(completion),
                  resultOfIPLookup(std::nullopt,
                                   platform::makeURLError(platform::NSURLErrorBadURL, address)));
          return;
        }
        platform::URLRequest request(*url, platform::NSURLRequestUseProtocolCachePolicy,
                                     kIPLookupTimeout);
        auto task = platform::URLSession::sharedSession().dataTaskWithRequest(
            request, [completion = std::move(completion)](
                         const std::optional<std::string>& data,
                         const std::optional<platform::HTTPURLResponse>& /*response*/,
                         const std::optional<Error>& error) mutable {
              deliver(std::move(completion), resultOfIPLookup(data, error));
            });
        task->resume();
      });
}

KVDeviceInfoResult KVDeviceInfoService::resultOfIPLookup(const std::optional<std::string>& data,
                                                         const std::optional<Error>& error) {
  if (error) {
    KVLogUtils::error(KVLogTagAd, "通过IP获取国家代码失败: %@", error->description());
    return KVDeviceInfoResult::failureWithCode(kErrorIPTransport, error->localizedDescription());
  }
  if (!data) return KVDeviceInfoResult::failureWithCode(kErrorIPNoResponse, "IP服务无响应");
  const Json body = parseOutsideJson(*data);
  if (auto code = KVJSONUtils::stringMember(body, "countryCode"); code && code->size() == 2) {
    auto info = KVCountryInfo::infoWithCountryCode(asciiUppercased(*code), std::nullopt, "IP");
    KVLogUtils::info(KVLogTagAd, "通过IP获取国家代码成功: %@", info.description());
    return KVDeviceInfoResult::successWithData(std::move(info));
  }
  return KVDeviceInfoResult::failureWithCode(kErrorIPInvalidData, "IP服务返回无效数据");
}

void KVDeviceInfoService::deliver(Completion completion, KVDeviceInfoResult result) {
  if (!completion) return;
  dispatch::mainQueue().async(
      [completion = std::move(completion), result = std::move(result)] { completion(result); });
}

KVDeviceScreenInfo KVDeviceInfoService::getScreenInfo() const {
  const auto& screen = platform::Screen::mainScreen();
  const platform::Rect bounds = screen.bounds();
  const double scale = screen.scale();
  auto info = KVDeviceScreenInfo::infoWithWidth(bounds.width() * scale, bounds.height() * scale);
  KVLogUtils::info(KVLogTagAd, "获取屏幕信息: %@", info.description());
  return info;
}

KVDeviceScreenInfo KVDeviceInfoService::getScreenInfoForViewController(
    const std::shared_ptr<platform::ui::ViewController>& viewController) const {
  const auto view = viewController ? viewController->view() : nullptr;
  if (!view) return getScreenInfo();
  const platform::Size pixels = view->metrics().pixelSize();
  auto info = KVDeviceScreenInfo::infoWithWidth(pixels.width, pixels.height);
  KVLogUtils::info(KVLogTagAd, "获取视图控制器屏幕信息: %@", info.description());
  return info;
}

bool KVDeviceInfoService::isShortDevice() const { return getScreenInfo().isShortDevice; }

bool KVDeviceInfoService::isShortDeviceForViewController(
    const std::shared_ptr<platform::ui::ViewController>& viewController) const {
  return getScreenInfoForViewController(viewController).isShortDevice;
}

std::string KVDeviceInfoService::getDeviceModel() const {
  return platform::Device::currentDevice().machineIdentifier();
}

std::string KVDeviceInfoService::getSystemVersion() const {
  return platform::Device::currentDevice().systemVersion();
}

Json KVDeviceInfoService::getDeviceInfo() {
  const auto& device = platform::Device::currentDevice();
  const KVDeviceScreenInfo screen = getScreenInfo();
  Json info = Json::object();
  info["device_model"] = orFallback(getDeviceModel(), "Unknown");
  info["system_version"] = orFallback(getSystemVersion(), "Unknown");
  info["system_name"] = orFallback(device.systemName(), "iOS");
  info["device_name"] = orFallback(device.name(), "Unknown");
  info["idfa"] = orFallback(getIDFA(), kNotAvailable);
  info["idfv"] = orFallback(getIDFV(), kNotAvailable);
  info["gaid"] = orFallback(getGAID(), kNotAvailable);
  info["country_code"] = orFallback(getCountryCode(), "Unknown");
  info["screen_width"] = screen.screenWidth;
  info["screen_height"] = screen.screenHeight;
  info["is_short_device"] = screen.isShortDevice;
  KVLogUtils::info(KVLogTagAd, "获取设备基本信息完成");
  return info;
}

Json KVDeviceInfoService::getDetailedDeviceInfo() {
  const auto& device = platform::Device::currentDevice();
  const auto& screen = platform::Screen::mainScreen();
  const platform::Locale locale = platform::Locale::current();
  const auto bundle = platform::Bundle::mainBundle();
  const auto& languages = locale.preferredLanguages();

  Json info = getDeviceInfo();
  info["device_orientation"] = static_cast<int64_t>(device.orientation());
  info["battery_level"] = device.batteryLevel();
  info["battery_state"] = static_cast<int64_t>(device.batteryState());
  info["multitasking_supported"] = device.isMultitaskingSupported();
  info["screen_scale"] = screen.scale();
  info["screen_brightness"] = screen.brightness();
  info["physical_memory"] = platform::HostInfo::physicalMemory();
  info["processor_count"] = platform::HostInfo::processorCount();
  info["active_processor_count"] = platform::HostInfo::activeProcessorCount();
  info["app_version"] =
      orFallback(KVDeviceUtils::infoValue("CFBundleShortVersionString"), "Unknown");
  info["app_build"] = orFallback(KVDeviceUtils::infoValue("CFBundleVersion"), "Unknown");
  info["bundle_identifier"] = orFallback(bundle->bundleIdentifier(), "Unknown");
  info["timezone_name"] = orFallback(locale.timeZoneIdentifier(), "Unknown");
  info["timezone_offset"] = static_cast<int64_t>(locale.secondsFromGMT());
  info["preferred_language"] =
      orFallback(languages.empty() ? std::nullopt : std::optional(languages.front()), "Unknown");
  info["locale_identifier"] = orFallback(locale.localeIdentifier(), "Unknown");
  KVLogUtils::info(KVLogTagAd, "获取设备详细信息完成");
  return info;
}

Json KVDeviceInfoService::getNetworkInfo() const {
  const bool reachable = KVNetworkUtils::isNetworkReachable();
  const bool wifi = KVNetworkUtils::isWiFiNetwork();
  Json info = Json::object();
  info["network_available"] = reachable;
  info["network_status"] = orFallback(KVNetworkUtils::networkStatus(), "Unknown");
  info["connection_type"] = wifi ? "WiFi" : reachable ? "Cellular" : "None";
  info["wifi_ssid"] = kNotAvailable;
  info["carrier_name"] = kNotAvailable;
  if (auto address = getIPAddress(); address && !address->empty()) info["ip_address"] = *address;
  info["check_timestamp"] = platform::Clock::nowSeconds();
  KVLogUtils::info(KVLogTagAd, "获取网络信息完成");
  return info;
}

std::optional<std::string> KVDeviceInfoService::getIPAddress() const {
  std::optional<std::string> result;
  if (auto interfaces = platform::HostInfo::interfaceAddresses()) {
    std::optional<std::string> fallback;
    for (const auto& interface : *interfaces) {
      if (!interface.up || interface.loopback || interface.address.empty()) continue;
      if (interface.name == "en0") {
        result = interface.address;
        break;
      }
      if (!fallback) fallback = interface.address;
    }
    if (!result) result = fallback;
  }
  if (result && !result->empty()) {
    KVLogUtils::debug(KVLogTagAd, "获取设备IP地址: %@", *result);
  } else {
    KVLogUtils::warning(KVLogTagAd, "无法获取设备IP地址");
  }
  return result;
}

}  // namespace orvane

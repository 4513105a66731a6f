// The facade's device, push, vibration, clipboard and store utilities, and the country cache.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Locale.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Pasteboard.h"
#include "platform/system/StoreReviewController.h"
#include "sdk/facade/core/OVAppStoreNavigator.h"
#include "sdk/facade/core/OVLifecycleManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/byname/KVFCMPushServiceByName.h"
#include "sdk/foundation/byname/OVFirebaseManagerByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVDeviceInfoService.h"
#include "sdk/foundation/device/KVIPGeographicManager.h"
#include "sdk/foundation/device/KVVibrateService.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAPI;
constexpr const char* kAppStoreSelector = "ovAppStoreOpenDidFinishWithResult:error:";

KVVibrateService& vibrator() { return KVVibrateService::sharedService(); }

// Looked up by class name on each call; null when no such class is registered, so callers have to
// test the result.
std::shared_ptr<OVFirebaseManagerByName> firebaseManager() {
  return platform::ClassRegistry::instance<OVFirebaseManagerByName>("OVFirebaseManager");
}

std::shared_ptr<KVFCMPushServiceByName> pushService() {
  return platform::ClassRegistry::instance<KVFCMPushServiceByName>("KVFCMPushService");
}

}  // namespace

// Device facts.

Json OrvaneSDKPublic::getDeviceInfo() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] getDeviceInfo");
  return KVDeviceInfoService::sharedService().getDeviceInfo();
}

Json OrvaneSDKPublic::getDetailedDeviceInfo() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] getDetailedDeviceInfo");
  return KVDeviceInfoService::sharedService().getDetailedDeviceInfo();
}

// The country cache.

void OrvaneSDKPublic::fetchIPGeoInBackground() {
  uint64_t fetch = 0;
  {
    std::lock_guard lock(ipGeoMutex_);
    // One fetch at a time, and none once the country is known. Callers can therefore ask as often
    // as they like.
    if (ipGeoCountry_ || ipGeoFetch_ != 0) return;
    // The raised count is the ticket of this fetch, and a non-zero ipGeoFetch_ marks it as
    // running. The lock ends here because ipGeoFetched takes it again, and the callbacks may come
    // at once.
    fetch = ipGeoFetch_ = ++ipGeoFetchCount_;
  }
  auto& config = OVConfigReader::sharedInstance();
  std::string appName = config.appName().value_or("");
  // The second configured name stands in when the app name is missing or empty; if both are, the
  // request goes out with an empty name.
  if (appName.empty()) appName = config.krtName().value_or("");
  const std::string version = config.appVersion().value_or("");
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  KVIPGeographicManager::sharedInstance().getCountryCodeWithAppName(
      appName, "iOS", version, "",
      [weak, fetch](const std::string& countryCode) {
        if (auto self = weak.lock()) self->ipGeoFetched(fetch, countryCode);
      },
      [weak, fetch](const KVNetworkResponse& /*response*/) {
        // A failure is reported as an empty country through the same path, so the threads waiting
        // in fetchIPGeo are woken in this case too.
        if (auto self = weak.lock()) self->ipGeoFetched(fetch, "");
      });
}

bool OrvaneSDKPublic::isFetchingIPGeo() const {
  std::lock_guard lock(ipGeoMutex_);
  return ipGeoFetch_ != 0;
}

// Ends the fetch holding this ticket, stores its country and wakes the waiting threads.
void OrvaneSDKPublic::ipGeoFetched(uint64_t fetch, const std::string& countryCode) {
  std::vector<platform::dispatch::Semaphore> waiters;
  {
    std::lock_guard lock(ipGeoMutex_);
    // Drops an answer that is not from the running fetch. After fetch 1 is answered the field is
    // 0, so a second answer with ticket 1 no longer matches.
    if (fetch != ipGeoFetch_) return;
    ipGeoFetch_ = 0;
    // An empty answer leaves the country unset, which lets the next caller start a new fetch.
    if (!countryCode.empty()) ipGeoCountry_ = countryCode;
    // The swap empties the shared list under the lock, so each waiter is signalled once and those
    // of a later fetch are not touched.
    waiters.swap(ipGeoWaiters_);
  }
  // Signalled after the lock is released, as a woken thread takes the same lock to read the
  // country.
  for (const auto& waiter : waiters) waiter.signal();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] IP国家码获取%@", countryCode.empty() ? "失败" : "完成");
}

std::string OrvaneSDKPublic::fetchIPGeo() {
  // An unknown country (the first fetch failed) is asked for again, for the next caller.
  fetchIPGeoInBackground();
  std::optional<platform::dispatch::Semaphore> waiter;
  // The main thread does not wait: it gets the cached country, or an empty string while the fetch
  // is still running.
  if (!platform::dispatch::isMainThread()) {
    std::lock_guard lock(ipGeoMutex_);
    // Checked again under the lock, since the fetch may have ended since it was asked for. A
    // waiter added after the list was emptied would get no signal from that fetch and sit out the
    // whole time-out.
    if (!ipGeoCountry_ && ipGeoFetch_ != 0) {
      waiter.emplace();
      // The list keeps a copy, which works only because both handles refer to one semaphore. After
      // a time-out the entry stays until the fetch ends and is then signalled with nobody waiting.
      ipGeoWaiters_.push_back(*waiter);
    }
  }
  // A short wait for the fetch under way; it may end before or without the answer.
  if (waiter) {
    // How the wait ended is not looked at, since the read below serves an answer and a time-out
    // alike.
    waiter->wait(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(kIPGeoWaitSeconds)));
  }
  std::string countryCode;
  {
    std::lock_guard lock(ipGeoMutex_);
    countryCode = ipGeoCountry_.value_or("");
  }
  if (countryCode.empty()) {
    KVLogUtils::error(kTag, "❌ fetchIPGeo失败: 返回空字符串");
  } else {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] fetchIPGeo: %@", countryCode);
  }
  return countryCode;
}

// Push notifications.

void OrvaneSDKPublic::handleRemoteNotification(
    const Json& userInfo, std::function<void(platform::BackgroundFetchResult)> completion) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] handleRemoteNotification:fetchCompletionHandler:");
  if (auto manager = firebaseManager()) {
    // The completion is moved only inside this branch, so the path without a manager still has it
    // to call.
    manager->handleRemoteNotification(userInfo, std::move(completion));
    return;
  }
  KVLogUtils::warning(kTag, "[OrvaneSDKPublic] OVFirebaseManager 不可用");
  // The completion is called here too, because iOS expects an answer to each background
  // notification.
  if (completion) completion(platform::BackgroundFetchResult::NoData);
}

void OrvaneSDKPublic::requestNotificationPermissionWithCompletion(
    std::function<void(bool granted, const std::optional<Error>& error)> completion) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] requestNotificationPermissionWithCompletion:");
  if (auto manager = firebaseManager()) {
    manager->requestNotificationPermissionWithCompletion(std::move(completion));
    return;
  }
  KVLogUtils::warning(kTag, "[OrvaneSDKPublic] OVFirebaseManager 不可用");
  // Without the manager the answer is "not granted" with no error, so a caller cannot tell it from
  // a refusal by the error alone.
  if (completion) completion(false, std::nullopt);
}

void OrvaneSDKPublic::handleNotificationTap(
    const Json& userInfo, const std::shared_ptr<platform::ui::ViewController>& viewController) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] handleNotificationTap:viewController:");
  // Without the push service the tap goes no further than the log line above.
  if (auto service = pushService()) service->handleNotificationTap(userInfo, viewController);
}

bool OrvaneSDKPublic::isFCMNotification(const Json& userInfo) {
  auto service = pushService();
  // A missing service answers false, the same as a notification that is not from FCM.
  const bool fcm = service && service->isFCMNotification(userInfo);
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] isFCMNotification: %@", fcm ? "YES" : "NO");
  return fcm;
}

// Vibration.

void OrvaneSDKPublic::vibrateWithType(int64_t type) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] vibrateWithType: %lld", static_cast<long long>(type));
  // The short form has no intensity to pass, so medium is fixed here.
  vibrator().vibrateWithType(type, KVVibrateIntensityMedium);
}

void OrvaneSDKPublic::vibrateWithDuration(double duration) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] vibrateWithDuration: %.1f", duration);
  vibrator().vibrateWithDuration(duration);
}

void OrvaneSDKPublic::vibrateWithPattern(const std::vector<double>& pattern) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] vibrateWithPattern: %zu", pattern.size());
  vibrator().vibrateWithPattern(pattern, 1);
}

std::string OrvaneSDKPublic::vibrateWithDuration(double duration, int64_t intensity, bool loop) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] vibrateWithDuration:%.1f intensity:%lld loop:%@",
                   duration, static_cast<long long>(intensity), loop ? "YES" : "NO");
  KVVibrateConfig config = KVVibrateConfig::configWithType(
      KVVibrateTypeImpact, intensity < 2    ? KVVibrateIntensityLight
                           : intensity == 2 ? KVVibrateIntensityMedium
                                            : KVVibrateIntensityStrong);
  // Written as "greater than zero" so that NaN also falls back to 500 along with zero and negative
  // durations.
  config.duration = duration > 0 ? duration : 500.0;
  config.mode = loop ? KVVibrateModeRepeat : KVVibrateModeSingle;
  config.repeatCount = loop ? 0 : -1;
  // The returned id is what cancelVibrate, pauseVibrate and resumeVibrate take.
  return vibrator().vibrateWithConfig(config, {}, {}).vibrateId;
}

// Builds a config from loose JSON. Only a value that is not an object fails; an empty object gives
// a single vibration from the defaults passed below.
std::optional<KVVibrateConfig> OrvaneSDKPublic::convertDictionaryToVibrateConfig(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  const int64_t type = KVJSONUtils::safeIntegerFromDictionary(dictionary, "type", 0);
  const int64_t intensity = KVJSONUtils::safeIntegerFromDictionary(dictionary, "intensity", 1);
  const int64_t mode = KVJSONUtils::safeIntegerFromDictionary(dictionary, "mode", 0);
  const double duration = KVJSONUtils::safeDoubleFromDictionary(dictionary, "duration", 0.5);
  const int64_t repeatCount = KVJSONUtils::safeIntegerFromDictionary(dictionary, "repeatCount", 1);
  const Json* frequencies = KVJSONUtils::member(dictionary, "frequencies");

  KVVibrateConfig config;
  if (mode == KVVibrateModePattern) {
    // Pattern mode without an array of frequencies falls back to a plain vibration of the given
    // duration.
    if (frequencies && frequencies->is_array()) {
      std::vector<double> pattern;
      for (const Json& step : *frequencies) {
        // Entries that are not numbers are skipped, so [1, "x", 2] becomes the pattern 1, 2, and
        // an array without numbers gives an empty pattern.
        if (step.is_number()) pattern.push_back(step.get<double>());
      }
      config = KVVibrateConfig::configWithPattern(std::move(pattern), repeatCount);
    } else {
      config = KVVibrateConfig::configWithDuration(duration);
    }
    // Set after the factory call, because the assignment above replaces the whole config. The mode
    // is left as the factory made it.
    config.type = type;
    config.intensity = intensity;
    return config;
  }
  config = KVVibrateConfig::configWithType(type, intensity);
  config.duration = duration;
  // A mode that is neither pattern nor repeat is played once, and the repeatCount in the
  // dictionary is then ignored.
  if (mode == KVVibrateModeRepeat) {
    config.repeatCount = repeatCount;
    config.mode = KVVibrateModeRepeat;
  } else {
    config.mode = KVVibrateModeSingle;
  }
  return config;
}

std::string OrvaneSDKPublic::vibrateWithConfig(const Json& dictionary,
                                               VibrateProgressCallback progress) {
  const std::optional<KVVibrateConfig> config = convertDictionaryToVibrateConfig(dictionary);
  if (!config) {
    KVLogUtils::error(kTag, "❌ 震动配置转换失败");
    // An empty id tells the caller that nothing was started.
    return "";
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] vibrateWithConfig: %@", config->text());
  KVVibrateService::Progress handler;
  // Wrapped only when there is a callback: a lambda around an empty one would itself look set, and
  // calling it would throw.
  if (progress) {
    handler = [progress = std::move(progress)](const std::string& vibrateId, int64_t count) {
      // The public callback takes the count as a double, which is exact up to 2 to the power 53.
      progress(vibrateId, static_cast<double>(count));
    };
  }
  return vibrator().vibrateWithConfig(config, std::move(handler), {}).vibrateId;
}

bool OrvaneSDKPublic::cancelVibrate(const std::string& vibrateId) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] cancelVibrate: %@", vibrateId);
  return vibrator().cancelVibrateWithId(vibrateId);
}

bool OrvaneSDKPublic::pauseVibrate(const std::string& vibrateId) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] pauseVibrate: %@", vibrateId);
  return vibrator().pauseVibrateWithId(vibrateId);
}

bool OrvaneSDKPublic::resumeVibrate(const std::string& vibrateId) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] resumeVibrate: %@", vibrateId);
  return vibrator().resumeVibrateWithId(vibrateId);
}

bool OrvaneSDKPublic::isVibrateSupported() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] isVibrateSupported");
  return vibrator().isVibrateSupported();
}

bool OrvaneSDKPublic::isHapticFeedbackSupported() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] isHapticFeedbackSupported");
  return vibrator().isHapticFeedbackSupported();
}

int64_t OrvaneSDKPublic::getActiveVibrateCount() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] getActiveVibrateCount");
  return vibrator().activeVibrationsCount();
}

void OrvaneSDKPublic::enableDebugMode() {
  KVLogUtils::info(KVLogTagGeneral, "[OrvaneSDKPublic] enableDebugMode");
  sharedInstance().setDebugModeEnabled(true);
}

// The life-cycle hooks use it too, so it writes no line of its own.
OVLifecycleManager& OrvaneSDKPublic::lifecycleManager() {
  return OVLifecycleManager::sharedManager();
}

// Clipboard.

bool OrvaneSDKPublic::copyTextToClipboardWithText(const std::string& text) {
  // Refused before the pasteboard is touched, so what it holds stays there.
  if (text.empty()) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] 复制到剪贴板失败: 文本为空");
    return false;
  }
  auto& pasteboard = platform::Pasteboard::generalPasteboard();
  pasteboard.setString(text);
  // Success is judged by reading the text back, so true means the pasteboard held exactly this
  // text just after the write.
  const std::optional<std::string> now = pasteboard.string();
  const bool copied = now && !now->empty() && *now == text;
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 复制到剪贴板%@", copied ? "成功" : "失败");
  return copied;
}

bool OrvaneSDKPublic::copyTextToClipboard() { return copyTextToClipboardWithText(""); }

// Store.

void OrvaneSDKPublic::requestAppStoreReview() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] requestAppStoreReview");
  platform::StoreReviewController::requestReview();
}

void OrvaneSDKPublic::openGameAppStore() {
  const std::string appId = OVConfigReader::sharedInstance().appstoreId().value_or("");
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] openGameAppStore: %@", appId);
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // Shared by the early failure and the navigator. The delegate is looked up when the result
  // arrives, so one set in the meantime gets it, and the result is dropped if the facade is gone.
  auto report = [weak](int64_t result, const std::optional<Error>& error) {
    auto self = weak.lock();
    if (!self) return;
    const std::weak_ptr<OVAdDelegate> delegate = self->adDelegate();
    OVAdDelegate::send(delegate, kAppStoreSelector, [&](OVAdDelegate& target) {
      target.ovAppStoreOpenDidFinishWithResult(result, error);
    });
  };
  if (appId.empty()) {
    // Here the delegate is told before openGameAppStore returns, so it has to cope with being
    // called inside that call.
    report(OVAppStoreNavigator::kResultInvalidArgument,
           OVAppStoreNavigator::errorWithCode(OVAppStoreNavigator::kErrorEmptyAppStoreId));
    return;
  }
  // The store region follows the device's current locale. The report is moved on its last use, so
  // nothing after this line may call it.
  OVAppStoreNavigator::openWithAppId(appId, platform::Locale::current().regionCode(),
                                     OVAppStoreNavigator::kModeInApp, nullptr, std::move(report));
}

}  // namespace orvane

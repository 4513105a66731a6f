#include "sdk/analytics/services/OVAdjustManager.h"

#include <chrono>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/base/format.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/Bundle.h"
#include "platform/system/SystemLog.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVAppAdjustDelegate.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVDeviceInfoService.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane {

using platform::dispatch::mainQueue;
using platform::vendors::adjust::Adjust;
using platform::vendors::adjust::AdjustAttribution;
using platform::vendors::adjust::AdjustConfig;
using platform::vendors::adjust::AdjustEnvironment;
using platform::vendors::adjust::AdjustEvent;
using platform::vendors::adjust::AdjustEventFailure;
using platform::vendors::adjust::AdjustEventSuccess;
using platform::vendors::adjust::AdjustLogLevel;
using platform::vendors::thinkingdata::ThinkingAnalytics;

namespace {

constexpr uint32_t kTrackingPermissionWaitSeconds = 10;
constexpr const char* kCustomIdKey = "custom_id";

int64_t nowMillis() { return platform::Clock::nowMillis(); }

// A time span for the trace lines: -1 when either end is unknown.
int64_t since(int64_t now, int64_t base) { return now > 0 && base > 0 ? now - base : -1; }

std::string fingerprint(const std::optional<std::string>& identifier) {
  return KVLogUtils::tokenFingerprintForLogging(identifier);
}

// The lines the start writes straight to the system log, beside the logger.
void systemLog(const std::string& text) {
  platform::SystemLog::write("com.orvane", "OVAdjustManager", platform::LogType::Default, true,
                             text);
}

// The first `units` UTF-16 units of a UTF-8 text, never splitting a character; none when the
// text is not longer than that.
std::optional<std::string> utf16Prefix(const std::string& text, size_t units) {
  size_t counted = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    if (i + length > text.size()) length = 1;  // a cut sequence counts byte by byte
    const size_t width = length == 4 ? 2 : 1;
    if (counted + width > units) return text.substr(0, i);
    counted += width;
    i += length;
  }
  return std::nullopt;
}

// "key:token;key:token" → key → token. Items without exactly one colon, or with an empty side,
// are skipped; a later key replaces an earlier one.
std::map<std::string, std::string> parseEventMapping(std::string_view text) {
  std::map<std::string, std::string> map;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string item = KVSDKStartupConfig::trimmed(text.substr(start, end - start));
    start = end + 1;
    const size_t colon = item.find(':');
    if (item.empty() || colon == std::string::npos ||
        item.find(':', colon + 1) != std::string::npos) {
      continue;
    }
    std::string key = KVSDKStartupConfig::trimmed(std::string_view(item).substr(0, colon));
    std::string token = KVSDKStartupConfig::trimmed(std::string_view(item).substr(colon + 1));
    if (!key.empty() && !token.empty()) map[std::move(key)] = std::move(token);
  }
  return map;
}

std::string trimmedText(const Json& value) {
  return value.is_string() ? KVSDKStartupConfig::trimmed(value.get_ref<const std::string&>())
                           : std::string();
}

// An identifier among the parameters is logged as its fingerprint.
std::optional<Json> loggableParameters(const std::optional<Json>& parameters) {
  if (!parameters || !parameters->is_object()) return parameters;
  Json shown = *parameters;
  if (auto found = shown.find(kCustomIdKey); found != shown.end()) {
    *found = fingerprint(description(*found));
  }
  return shown;
}

template <class Record>
Json withAdidFingerprint(const Record& record) {
  Json shown = record.toDictionary();
  shown["adid"] = fingerprint(record.adid);
  return shown;
}

}  // namespace

struct OVAdjustManager::WaitEnd {
  std::vector<AttributionCallback> waiters;
  int64_t waitStartMs = 0;
  int64_t initMs = 0;
};

OVAdjustManager::OVAdjustManager(Key) {
  KVLogUtils::info(KVLogTagAd, "[Adjust] OVAdjustManager initialized");
}

// Logging is not possible here: the manager goes away only while the process tears down.
OVAdjustManager::~OVAdjustManager() { attributionTimeoutTimer_.cancel(); }

OVAdjustManager& OVAdjustManager::sharedManager() { return ref(); }

OVAdjustManager& OVAdjustManager::shareAdjustManager() {
  KVLogUtils::warning(KVLogTagAd,
                      "[Adjust] shareAdjustManager is deprecated, use sharedManager instead");
  return sharedManager();
}

// Start.

void OVAdjustManager::AdjustConfigInit() {
  const auto config = OVConfigReader::sharedInstance().adjustConfig();
  const std::optional<std::string> token = config ? config->app_token : std::nullopt;
  if (!token || token->empty()) {
    KVLogUtils::warning(KVLogTagAd, "[Adjust] App Token 未配置，跳过初始化");
    return;
  }
  configureWithAppToken(token);
}

void OVAdjustManager::configureWithAppToken(const std::optional<std::string>& appToken) {
  if (!appToken || appToken->empty()) {
    KVLogUtils::error(KVLogTagAd, "[Adjust] App token is required for configuration");
    return;
  }
  std::lock_guard start(startMutex_);
  if (initialized_.load()) {
    KVLogUtils::warning(KVLogTagAd, "[Adjust] Already initialized, skipping configuration");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    appToken_ = *appToken;
  }

  AdjustConfig config(*appToken, AdjustEnvironment::Production);
  config.logLevel = AdjustLogLevel::Verbose;
  config.attConsentWaitingInterval = kTrackingPermissionWaitSeconds;
  // The relay is the service's one delegate; this manager listens to it like any observer.
  auto relay = OVAppAdjustDelegate::shared();
  relay->addObserver(weak_from_this());
  config.delegate = relay;
  Adjust::initSdk(config);

  const int64_t initMs = nowMillis();
  {
    std::lock_guard lock(mutex_);
    adjustInitTimestampMs_ = initMs;
  }
  initialized_.store(true);
  KVLogUtils::info(KVLogTagAd, "[Adjust][Trace] initSdk 完成 ts_ms=%lld", initMs);
  KVLogUtils::info(KVLogTagAd, "[Adjust] Configured with app token: %@", fingerprint(*appToken));

  setGlobalParameters();

  const auto bundle = platform::Bundle::mainBundle();
  const auto infoText = [&](const char* key) {
    const auto value = bundle ? bundle->objectForInfoDictionaryKey(key) : std::nullopt;
    return value && value->is_string() ? value->get<std::string>() : std::string();
  };
  fetchAttributionThenAdid(infoText("CFBundleShortVersionString"), infoText("CFBundleIdentifier"));
  fetchAdid();

  mainQueue().async([] {
    auto profiles = OVUserProfileManager::sharedUnlessTearingDown();
    if (!profiles) return;
    const std::string uuid = KVKeychainUUIDManager::getOrCreateLoginUUID().value_or("");
    profiles->bindAccountId(uuid);
    KVLogUtils::info(KVLogTagAd, "[Adjust] 已在初始化后同步账号ID至数数及Adjust");
  });
}

void OVAdjustManager::setGlobalParameters() {
  const std::string country = KVDeviceInfoService::sharedService().getCountryCode();
  Adjust::addGlobalPartnerParameter("fb_country", KVEncryptUtils::sha256ForString(country));
  if (const auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID(); uuid && !uuid->empty()) {
    Adjust::addGlobalPartnerParameter("fb_external_id", KVEncryptUtils::sha256ForString(*uuid));
  } else {
    KVLogUtils::warning(KVLogTagAd, "[Adjust] 无法获取登录UUID，跳过 fb_external_id");
  }
  Adjust::addGlobalCallbackParameter("sdk_version_name",
                                     OVConfigReader::sharedInstance().sdkVersion().value_or(""));
}

// The answers come on Adjust's threads; each is handled on the main queue.
void OVAdjustManager::fetchAttributionThenAdid(const std::string& version,
                                               const std::string& bundleId) {
  Adjust::attributionWithCompletion([weak = weak_from_this(), version, bundleId](
                                        const std::optional<AdjustAttribution>& attribution) {
    mainQueue().async([weak, version, bundleId, attribution] {
      systemLog(format("主动获取归因----%@", attribution));
      if (auto self = weak.lock(); self && attribution) self->storeAttribution(*attribution);
      Adjust::adidWithCompletion([weak, version, bundleId](const std::optional<std::string>& adid) {
        mainQueue().async([weak, version, bundleId, adid] {
          systemLog(format("adjustid----%@", fingerprint(adid)));
          ThinkingAnalytics::setSuperProperties(Json{
              {"version", version}, {"ditch_name", bundleId}, {"adjust_id", adid.value_or("")}});
          auto self = weak.lock();
          if (self && adid && !adid->empty()) self->handOverAdjustId(*adid);
        });
      });
    });
  });
}

void OVAdjustManager::fetchAdid() {
  Adjust::adidWithCompletion([weak = weak_from_this()](const std::optional<std::string>& adid) {
    mainQueue().async([weak, adid] {
      systemLog(format("单独获取adjustid----%@", fingerprint(adid)));
      auto self = weak.lock();
      if (!self || !adid || adid->empty()) return;
      if (self->getCurrentAttribution()) {
        self->handOverAdjustId(*adid);
        return;
      }
      Adjust::attributionWithCompletion(
          [weak, adid = *adid](const std::optional<AdjustAttribution>& attribution) {
            mainQueue().async([weak, adid, attribution] {
              systemLog(format("再次获取归因----%@", attribution));
              auto self = weak.lock();
              if (!self) return;
              if (attribution) self->storeAttribution(*attribution);
              self->handOverAdjustId(adid);
            });
          });
    });
  });
}

void OVAdjustManager::handOverAdjustId(const std::string& adid) {
  auto events = KVEventReportManager::sharedUnlessTearingDown();
  if (!events) return;
  const auto attribution = getCurrentAttribution();
  events->updateAdjustId(adid, attribution ? attribution->toDictionary() : Json(nullptr));
}

// Attribution.

void OVAdjustManager::storeAttribution(const AdjustAttribution& attribution) {
  std::lock_guard lock(mutex_);
  currentAttribution_ = OVAdjustAttributionInfo::initWithAttribution(attribution);
  if (attribution.campaign) adjustCampaign_ = attribution.campaign;
  if (attribution.creative) adjustCreative_ = attribution.creative;
}

void OVAdjustManager::pullCurrentAttributionWithCompletion(AttributionCompletion completion) {
  Adjust::attributionWithCompletion([weak = weak_from_this(), completion = std::move(completion)](
                                        const std::optional<AdjustAttribution>& attribution) {
    if (auto self = weak.lock(); self && attribution) self->storeAttribution(*attribution);
    if (completion)
      completion(OVAdjustAttributionInfo::attributionInfoWithAttribution(attribution));
  });
}

std::optional<OVAdjustAttributionInfo> OVAdjustManager::getCurrentAttribution() const {
  std::lock_guard lock(mutex_);
  return currentAttribution_;
}

std::optional<std::string> OVAdjustManager::getUserPropertyCampaign() const {
  std::lock_guard lock(mutex_);
  if (currentAttribution_ && currentAttribution_->campaign) return currentAttribution_->campaign;
  return adjustCampaign_;
}

std::optional<std::string> OVAdjustManager::getUserPropertyCreative() const {
  std::lock_guard lock(mutex_);
  if (currentAttribution_ && currentAttribution_->creative) {
    if (auto cut = utf16Prefix(*currentAttribution_->creative, kCreativeUserPropertyLength)) {
      return cut;
    }
  }
  return adjustCreative_;
}

void OVAdjustManager::setAttributionCallback(AttributionCallback callback) {
  if (!callback) {
    std::lock_guard lock(mutex_);
    attributionCallback_ = nullptr;
    return;
  }
  const int64_t startMs = nowMillis();
  int64_t initMs = 0;
  {
    std::lock_guard lock(mutex_);
    attributionCallback_ = callback;
    attributionCallbacks_.push_back(std::move(callback));
    attributionWaitStartTimestampMs_ = startMs;
    initMs = adjustInitTimestampMs_;
    const uint64_t generation = ++attributionWaitGeneration_;
    // Replacing the timer cancels the running one: every waiter shares the latest deadline.
    attributionTimeoutTimer_ = platform::dispatch::Timer::oneShot(
        mainQueue(),
        std::chrono::duration_cast<platform::dispatch::Duration>(
            std::chrono::duration<double>(kAttributionTimeoutSeconds)),
        [weak = weak_from_this(), generation] {
          if (auto self = weak.lock()) self->attributionTimeoutHandler(generation);
        });
  }
  KVLogUtils::info(KVLogTagAd,
                   "[Adjust][Trace] 开始等待归因 ts_ms=%lld (距 init %+lldms) timeout=%0.1fs",
                   startMs, since(startMs, initMs), kAttributionTimeoutSeconds);
}

OVAdjustManager::WaitEnd OVAdjustManager::endWaitLocked() {
  WaitEnd end;
  end.waiters = std::exchange(attributionCallbacks_, {});
  end.waitStartMs = attributionWaitStartTimestampMs_;
  end.initMs = adjustInitTimestampMs_;
  attributionCallback_ = nullptr;
  // A timer that already fired, or is about to on another thread, finds its wait over.
  ++attributionWaitGeneration_;
  attributionTimeoutTimer_.cancel();
  return end;
}

void OVAdjustManager::attributionTimeoutHandler(uint64_t generation) {
  WaitEnd end;
  {
    std::lock_guard lock(mutex_);
    if (generation != attributionWaitGeneration_) return;
    end = endWaitLocked();
  }
  const int64_t now = nowMillis();
  KVLogUtils::warning(KVLogTagAd, "[Adjust] Attribution callback timeout after %0.1f seconds",
                      kAttributionTimeoutSeconds);
  KVLogUtils::warning(KVLogTagAd,
                      "[Adjust][Trace] 归因等待超时 ts_ms=%lld (等待 %+lldms, 距 init %+lldms)",
                      now, since(now, end.waitStartMs), since(now, end.initMs));
  answerWaiters(std::move(end), false);
}

void OVAdjustManager::attributionChanged(const std::optional<AdjustAttribution>& attribution) {
  KVLogUtils::info(KVLogTagAd, "[Adjust] Attribution changed: %@", attribution);
  const int64_t now = nowMillis();
  WaitEnd end;
  {
    std::lock_guard lock(mutex_);
    end = endWaitLocked();
    currentAttribution_ = OVAdjustAttributionInfo::attributionInfoWithAttribution(attribution);
    if (attribution && attribution->campaign) adjustCampaign_ = attribution->campaign;
    if (attribution && attribution->creative) adjustCreative_ = attribution->creative;
  }
  KVLogUtils::info(KVLogTagAd,
                   "[Adjust][Trace] 收到归因回调 ts_ms=%lld (等待 %+lldms, 距 init %+lldms)", now,
                   since(now, end.waitStartMs), since(now, end.initMs));
  answerWaiters(std::move(end), true);
}

void OVAdjustManager::answerWaiters(WaitEnd end, bool hasAttribution) {
  mainQueue().async([weak = weak_from_this(), waiters = std::move(end.waiters), hasAttribution] {
    for (const auto& waiter : waiters) waiter(hasAttribution);
    auto self = weak.lock();
    if (!self) return;
    if (auto extra = self->adjustCallBackBlcok()) extra(hasAttribution);
    auto delegate = self->delegate().lock();
    if (!delegate) return;
    delegate->onAdjustCallBack(hasAttribution);
    if (!hasAttribution) return;
    // The attribution as it stands now; a missing one has nothing to tell.
    if (auto attribution = self->getCurrentAttribution()) {
      delegate->onAdjustAttributionChanged(*attribution);
    }
  });
}

// Tracking.

std::string OVAdjustManager::loggableToken(const std::string& token) const {
  std::lock_guard lock(mutex_);
  return !appToken_.empty() && token == appToken_ ? fingerprint(token) : token;
}

void OVAdjustManager::trackAdjustEvent(const std::string& eventToken) {
  trackAdjustEvent(eventToken, std::optional<Json>());
}

void OVAdjustManager::trackAdjustEvent(const std::string& eventToken,
                                       const std::optional<Json>& parameters) {
  if (!initialized_.load()) {
    KVLogUtils::error(KVLogTagAd, "[Adjust] Cannot track event, Adjust not initialized");
    return;
  }
  if (eventToken.empty()) {
    KVLogUtils::error(KVLogTagAd, "[Adjust] Event token is required");
    return;
  }
  AdjustEvent event(eventToken);
  if (parameters && parameters->is_object()) {
    for (const auto& [key, value] : parameters->items()) {
      event.addPartnerParameter(key, description(value));
    }
  }
  Adjust::trackEvent(event);
  KVLogUtils::info(KVLogTagAd, "[Adjust] Event tracked: %@ with parameters: %@",
                   loggableToken(eventToken), loggableParameters(parameters));
}

void OVAdjustManager::trackAdjustEvent(const std::string& eventToken, TrackCompletion completion) {
  const auto refuse = [&](const char* message) {
    if (completion) {
      mainQueue().async([completion, message] { completion(false, std::string(message)); });
    }
  };
  if (!initialized_.load()) {
    KVLogUtils::error(KVLogTagAd, "[Adjust] Cannot track event: %@", "Adjust not initialized");
    refuse("Adjust not initialized");
    return;
  }
  if (eventToken.empty()) {
    KVLogUtils::error(KVLogTagAd, "[Adjust] %@", "Event token is required");
    refuse("Event token is required");
    return;
  }
  platform::dispatch::globalQueue().async(
      [eventToken, shown = loggableToken(eventToken), completion = std::move(completion)] {
        Adjust::trackEvent(AdjustEvent(eventToken));
        KVLogUtils::info(KVLogTagAd, "[Adjust] Event tracked asynchronously: %@", shown);
        if (completion) mainQueue().async([completion] { completion(true, std::nullopt); });
      });
}

// Configured events.

void OVAdjustManager::updateConfiguredEventMapping(const Json& value) {
  const std::string text = trimmedText(value);
  std::optional<size_t> keys;  // none: cleared
  {
    std::lock_guard lock(mutex_);
    if (text == configuredEventRaw_) return;
    configuredEventRaw_ = text;
    configuredEventMap_ =
        text.empty() ? std::map<std::string, std::string>() : parseEventMapping(text);
    if (!text.empty()) keys = configuredEventMap_.size();
  }
  if (keys) {
    KVLogUtils::info(KVLogTagAd, "[Adjust] 配置化事件映射已更新: %lu", *keys);
  } else {
    KVLogUtils::info(KVLogTagAd, "[Adjust] 配置化事件映射已清空");
  }
}

void OVAdjustManager::refreshConfiguredEventMappingIfNeeded() {
  const auto text = KVSDKStartupConfigManager::sharedManager().getAdjustEventConfiguration();
  updateConfiguredEventMapping(text ? Json(*text) : Json(nullptr));
}

std::optional<std::string> OVAdjustManager::configuredToken(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto found = configuredEventMap_.find(key);
  if (found == configuredEventMap_.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

bool OVAdjustManager::trackConfiguredLevelWinEvent(int64_t level) {
  if (level < 1) return false;
  refreshConfiguredEventMappingIfNeeded();
  const std::string key = format("level_win_%ld", level);
  const auto token = configuredToken(key);
  if (!token) return false;
  trackAdjustEvent(*token);
  KVLogUtils::info(KVLogTagAd, "[Adjust] 关卡胜利配置事件上报: %@ -> %@", key, *token);
  return true;
}

bool OVAdjustManager::trackConfiguredPurchaseEventWithProductId(const Json& productId) {
  refreshConfiguredEventMappingIfNeeded();
  const std::string id = trimmedText(productId);
  if (id.empty()) return false;
  const std::string key = format("purchase_%@", id);
  const auto token = configuredToken(key);
  if (!token) return false;
  trackAdjustEvent(*token);
  KVLogUtils::info(KVLogTagAd, "[Adjust] 内购配置事件上报: %@ -> %@", key, *token);
  return true;
}

std::map<std::string, std::string> OVAdjustManager::configuredEventMap() const {
  std::lock_guard lock(mutex_);
  return configuredEventMap_;
}

std::string OVAdjustManager::configuredEventRaw() const {
  std::lock_guard lock(mutex_);
  return configuredEventRaw_;
}

// Deprecated entry points.

void OVAdjustManager::adjustEvent(const AdjustEvent& event) {
  KVLogUtils::warning(KVLogTagAd,
                      "[Adjust] adjustEvent is deprecated, use trackAdjustEvent: instead");
  Adjust::trackEvent(event);
}

void OVAdjustManager::adjustCustomEventWithCustomId(const Json& customId) {
  KVLogUtils::warning(KVLogTagAd,
                      "[Adjust] adjustCustomEventWithCustomId is deprecated, use trackAdjustEvent: "
                      "instead");
  // One caller hands over a dictionary of purchase details; only a text is an id.
  if (!customId.is_string()) {
    KVLogUtils::warning(KVLogTagAd,
                        "[Adjust] adjustCustomEventWithCustomId ignored: the id is not a string");
    return;
  }
  const auto& id = customId.get_ref<const std::string&>();
  if (id.empty()) return;
  const auto config = OVConfigReader::sharedInstance().adjustConfig();
  const std::string token = config ? config->app_token.value_or("") : std::string();
  trackAdjustEvent(token, Json{{kCustomIdKey, id}});
}

// Tracking outcomes.

void OVAdjustManager::eventTrackingSucceeded(const AdjustEventSuccess& success) {
  KVLogUtils::info(KVLogTagAd, "[Adjust] Event tracking succeeded: %@",
                   withAdidFingerprint(success));
}

void OVAdjustManager::eventTrackingFailed(const AdjustEventFailure& failure) {
  KVLogUtils::error(KVLogTagAd, "[Adjust] Event tracking failed: %@", withAdidFingerprint(failure));
}

// Accessors.

std::weak_ptr<OVAdjustDelegate> OVAdjustManager::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void OVAdjustManager::setDelegate(std::weak_ptr<OVAdjustDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

OVAdjustManager::AttributionCallback OVAdjustManager::adjustCallBackBlcok() const {
  std::lock_guard lock(mutex_);
  return adjustCallBackBlcok_;
}

void OVAdjustManager::setAdjustCallBackBlcok(AttributionCallback callback) {
  std::lock_guard lock(mutex_);
  adjustCallBackBlcok_ = std::move(callback);
}

std::optional<std::string> OVAdjustManager::adjustCampaign() const {
  std::lock_guard lock(mutex_);
  return adjustCampaign_;
}

std::optional<std::string> OVAdjustManager::adjustCreative() const {
  std::lock_guard lock(mutex_);
  return adjustCreative_;
}

std::string OVAdjustManager::appToken() const {
  std::lock_guard lock(mutex_);
  return appToken_;
}

int64_t OVAdjustManager::adjustInitTimestampMs() const {
  std::lock_guard lock(mutex_);
  return adjustInitTimestampMs_;
}

int64_t OVAdjustManager::attributionWaitStartTimestampMs() const {
  std::lock_guard lock(mutex_);
  return attributionWaitStartTimestampMs_;
}

size_t OVAdjustManager::pendingAttributionCallbackCount() const {
  std::lock_guard lock(mutex_);
  return attributionCallbacks_.size();
}

bool OVAdjustManager::hasAttributionCallback() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(attributionCallback_);
}

bool OVAdjustManager::isAttributionTimeoutTimerActive() const {
  std::lock_guard lock(mutex_);
  return attributionTimeoutTimer_.isActive();
}

}  // namespace orvane

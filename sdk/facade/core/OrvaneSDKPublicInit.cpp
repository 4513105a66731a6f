// SDK initialisation, the auto-login flow's start and the forced silent login.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/UserDefaults.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/net/OVNetworkMonitor.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagSDKInit;
constexpr auto kInitialisationDelay = std::chrono::seconds(1);

bool isReachableStatus(int64_t status) {
  return status == OVNetworkStatusCellular || status == OVNetworkStatusWiFi;
}

std::optional<std::string> storedString(const char* key) {
  auto value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

std::string OrvaneSDKPublic::resolvedServerSignKey(const std::string& configuredKey) {
  if (!configuredKey.empty()) return configuredKey;
  // The key itself never reaches the log.
  KVLogUtils::warning(kTag,
                      "[OrvaneSDKPublic] ⚠️ 配置中无签名Key，使用备用签名Key");
  return DeploymentSettings::current().fallbackSignKey;
}

void OrvaneSDKPublic::initializeSDKWithCompletion(Completion completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (isSDKInitialized()) {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] SDK已初始化");
    if (completion) completion(true, std::nullopt);
    return;
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 开始初始化SDK");
  auto& config = OVConfigReader::sharedInstance();
  const std::string signKey = resolvedServerSignKey(config.eventSignKey());
  const std::string baseURL = DeploymentSettings::current().apiBaseURL;
  LXHTTPService::configureWithProductionURL(baseURL, baseURL, signKey, config.appVersion(),
                                            config.sdkVersion());
  LXHTTPService::switchToProduction();
  OVThinkingManager::sharedManager().thinkingConfig();

  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  platform::dispatch::mainQueue().after(
      kInitialisationDelay, [weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) return;
        self->setSDKInitialized(true);
        if (KVSDKStartupConfigManager::sharedManager().isAdLoadTrackEnabled()) {
          platform::dispatch::globalQueue().async([] {
            if (auto events = KVEventReportManager::sharedUnlessTearingDown()) {
              events->trackEventWithName("sdk_init", Json::object());
            }
          });
        } else {
          KVLogUtils::info(kTag, "[OrvaneSDKPublic] 广告加载追踪关闭，不上报sdk_init");
        }
        self->executeAutoLoginAndStrategyFlow();
        KVLogUtils::info(kTag, "[OrvaneSDKPublic] ✅ SDK初始化完成");
        if (completion) completion(true, std::nullopt);
      });
}

void OrvaneSDKPublic::executeAutoLoginAndStrategyFlow() {
  if (!platform::dispatch::isMainThread()) {
    const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
    platform::dispatch::mainQueue().async([weak] {
      if (auto self = weak.lock()) self->executeAutoLoginAndStrategyFlow();
    });
    return;
  }
  callByName("OVVersionTipAnnouncementManager", "beginLaunchCycle");
  setupAutoLoginNetworkMonitorIfNeeded();
  if (!canStartAutoLoginNow()) {
    deferAutoLoginUntilNetworkReachable();
    return;
  }
  pendingAutoLoginWhenReachable_ = false;
  const std::optional<std::string> uuid = resolvedLoginDeviceUUIDForAutoLogin();
  const std::optional<std::string> openId = storedString(KVPersistedLoginInfo::kOpenIdKey);
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 开始自动登录流程");
  attemptLoginWithUUID(uuid, 0, kMaxLoginAttempts, openId);
}

void OrvaneSDKPublic::deferAutoLoginUntilNetworkReachable() {
  ORVANE_ASSERT_MAIN_THREAD();
  pendingAutoLoginWhenReachable_ = true;
  KVLogUtils::warning(
      kTag, "[OrvaneSDKPublic] ⚠️ 网络不可用，自动登录将在网络恢复后执行");
}

void OrvaneSDKPublic::setupAutoLoginNetworkMonitorIfNeeded() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (hasSetupAutoLoginNetworkMonitor_) return;
  hasSetupAutoLoginNetworkMonitor_ = true;
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // The fan-out calls back on the main queue.
  startNetworkMonitoringWithCallback([weak](int64_t status) {
    auto self = weak.lock();
    if (!self || !isReachableStatus(status) || !self->pendingAutoLoginWhenReachable_) return;
    self->pendingAutoLoginWhenReachable_ = false;
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 网络已恢复(%lld)，执行延迟的自动登录",
                     static_cast<long long>(status));
    self->executeAutoLoginAndStrategyFlow();
  });
}

bool OrvaneSDKPublic::canStartAutoLoginNow() const {
  if (KVNetworkUtils::isNetworkReachable()) return true;
  return isReachableStatus(currentNetworkStatus());
}

std::optional<std::string> OrvaneSDKPublic::resolvedLoginDeviceUUIDForAutoLogin() {
  const std::string stored =
      KVSDKStartupConfig::trimmed(storedString(KVPersistedLoginInfo::kDeviceUuidKey).value_or(""));
  std::optional<std::string> keychain = KVKeychainUUIDManager::getOrCreateLoginUUID();
  if (stored.empty()) return keychain;
  if (stored != keychain.value_or("")) {
    KVLogUtils::warning(kTag,
                        "[OrvaneSDKPublic] ⚠️ "
                        "存储的登录设备UUID与钥匙串不一致，以存储值为准");
    KVKeychainUUIDManager::saveLoginUUIDToKeychain(stored);
  }
  return stored;
}

void OrvaneSDKPublic::handleForceSilentLoginNotification(
    const platform::Notification& notification) {
  // Posted on any thread; the flag and the login fields live on the main queue.
  if (!platform::dispatch::isMainThread()) {
    const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
    platform::dispatch::mainQueue().async([weak, notification] {
      if (auto self = weak.lock()) self->handleForceSilentLoginNotification(notification);
    });
    return;
  }
  if (silentLoginInProgress_) {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 静默登录进行中，忽略通知: %@", notification.name);
    return;
  }
  silentLoginInProgress_ = true;
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 收到强制静默登录通知，开始静默登录");
  const std::optional<std::string> uuid = resolvedLoginDeviceUUIDForAutoLogin();
  const std::optional<std::string> openId = storedString(KVPersistedLoginInfo::kOpenIdKey);
  // One attempt: the retry count starts at the last.
  attemptLoginWithUUID(uuid, kMaxLoginAttempts - 1, kMaxLoginAttempts, openId);
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  platform::dispatch::mainQueue().after(
      std::chrono::duration_cast<platform::dispatch::Duration>(
          std::chrono::duration<double>(kSilentLoginWindowSeconds)),
      [weak] {
        if (auto self = weak.lock()) self->silentLoginInProgress_ = false;
      });
}

void OrvaneSDKPublic::updateLatestLoginInfo(const Json& info, const std::optional<Error>& error) {
  ORVANE_ASSERT_MAIN_THREAD();
  latestLoginInfo_ = info;
  const Json* status = info.is_object() ? &info : nullptr;
  if (status) {
    auto found = info.find("loginFlowStatus");
    status = (found != info.end() && found->is_number()) ? &*found : nullptr;
  }
  if (status) {
    latestLoginStateCode_ =
        status->is_number_integer() ? status->get<int64_t>() : static_cast<int64_t>(*status);
  } else if (error || (info.is_object() && !info.empty())) {
    latestLoginStateCode_ = OVLoginStateCodeLoginFailed;
  } else {
    latestLoginStateCode_ = OVLoginStateCodeNone;
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 登录状态已更新: %lld",
                   static_cast<long long>(latestLoginStateCode_));
}

void OrvaneSDKPublic::updateLatestLoginStateCode(int64_t code) {
  ORVANE_ASSERT_MAIN_THREAD();
  latestLoginStateCode_ = code;
}

Json OrvaneSDKPublic::latestLoginInfo() const {
  ORVANE_ASSERT_MAIN_THREAD();
  return latestLoginInfo_;
}

int64_t OrvaneSDKPublic::latestLoginStateCode() const {
  ORVANE_ASSERT_MAIN_THREAD();
  return latestLoginStateCode_;
}

bool OrvaneSDKPublic::isSilentLoginInProgress() const {
  ORVANE_ASSERT_MAIN_THREAD();
  return silentLoginInProgress_;
}

bool OrvaneSDKPublic::isPendingAutoLoginWhenReachable() const {
  ORVANE_ASSERT_MAIN_THREAD();
  return pendingAutoLoginWhenReachable_;
}

}  // namespace orvane

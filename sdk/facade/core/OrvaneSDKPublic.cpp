/*
 * Creates the facade's shared state and passes the application's ad delegate to the managers,
 * which it finds by class name at run time. A class that is not registered is logged and skipped,
 * so the facade works with only some areas present. didCreate prepares the utilities, then the
 * consent manager, and only later reads the configuration; setAdDelegate looks for the consent
 * manager again if it was absent then. The delegate and that manager are shared between threads
 * under mutex_, which is released before any receiver is called.
 */
#include "sdk/facade/core/OrvaneSDKPublic.h"

#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/QueueAssert.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/startup/KVUtilsManager.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagSDKInit;

}  // namespace

OrvaneSDKPublic::OrvaneSDKPublic(Key)
    : attributionInitQueue_(platform::dispatch::Queue::serial(kAttributionQueueLabel)) {}

OrvaneSDKPublic& OrvaneSDKPublic::sharedInstance() { return ref(); }

void OrvaneSDKPublic::didCreate() {
  KVUtilsManager::initializeUtils();
  {
    auto compliance =
        platform::ClassRegistry::instance<OVAdDelegateReceiverByName>(kComplianceManagerClass);
    if (!compliance) {
      KVLogUtils::debug(kTag, "[OrvaneSDKPublic] 未找到%@，合规管理器暂不可用",
                        std::string(kComplianceManagerClass));
    }
    // Taken only after the lookup, so the registry call above runs without the mutex.
    std::lock_guard lock(mutex_);
    complianceManager_ = std::move(compliance);
  }
  // weak_from_this is empty inside a constructor, so this has to wait until a shared_ptr owns the
  // object. The weak capture keeps the observer from holding the facade alive.
  std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  forceSilentLoginObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      weak, kForceSilentLoginNotification, nullptr,
      [weak](const platform::Notification& notification) {
        if (auto self = weak.lock()) self->handleForceSilentLoginNotification(notification);
      });
  loadAdBanStatusFromDisk();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] SDK门面对象已创建");
  // A failed load is only logged; the steps after it still run.
  if (!OVConfigReader::sharedInstance().loadConfig()) {
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 配置文件加载失败，继续初始化");
  }
  // The country the login requests carry, ready before they ask.
  fetchIPGeoInBackground();
  callByName("OVInAppPurchaseManager", "prefetchIAPProductInfoIfNeeded");
}

void OrvaneSDKPublic::setDebugModeEnabled(bool enabled) {
  debugModeEnabled_ = enabled;
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 调试模式: %@", enabled ? "enabled" : "disabled");
}

void OrvaneSDKPublic::setAdDelegate(const std::shared_ptr<OVAdDelegate>& delegate) {
  ORVANE_ASSERT_MAIN_THREAD();
  // A null delegate becomes an empty weak pointer, so the same path both sets and clears it in
  // every receiver.
  const std::weak_ptr<OVAdDelegate> weak = delegate;
  std::shared_ptr<OVAdDelegateReceiverByName> compliance;
  {
    std::lock_guard lock(mutex_);
    // Stored before the loop below, so a receiver that asks adDelegate() already gets the new one.
    adDelegate_ = weak;
    compliance = complianceManager_;
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 广告代理%@", delegate ? "已设置" : "已清除");
  for (const char* name : kAdDelegateReceivers) {
    if (auto receiver = platform::ClassRegistry::instance<OVAdDelegateReceiverByName>(name)) {
      receiver->setDelegate(weak);
    } else {
      KVLogUtils::debug(kTag, "[OrvaneSDKPublic] 未注册%@，跳过代理设置", std::string(name));
    }
  }
  if (!compliance) {
    // The consent area may have registered since creation.
    compliance =
        platform::ClassRegistry::instance<OVAdDelegateReceiverByName>(kComplianceManagerClass);
    std::lock_guard lock(mutex_);
    // Checked again under the lock, because the lookup ran without it and the field may have been
    // filled meanwhile.
    if (!complianceManager_) complianceManager_ = compliance;
  }
  if (compliance) {
    compliance->setDelegate(weak);
  } else {
    KVLogUtils::debug(kTag, "[OrvaneSDKPublic] 未注册%@，跳过代理设置",
                      std::string(kComplianceManagerClass));
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 广告代理已同步到所有管理器");
}

std::shared_ptr<OVAdDelegate> OrvaneSDKPublic::adDelegate() const {
  std::lock_guard lock(mutex_);
  return adDelegate_.lock();
}

std::optional<std::string> OrvaneSDKPublic::activeSDKType() const {
  std::lock_guard lock(mutex_);
  return activeSDKType_;
}

std::shared_ptr<OVAdDelegateReceiverByName> OrvaneSDKPublic::complianceManager() const {
  std::lock_guard lock(mutex_);
  return complianceManager_;
}

bool OrvaneSDKPublic::callByName(const std::string& className, const std::string& selector) {
  auto& registry = platform::ClassRegistry::shared();
  // Instance methods are keyed with a leading minus, as in "-prefetchIAPProductInfoIfNeeded".
  const std::string key = "-" + selector;
  if (!registry.responds(className, key)) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] 未找到%@ %@，跳过", className, selector);
    return false;
  }
  registry.call(className, key);
  // True means only that the method was found and called; its own result is dropped.
  return true;
}

}  // namespace orvane

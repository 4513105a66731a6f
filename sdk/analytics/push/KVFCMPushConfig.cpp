#include "sdk/analytics/push/KVFCMPushConfig.h"

#include "platform/base/format.h"

namespace orvane {

KVFCMPushConfig KVFCMPushConfig::defaultConfig() { return KVFCMPushConfig{}; }

KVFCMPushConfig KVFCMPushConfig::configWithTargetViewControllerClass(
    std::optional<std::string> targetClass) {
  KVFCMPushConfig config;
  config.targetViewControllerClass = std::move(targetClass);
  return config;
}

std::string KVFCMPushConfig::description() const {
  return format(
      "<KVFCMPushConfig: showInForeground=%@, autoHandleTap=%@, targetClass=%@, sound=%@>",
      showNotificationInForeground ? "YES" : "NO", autoHandleNotificationTap ? "YES" : "NO",
      targetViewControllerClass, soundFileName);
}

}  // namespace orvane

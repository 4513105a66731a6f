#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// How the push service shows and handles Firebase messages.
struct KVFCMPushConfig {
  using CustomDataHandler = std::function<void(const Json& customData)>;

  bool showNotificationInForeground = true;
  bool autoHandleNotificationTap = true;
  // A view-controller class name, made through the class registry on a tap.
  std::optional<std::string> targetViewControllerClass;
  CustomDataHandler customDataHandler;
  std::string soundFileName = "default";

  static KVFCMPushConfig defaultConfig();
  static KVFCMPushConfig configWithTargetViewControllerClass(
      std::optional<std::string> targetClass);  // configWithTargetViewControllerClass:
  std::string description() const;
};

}  // namespace orvane

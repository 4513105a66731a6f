#pragma once

#include <memory>

#include "platform/base/Json.h"

namespace orvane {

namespace platform::ui {
class ViewController;
}

// What the facade's push utilities call of the analytics area's push messaging service, found
// by the class name "KVFCMPushService"; the registered getter stands for its `sharedService`.
struct KVFCMPushServiceByName {
  virtual ~KVFCMPushServiceByName() = default;

  // A tap on a notification: a Firebase message is tracked and, when a target page is
  // configured, opened from `viewController` (the first window's root when none).
  virtual void handleNotificationTap(
      const Json& userInfo,
      std::shared_ptr<platform::ui::ViewController>
          viewController) = 0;  // handleNotificationTap:viewController:
  // Whether a payload came from Firebase Cloud Messaging.
  virtual bool isFCMNotification(const Json& userInfo) const = 0;  // isFCMNotification:
};

}  // namespace orvane

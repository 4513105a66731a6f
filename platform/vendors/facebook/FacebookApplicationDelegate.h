#pragma once

#include "platform/base/Json.h"
#include "platform/system/URL.h"

namespace orvane::platform::vendors::facebook {

// The Facebook SDK's hand-offs from the application (FBSDKApplicationDelegate): the launch, which
// starts the SDK, and the URLs the application is opened with. What they answer is set by
// FacebookSandbox; by default the launch succeeds and a URL is taken when its scheme begins with
// "fb" (the SDK's return URLs are "fb<app id>://…"). Safe from any thread.
class FacebookApplicationDelegate {
 public:
  static FacebookApplicationDelegate& sharedInstance();

  // application:didFinishLaunchingWithOptions:
  bool applicationDidFinishLaunching(const Json& launchOptions);
  // application:openURL:options:
  bool applicationOpenURL(const URL& url, const Json& options);

  static bool isStarted();

 private:
  FacebookApplicationDelegate() = default;
};

}  // namespace orvane::platform::vendors::facebook

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "shell/SDKService.h"

namespace orvane::platform {
class Application;
}

namespace orvane::shell {

// The service classes of the build: created once, on first use, from the main bundle's
// project.json ("serviceClassPath": class names, possibly dotted, of which the last component
// counts), and told of the application's life cycle in project.json order. Names resolve only
// among the registered service classes (SDKServiceClass); any other entry is logged and skipped,
// and the next one still loads. A missing or unreadable file, one that is not a JSON object, or a
// member that is not an array gives no services. Main thread only.
class SDKWrapper : public platform::SharedInstance<SDKWrapper> {
 public:
  explicit SDKWrapper(Key);
  static SDKWrapper& getInstance() { return ref(); }

  const std::vector<std::shared_ptr<SDKService>>& sdkClasses() const { return sdkClasses_; }

  void didFinishLaunchingWithOptions(
      platform::Application& application,
      const Json& launchOptions);  // application:didFinishLaunchingWithOptions:
  void applicationDidBecomeActive(platform::Application& application);
  void applicationWillResignActive(platform::Application& application);
  void applicationDidEnterBackground(platform::Application& application);
  void applicationWillEnterForeground(platform::Application& application);
  void applicationWillTerminate(platform::Application& application);

 private:
  void initSDKWrapper();
  void loadSDKClass();
  template <class Call>
  void forward(const char* selector, const Call& call);

  std::vector<std::shared_ptr<SDKService>> sdkClasses_;
};

}  // namespace orvane::shell

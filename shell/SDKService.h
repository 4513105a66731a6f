#pragma once

#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/NamedClass.h"

namespace orvane::platform {
class Application;
}

namespace orvane::shell {

// A native service of the build that project.json lists under "serviceClassPath": made by class
// name and told of six application life-cycle calls, each only when it answers respondsToSelector
// for the call's selector. Only classes the shell registers in code as service classes
// (SDKServiceClass) can be listed: no other class is made from the file's names.
class SDKService {
 public:
  virtual ~SDKService() = default;

  virtual bool respondsToSelector(std::string_view /*selector*/) const { return false; }

  virtual void didFinishLaunchingWithOptions(platform::Application& /*application*/,
                                             const Json& /*launchOptions*/) {
  }  // application:didFinishLaunchingWithOptions:
  virtual void applicationDidBecomeActive(platform::Application& /*application*/) {}
  virtual void applicationWillResignActive(platform::Application& /*application*/) {}
  virtual void applicationDidEnterBackground(platform::Application& /*application*/) {}
  virtual void applicationWillEnterForeground(platform::Application& /*application*/) {}
  virtual void applicationWillTerminate(platform::Application& /*application*/) {}
};

// A service class, found by the name project.json gives and made with +new.
using SDKServiceClass = platform::NamedClass<SDKService>;

}  // namespace orvane::shell

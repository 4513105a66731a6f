#include "platform/vendors/facebook/FacebookApplicationDelegate.h"

#include "platform/base/AsciiText.h"
#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;

FacebookApplicationDelegate& FacebookApplicationDelegate::sharedInstance() {
  // Stateless: the run's state is in the sandbox.
  static FacebookApplicationDelegate instance;
  return instance;
}

bool FacebookApplicationDelegate::applicationDidFinishLaunching(const Json& launchOptions) {
  vendor().recorder().record("application:didFinishLaunchingWithOptions:",
                             {{"launchOptions", launchOptions}});
  const bool answer = vendor().service()->launchAnswer;
  if (auto run = vendor().run()) run->started = run->started || answer;
  return answer;
}

bool FacebookApplicationDelegate::applicationOpenURL(const URL& url, const Json& options) {
  vendor().recorder().record("application:openURL:options:",
                             {{"url", url.absoluteString()}, {"options", options}});
  if (const auto answer = vendor().service()->openURLAnswer) return *answer;
  return asciiLowercased(url.scheme()).starts_with("fb");
}

bool FacebookApplicationDelegate::isStarted() {
  auto run = vendor().run();
  return run && run->started;
}

}  // namespace orvane::platform::vendors::facebook

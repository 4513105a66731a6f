/*
 * Records each start, then answers it on the main queue with the scripted configuration. A start
 * counts as initialized only when that answer runs, not when it is requested.
 */
#include "platform/vendors/max/ALSdk.h"

#include <optional>
#include <utility>

#include "platform/dispatch/Queue.h"
#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

using detail::vendor;

void ALSdk::initializeWithConfiguration(const ALSdkInitializationConfiguration& configuration,
                                        InitializationCompletion completion) {
  vendor().recorder().record(
      "initialize",
      {{"sdkKey", configuration.sdkKey}, {"mediationProvider", configuration.mediationProvider}});
  if (auto run = vendor().run()) run->initializations.push_back(configuration);
  std::optional<dispatch::Duration> delay;
  ALSdkConfiguration answer;
  {
    auto service = vendor().service();
    delay = service->initializationDelay;
    answer = service->sdkConfiguration;
  }
  // The start is already recorded by now, so an unanswered one still shows in the sandbox.
  if (!delay) return;  // the SDK never calls back
  dispatch::Task task = [answer, completion = std::move(completion)] {
    // Set before the completion, so code inside it already sees isInitialized() as true. The run
    // is looked up when the task executes, not when it is posted.
    if (auto run = vendor().run()) run->initialized = true;
    if (completion) completion(answer);
  };
  if (*delay > dispatch::Duration::zero()) {
    dispatch::mainQueue().after(*delay, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

bool ALSdk::isInitialized() const {
  auto run = vendor().run();
  return run && run->initialized;
}

}  // namespace orvane::platform::vendors::max

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/vendors/max/ALSdkConfiguration.h"

namespace orvane {

// Starts the AppLovin MAX SDK and, once it has started, wakes the MAX format managers (by class
// name, so a manager not built yet is logged and skipped). Also the one door through which the
// whole SDK sends named events to MAX's event service. Holds no state.
class OrvaneMAXManager : public platform::SharedInstance<OrvaneMAXManager> {
 public:
  using Completion = std::function<void(const platform::vendors::max::ALSdkConfiguration&)>;

  // The managers woken at start, in order: class name and the instance method called.
  struct StartSignal {
    const char* className;
    const char* selector;
  };
  static constexpr StartSignal kStartSignals[] = {
      {"OrvaneMAXBannerManager", "-setBannerDelegate"},
      {"OrvaneMAXInterstitialManager", "-setInterstitialDelegate"},
      {"OrvaneMAXRewardedVideoManager", "-setRewardedVideoDelegate"},
      {"OrvaneMAXSplashManager", "-initSplashDelegate"},
  };

  explicit OrvaneMAXManager(Key) {}
  static OrvaneMAXManager& sharedMAXManager() { return ref(); }

  void initMAX();
  // Returns at once; the completion (may be empty) hears the SDK's configuration when, and on the
  // thread where, the SDK calls back. Nothing stops a second start.
  void initMAXWithCompletion(Completion completion);  // initMAXWithCompletion:

  // Sends the event unchanged to MAX's event service; a name that is not a non-empty string is
  // skipped with a warning, parameters that are not a dictionary are dropped. Any thread.
  static void trackAppLovinEvent(const Json& eventName,
                                 const Json& parameters);  // trackAppLovinEvent:parameters:

  // The primary unit ids of every "MAX" entry, in the order banner, interstitial, splash,
  // rewarded, native; duplicates kept, empty ids left out.
  static std::vector<std::string> maxAdUnitIds();

 private:
  static void setDisabledB2BAdUnits();
  static void wakeFormatManagers();
};

}  // namespace orvane

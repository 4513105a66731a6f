#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// What the lower areas call of the facade, found by the class name "OrvaneSDKPublic"; the
// registered getter stands for its `sharedInstance`. A missing facade (a test or tool without it)
// answers as the defaults below: nothing happens, nothing is known. Every area that needs another
// facade operation by name adds it here, with such a default.
struct OrvaneSDKPublicByName {
  // A network status: 0 not reachable, 1 and 2 the two reachable kinds, -1 undetermined.
  using NetworkStatusCallback = std::function<void(int64_t status)>;

  virtual ~OrvaneSDKPublicByName() = default;

  // The silent login with the stored identity, then the strategy requests; the login flow runs
  // it again after each Sign in with Apple.
  virtual void executeAutoLoginAndStrategyFlow() {}
  // The strategy requests alone.
  virtual void executeStrategyAPIs() {}

  // The mediation service chosen at start-up, "IS" or "MAX"; none before the choice.
  virtual std::optional<std::string> activeSDKType() const { return std::nullopt; }
  // Whether the remove-ads switches turn that ad type off.
  virtual bool isRemoveAd(int64_t /*type*/) const { return false; }  // isRemoveAd:

  // The device's network state, with at least "network_available" and "network_status".
  virtual Json getNetworkInfo() const { return Json::object(); }
  // Registers the callback for the life of the process; status changes reach it on the main
  // queue.
  virtual void startNetworkMonitoringWithCallback(NetworkStatusCallback /*callback*/) {
  }  // startNetworkMonitoringWithCallback:
  // The country of the device's address, as the facade fetched it; "" while unknown. Never
  // waits on the main thread, elsewhere at most briefly for a fetch under way.
  virtual std::string fetchIPGeo() { return ""; }
  // One event to the in-house pipeline, with "event_name" and "event_time" added.
  virtual void reportEventWithName(const std::string& /*name*/, const Json& /*parameters*/) {
  }  // reportEventWithName:parameters:
};

}  // namespace orvane

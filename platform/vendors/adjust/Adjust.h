#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/vendors/adjust/AdjustAdRevenue.h"
#include "platform/vendors/adjust/AdjustAttribution.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/adjust/AdjustEvent.h"

namespace orvane::platform::vendors::adjust {

// The Adjust attribution service as the SDK calls it: class operations on the process's one
// instance, created by initSdk().
//
// - Global parameters are kept for the process run, set before or after the start; every event
//   carries them under its own (its own win).
// - Before initSdk() there is no instance: events are recorded by AdjustSandbox but not sent,
//   and the attribution and adid requests are answered with none.
// - Answers and delegate callbacks come as AdjustSandbox says: by default on
//   dispatch::globalQueue() at once, as the service answers on a thread of its own; never on the
//   main queue unless the test asks for an inline answer.
//
// Safe from any thread.
class Adjust {
 public:
  using AttributionCompletion = std::function<void(const std::optional<AdjustAttribution>&)>;
  using AdidCompletion = std::function<void(const std::optional<std::string>&)>;

  // Starts the instance; refused (an error entry in the system log) for an empty app token, and
  // ignored once started.
  static void initSdk(const AdjustConfig& config);

  static void trackEvent(const AdjustEvent& event);
  // A paid ad impression; like an event, it carries the global parameters under its own and
  // reaches the service only once the instance is started.
  static void trackAdRevenue(const AdjustAdRevenue& adRevenue);  // trackAdRevenue:

  // An empty key is ignored; a key set again takes the new value.
  static void addGlobalPartnerParameter(const std::string& key, const std::string& value);
  static void removeGlobalPartnerParameter(const std::string& key);
  static void removeGlobalPartnerParameters();
  static void addGlobalCallbackParameter(const std::string& key, const std::string& value);
  static void removeGlobalCallbackParameter(const std::string& key);
  static void removeGlobalCallbackParameters();

  // The current attribution, and the device id the service gave this install (adid).
  static void attributionWithCompletion(AttributionCompletion completion);
  static void adidWithCompletion(AdidCompletion completion);
};

}  // namespace orvane::platform::vendors::adjust

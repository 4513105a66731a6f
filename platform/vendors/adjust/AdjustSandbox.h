#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/vendors/adjust/AdjustAdRevenue.h"
#include "platform/vendors/adjust/AdjustAttribution.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/adjust/AdjustEvent.h"
#include "platform/vendors/adjust/AdjustTrackingResults.h"
#include "platform/vendors/sandbox/CallRecorder.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"

namespace orvane::platform::vendors::adjust {

// The control side of the Adjust stand-in: what the service answers and does, and what reached
// it. Process-wide and kept across a simulated restart (it is the outside world); reset()
// between tests. Safe from any thread.
//
// Answers and callbacks follow a SandboxDelivery: at once or late on dispatch::globalQueue(),
// inline, never, or from a real thread of the sandbox's own (holding an ExternalWork token, so a
// test waits for it with env.runUntil()).
class AdjustSandbox {
 public:
  static constexpr const char* kDefaultAdid = "adjust-sandbox-adid-0001";

  // Joins the real threads started so far, then forgets every call and event and restores the
  // defaults: no attribution, kDefaultAdid, answers at once on the global queue.
  static void reset();
  static void joinThreads();

  // Every call on Adjust, in order, with its arguments, started or not.
  static CallRecorder& recorder();

  // What the attribution and adid requests answer, and how.
  static void setAttribution(std::optional<AdjustAttribution> attribution);
  static void setAdid(std::optional<std::string> adid);
  static void setAttributionDelivery(SandboxDelivery delivery);
  static void setAdidDelivery(SandboxDelivery delivery);

  // The service reports a new attribution: it becomes what the attribution request answers and
  // the started instance's delegate hears of it.
  static void fireAttributionChanged(std::optional<AdjustAttribution> attribution,
                                     SandboxDelivery delivery = SandboxDelivery::now());
  static void fireEventTrackingSucceeded(AdjustEventSuccess success,
                                         SandboxDelivery delivery = SandboxDelivery::now());
  static void fireEventTrackingFailed(AdjustEventFailure failure,
                                      SandboxDelivery delivery = SandboxDelivery::now());
  static void fireSessionTrackingSucceeded(AdjustSessionSuccess success,
                                           SandboxDelivery delivery = SandboxDelivery::now());
  static void fireSessionTrackingFailed(AdjustSessionFailure failure,
                                        SandboxDelivery delivery = SandboxDelivery::now());

  // The configuration of this process run's instance.
  static std::optional<AdjustConfig> startedConfig();
  static bool isStarted();
  static Json globalPartnerParameters();
  static Json globalCallbackParameters();
  // The events sent by a started instance, with the global parameters of the moment merged in.
  static std::vector<AdjustEvent> trackedEvents();
  // The ad revenues sent by a started instance, the same way.
  static std::vector<AdjustAdRevenue> trackedAdRevenues();
};

}  // namespace orvane::platform::vendors::adjust

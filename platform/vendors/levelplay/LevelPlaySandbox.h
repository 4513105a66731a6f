#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vendors/levelplay/LPMImpressionData.h"
#include "platform/vendors/levelplay/LPMInitRequest.h"
#include "platform/vendors/sandbox/CallRecorder.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"

namespace orvane::platform::vendors::levelplay {

// The control side of the LevelPlay stand-in: how starts are answered and which impressions are
// reported. The answers are the outside world (kept across a simulated restart), the delegates
// this process run's. Safe from any thread.
class LevelPlaySandbox {
 public:
  static void reset();
  static void joinThreads();
  // Every call on the stand-in, in order.
  static CallRecorder& recorder();

  // Starts from now on succeed, or fail with this code and description.
  static void succeedInits();
  static void failInits(int64_t code, const std::string& description);
  // When and where a start's completion comes: on the global queue at once (the default), later,
  // from a real thread or never.
  static void setInitDelivery(SandboxDelivery delivery);
  static std::vector<LPMInitRequest> initRequests();

  // The live impression-data delegates of this run.
  static size_t impressionDataDelegateCount();
  // Reports one impression to every live delegate, on the global queue unless told otherwise.
  static void fireImpression(const LPMImpressionData& impression,
                             SandboxDelivery delivery = SandboxDelivery::now());
};

}  // namespace orvane::platform::vendors::levelplay

/*
 * Sets how LevelPlay starts are answered and sends impressions to the registered delegates.
 * Answers and received requests sit on the service side, delegates on the run side, so without a
 * run the count is zero and firing does nothing.
 */
#include "platform/vendors/levelplay/LevelPlaySandbox.h"

#include <memory>

#include "platform/vendors/levelplay/LevelPlayState.h"

namespace orvane::platform::vendors::levelplay {

using detail::vendor;

void LevelPlaySandbox::reset() { vendor().reset(); }

void LevelPlaySandbox::joinThreads() { vendor().joinThreads(); }

CallRecorder& LevelPlaySandbox::recorder() { return vendor().recorder(); }

// An empty initError is what makes a start succeed.
void LevelPlaySandbox::succeedInits() { vendor().service()->initError.reset(); }

void LevelPlaySandbox::failInits(int64_t code, const std::string& description) {
  vendor().service()->initError = Error::withDescription("LevelPlay", code, description);
}

void LevelPlaySandbox::setInitDelivery(SandboxDelivery delivery) {
  vendor().service()->initDelivery = delivery;
}

std::vector<LPMInitRequest> LevelPlaySandbox::initRequests() {
  return vendor().service()->initRequests;
}

size_t LevelPlaySandbox::impressionDataDelegateCount() {
  auto run = vendor().run();
  if (!run) return 0;
  size_t live = 0;
  // Expired entries can remain in the list, so its size may exceed the number of live delegates.
  for (const auto& delegate : run->impressionDelegates) live += delegate.expired() ? 0 : 1;
  return live;
}

void LevelPlaySandbox::fireImpression(const LPMImpressionData& impression,
                                      SandboxDelivery delivery) {
  // Copied in an inner block so that the run handle is released before any delivery is requested.
  std::vector<std::weak_ptr<LPMImpressionDataDelegate>> delegates;
  {
    auto run = vendor().run();
    if (!run) return;
    delegates = run->impressionDelegates;
  }
  for (auto& delegate : delegates) {
    vendor().deliverTo(delivery, "LevelPlay impression", std::move(delegate),
                       [impression](LPMImpressionDataDelegate& live) {
                         live.impressionDataDidSucceed(impression);
                       });
  }
}

}  // namespace orvane::platform::vendors::levelplay

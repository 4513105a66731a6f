/*
 * Answers LevelPlay's start call from the sandbox and keeps the list of impression-data delegates.
 * The start request is stored and its scripted result delivered through the vendor state.
 * Delegates are held weakly in the current run, so callers must keep them alive.
 */
#include "platform/vendors/levelplay/LevelPlay.h"

#include <algorithm>
#include <utility>

#include "platform/vendors/levelplay/LevelPlayState.h"

namespace orvane::platform::vendors::levelplay {

using detail::vendor;

void LevelPlay::initWithRequest(const LPMInitRequest& request, InitCompletion completion) {
  vendor().recorder().record("initWithRequest", {{"appKey", request.appKey}});
  std::optional<Error> error;
  SandboxDelivery delivery;
  {
    auto service = vendor().service();
    service->initRequests.push_back(request);
    error = service->initError;
    delivery = service->initDelivery;
  }
  // The request is already stored by now, so a start without a completion still shows up in
  // initRequests.
  if (!completion) return;
  vendor().deliver(delivery, "LevelPlay init completion",
                   [completion = std::move(completion), error, appKey = request.appKey] {
                     if (error) {
                       // The completion gets either an error or a configuration, not both.
                       completion(std::nullopt, error);
                     } else {
                       completion(LPMConfiguration{appKey}, std::nullopt);
                     }
                   });
}

void LevelPlay::addImpressionDataDelegate(
    const std::shared_ptr<LPMImpressionDataDelegate>& delegate) {
  vendor().recorder().record("addImpressionDataDelegate");
  if (!delegate) return;
  auto run = vendor().run();
  if (!run) return;
  auto& delegates = run->impressionDelegates;
  // Dropping dead entries here keeps the list from growing with delegates that were released
  // without being removed.
  std::erase_if(delegates, [](const auto& held) { return held.expired(); });
  const bool held = std::any_of(delegates.begin(), delegates.end(),
                                [&](const auto& weak) { return weak.lock() == delegate; });
  // Adding the same delegate twice leaves one entry, so one removal is enough.
  if (!held) delegates.push_back(delegate);
}

void LevelPlay::removeImpressionDataDelegate(
    const std::shared_ptr<LPMImpressionDataDelegate>& delegate) {
  vendor().recorder().record("removeImpressionDataDelegate");
  auto run = vendor().run();
  if (!run) return;
  std::erase_if(run->impressionDelegates, [&](const auto& weak) {
    auto live = weak.lock();
    // Expired entries go too; a null delegate matches no live entry and so only clears those.
    return !live || live == delegate;
  });
}

}  // namespace orvane::platform::vendors::levelplay

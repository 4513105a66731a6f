/*
 * Records the request, then posts the scripted outcome to the main queue, so the completion never
 * runs inside the call itself.
 */
#include "platform/vendors/max/ALCMPService.h"

#include <utility>

#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

using detail::vendor;

void ALCMPService::showCMPForExistingUserWithCompletion(Completion completion) {
  vendor().recorder().record("showCMPForExistingUser");
  // Error and delay are read at the time of the call, so later script changes do not affect a
  // pending answer.
  std::optional<Error> error;
  dispatch::Duration delay{};
  {
    auto service = vendor().service();
    error = service->cmpError;
    delay = service->cmpDelay;
  }
  dispatch::Task answer = [error = std::move(error), completion = std::move(completion)] {
    if (completion) completion(error);
  };
  if (delay > dispatch::Duration::zero()) {
    dispatch::mainQueue().after(delay, std::move(answer));
  } else {
    dispatch::mainQueue().async(std::move(answer));
  }
}

}  // namespace orvane::platform::vendors::max

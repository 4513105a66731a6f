#pragma once

#include <functional>
#include <optional>

#include "platform/base/Error.h"

namespace orvane::platform::vendors::max {

// The MAX SDK's consent-management service (ALCMPService). How its flows end is MaxSandbox's.
class ALCMPService {
 public:
  using Completion = std::function<void(const std::optional<Error>& error)>;

  // Shows the consent flow again, for a player who installed before it existed. The completion
  // hears the error it ended with, or none, on the main queue. Safe from any thread.
  void showCMPForExistingUserWithCompletion(
      Completion completion);  // showCMPForExistingUserWithCompletion:
};

}  // namespace orvane::platform::vendors::max

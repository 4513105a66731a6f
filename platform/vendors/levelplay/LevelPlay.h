#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/base/Error.h"
#include "platform/vendors/levelplay/LPMImpressionData.h"
#include "platform/vendors/levelplay/LPMInitRequest.h"

namespace orvane::platform::vendors::levelplay {

// IronSource LevelPlay's entry points as the SDK calls them: the start and the impression-data
// delegates. What the start answers, when and on which thread, and the impressions it reports
// are decided by LevelPlaySandbox. Safe from any thread.
class LevelPlay {
 public:
  // A configuration on success, an error record on failure; on a thread of LevelPlay's.
  using InitCompletion = std::function<void(const std::optional<LPMConfiguration>& configuration,
                                            const std::optional<Error>& error)>;

  static void initWithRequest(const LPMInitRequest& request,
                              InitCompletion completion);  // initWithRequest:completion:
  // Held weakly; a delegate added again is held once.
  static void addImpressionDataDelegate(
      const std::shared_ptr<LPMImpressionDataDelegate>& delegate);  // addImpressionDataDelegate:
  static void removeImpressionDataDelegate(
      const std::shared_ptr<LPMImpressionDataDelegate>& delegate);  // removeImpressionDataDelegate:
};

}  // namespace orvane::platform::vendors::levelplay

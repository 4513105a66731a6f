#pragma once

#include <functional>
#include <optional>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "platform/vendors/ump/UMPRequestParameters.h"

namespace orvane::platform::vendors::ump {

// The numbers are the service's.
enum class UMPConsentStatus : int { Unknown = 0, Required = 1, NotRequired = 2, Obtained = 3 };

// The consent service's record of the player's consent (UMPConsentInformation). What it keeps
// for the player lives in UMPSandbox and survives a simulated restart, as the real service keeps
// it on the device. Updates answer on the main queue; safe to call from any thread.
class UMPConsentInformation : public SharedInstance<UMPConsentInformation> {
 public:
  using UpdateCompletion = std::function<void(const std::optional<Error>& error)>;

  static UMPConsentInformation& sharedInstance() { return ref(); }

  // Asks the service what the player's consent requires now. The completion hears the error, or
  // none once the status has been brought up to date.
  void requestConsentInfoUpdateWithParameters(
      const UMPRequestParameters& parameters,
      UpdateCompletion completion);  // requestConsentInfoUpdateWithParameters:completionHandler:

  UMPConsentStatus consentStatus() const;

  // Forgets the player's consent: the status reads Unknown until the next update.
  void reset();
};

}  // namespace orvane::platform::vendors::ump

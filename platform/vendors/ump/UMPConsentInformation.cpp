#include "platform/vendors/ump/UMPConsentInformation.h"

#include <utility>

#include "platform/vendors/ump/UMPState.h"

namespace orvane::platform::vendors::ump {

using detail::vendor;

void UMPConsentInformation::requestConsentInfoUpdateWithParameters(
    const UMPRequestParameters& parameters, UpdateCompletion completion) {
  vendor().recorder().record("requestConsentInfoUpdate", parameters.toDictionary());
  std::optional<Error> error;
  dispatch::Duration delay{};
  {
    auto service = vendor().service();
    error = service->updateError;
    delay = service->updateDelay;
  }
  detail::answerOnMain(delay, [error = std::move(error), completion = std::move(completion)] {
    if (!error) {
      auto service = vendor().service();
      service->consentStatus = service->statusAfterUpdate;
    }
    if (completion) completion(error);
  });
}

UMPConsentStatus UMPConsentInformation::consentStatus() const {
  return vendor().service()->consentStatus;
}

void UMPConsentInformation::reset() {
  vendor().recorder().record("reset");
  vendor().service()->consentStatus = UMPConsentStatus::Unknown;
}

}  // namespace orvane::platform::vendors::ump

#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/base/Error.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/sandbox/VendorSandbox.h"
#include "platform/vendors/ump/UMPConsentForm.h"
#include "platform/vendors/ump/UMPConsentInformation.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::ump::detail {

// The service's side: what it keeps for the player and how it answers.
struct UMPService {
  UMPConsentStatus consentStatus = UMPConsentStatus::Unknown;
  std::optional<Error> updateError;
  UMPConsentStatus statusAfterUpdate = UMPConsentStatus::Obtained;
  dispatch::Duration updateDelay{0};
  std::optional<Error> loadError;
  dispatch::Duration loadDelay{0};
  std::optional<dispatch::Duration> formCloseDelay = dispatch::Duration::zero();
  UMPConsentStatus statusAfterForm = UMPConsentStatus::Obtained;
  std::optional<Error> formError;
};

// The form on screen in this process run.
struct UMPRun {
  uint64_t formNumber = 0;
  std::weak_ptr<UMPConsentFormViewController> shownForm;
  UMPConsentForm::PresentCompletion completion;
};

using UMPVendor = VendorSandbox<UMPService, UMPRun>;

inline UMPVendor& vendor() { return UMPVendor::instance(); }

// Runs `work` on the main queue after `delay`.
void answerOnMain(dispatch::Duration delay, dispatch::Task work);

// Closes form `number` (the one on screen when none): the status it leaves, the dismissal, then
// the completion with the form's error. False when that form does not show.
bool closeForm(std::optional<uint64_t> number);

}  // namespace orvane::platform::vendors::ump::detail

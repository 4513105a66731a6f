#include "platform/vendors/ump/UMPSandbox.h"

#include <algorithm>
#include <utility>

#include "platform/ui/MainThread.h"
#include "platform/vendors/ump/UMPState.h"

namespace orvane::platform::vendors::ump {

using detail::vendor;

namespace detail {

void answerOnMain(dispatch::Duration delay, dispatch::Task work) {
  if (delay > dispatch::Duration::zero()) {
    dispatch::mainQueue().after(delay, std::move(work));
  } else {
    dispatch::mainQueue().async(std::move(work));
  }
}

bool closeForm(std::optional<uint64_t> number) {
  ui::checkMainThread("UMPSandbox closeForm");
  std::shared_ptr<UMPConsentFormViewController> form;
  UMPConsentForm::PresentCompletion completion;
  {
    auto run = vendor().run();
    if (!run || (number && *number != run->formNumber)) return false;
    form = run->shownForm.lock();
    if (!form) return false;
    run->shownForm.reset();
    completion = std::move(run->completion);
  }
  std::optional<Error> error;
  {
    auto service = vendor().service();
    service->consentStatus = service->statusAfterForm;
    error = service->formError;
  }
  form->dismissViewControllerAnimated(true, [completion = std::move(completion), error] {
    if (completion) completion(error);
  });
  return true;
}

}  // namespace detail

void UMPSandbox::reset() { vendor().reset(); }

CallRecorder& UMPSandbox::recorder() { return vendor().recorder(); }

void UMPSandbox::setConsentStatus(UMPConsentStatus status) {
  vendor().service()->consentStatus = status;
}

UMPConsentStatus UMPSandbox::consentStatus() { return vendor().service()->consentStatus; }

void UMPSandbox::setUpdateError(std::optional<Error> error) {
  vendor().service()->updateError = std::move(error);
}

void UMPSandbox::setStatusAfterUpdate(UMPConsentStatus status) {
  vendor().service()->statusAfterUpdate = status;
}

void UMPSandbox::setUpdateDelay(Duration delay) {
  vendor().service()->updateDelay = std::max(delay, Duration::zero());
}

void UMPSandbox::setLoadError(std::optional<Error> error) {
  vendor().service()->loadError = std::move(error);
}

void UMPSandbox::setLoadDelay(Duration delay) {
  vendor().service()->loadDelay = std::max(delay, Duration::zero());
}

void UMPSandbox::setFormCloseDelay(std::optional<Duration> delay) {
  if (delay) delay = std::max(*delay, Duration::zero());
  vendor().service()->formCloseDelay = delay;
}

void UMPSandbox::setStatusAfterForm(UMPConsentStatus status) {
  vendor().service()->statusAfterForm = status;
}

void UMPSandbox::setFormError(std::optional<Error> error) {
  vendor().service()->formError = std::move(error);
}

bool UMPSandbox::isFormShowing() {
  auto run = vendor().run();
  return run && run->shownForm.lock() != nullptr;
}

bool UMPSandbox::closeForm() { return detail::closeForm(std::nullopt); }

}  // namespace orvane::platform::vendors::ump

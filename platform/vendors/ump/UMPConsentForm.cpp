#include "platform/vendors/ump/UMPConsentForm.h"

#include <utility>

#include "platform/ui/MainThread.h"
#include "platform/ui/View.h"
#include "platform/vendors/ump/UMPSandbox.h"
#include "platform/vendors/ump/UMPState.h"

namespace orvane::platform::vendors::ump {

using detail::vendor;

namespace {

bool canPresentFrom(const std::shared_ptr<ui::ViewController>& presenter) {
  if (!presenter || presenter->presentedViewController() || presenter->isTransitioning()) {
    return false;
  }
  auto view = presenter->viewIfLoaded();
  return view && view->window();
}

}  // namespace

void UMPConsentForm::loadWithCompletionHandler(LoadCompletion completion) {
  vendor().recorder().record("loadForm");
  std::optional<Error> error;
  dispatch::Duration delay{};
  {
    auto service = vendor().service();
    error = service->loadError;
    delay = service->loadDelay;
  }
  detail::answerOnMain(delay, [error = std::move(error), completion = std::move(completion)] {
    if (!completion) return;
    if (error) {
      completion(nullptr, error);
    } else {
      completion(std::make_shared<UMPConsentForm>(), std::nullopt);
    }
  });
}

void UMPConsentForm::presentFromViewController(
    const std::shared_ptr<ui::ViewController>& viewController, PresentCompletion completion) {
  ui::checkMainThread("UMPConsentForm presentFromViewController");
  vendor().recorder().record(
      "presentForm",
      {{"presenter", viewController ? Json(viewController->className()) : Json(nullptr)}});

  auto form = std::make_shared<UMPConsentFormViewController>();
  uint64_t number = 0;
  bool presentable = canPresentFrom(viewController);
  if (presentable) {
    auto run = vendor().run();
    if (!run || run->shownForm.lock()) {
      presentable = false;
    } else {
      number = ++run->formNumber;
      run->shownForm = form;
      run->completion = std::move(completion);
    }
  }
  if (!presentable) {
    detail::answerOnMain(dispatch::Duration::zero(), [completion = std::move(completion)] {
      if (completion) {
        completion(Error(UMPSandbox::kErrorDomain, UMPSandbox::kPresentationErrorCode,
                         "The consent form cannot be presented from this view controller."));
      }
    });
    return;
  }

  viewController->presentViewController(form, true, [number] {
    std::optional<dispatch::Duration> delay = vendor().service()->formCloseDelay;
    if (!delay) return;
    detail::answerOnMain(*delay, [number] { detail::closeForm(number); });
  });
}

}  // namespace orvane::platform::vendors::ump

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/ui/ViewController.h"

namespace orvane::platform::vendors::ump {

// The controller the consent form shows while it is on screen, full screen.
class UMPConsentFormViewController : public ui::ViewController {
 public:
  static constexpr const char* kClassName = "UMPConsentFormViewController";

  UMPConsentFormViewController() {
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  }
  std::string className() const override { return kClassName; }
};

// The consent service's form (UMPConsentForm). Loads and presentations answer on the main queue;
// how they go, and when the player closes the form, is the sandbox's (UMPSandbox).
class UMPConsentForm : public std::enable_shared_from_this<UMPConsentForm> {
 public:
  using LoadCompletion =
      std::function<void(std::shared_ptr<UMPConsentForm> form, const std::optional<Error>& error)>;
  using PresentCompletion = std::function<void(const std::optional<Error>& error)>;

  // A form, or the error that kept it from loading. Safe from any thread.
  static void loadWithCompletionHandler(LoadCompletion completion);  // loadWithCompletionHandler:

  // Shows the form over `viewController`. The completion comes when the player has closed it,
  // with the error it ended with; at once with an error when the form cannot be shown there (no
  // controller, one off screen or presenting already, another form on screen). Main thread only.
  void presentFromViewController(
      const std::shared_ptr<ui::ViewController>& viewController,
      PresentCompletion completion);  // presentFromViewController:completionHandler:
};

}  // namespace orvane::platform::vendors::ump

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/ui/StoreProductViewController.h"
#include "platform/ui/ViewController.h"

namespace orvane {

// Opens the store page of an application: inside the game as a product page (falling back to the
// store link when the page cannot be shown), or outside it through the store application's link
// (falling back to the store's web link). Every request ends in a numbered result with an
// optional error; a page shown inside later reports its close too.
//
// Class operations only; an instance is the delegate of one presented page, attached to it, so it
// lives exactly as long as the page. Main thread.
class OVAppStoreNavigator : public platform::ui::StoreProductViewControllerDelegate {
 public:
  static constexpr const char* kErrorDomain = "OVAppStoreNavigatorErrorDomain";

  // Results.
  static constexpr int64_t kResultOpened = 0;  // page presented or link opened
  static constexpr int64_t kResultClosed = 1;  // the player closed the page
  static constexpr int64_t kResultInvalidArgument = 2;
  static constexpr int64_t kResultFailed = 3;

  // Error codes.
  static constexpr int64_t kErrorInvalidAppId = 1;
  static constexpr int64_t kErrorLoadFailed = 2;
  static constexpr int64_t kErrorInvalidHttpsURL = 3;
  static constexpr int64_t kErrorOpenHttpsFailed = 4;
  static constexpr int64_t kErrorEmptyAppStoreId = 5;

  // Modes: 0 and 2 open inside and fall back to outside; every other mode opens outside only.
  static constexpr int64_t kModeInApp = 0;
  static constexpr int64_t kModeExternal = 1;
  static constexpr int64_t kModeInAppWithFallback = 2;

  using Completion = std::function<void(int64_t result, const std::optional<Error>& error)>;

  // The navigator's error of that code, with its message.
  static Error errorWithCode(int64_t code);
  // Whether the id is a store item number: decimal digits only, within 64 bits.
  static bool isValidAppId(const std::string& appId);

  // openWithAppId:countryCode:mode:presenter:completion:
  static void openWithAppId(const std::string& appId, const std::string& countryCode, int64_t mode,
                            const std::shared_ptr<platform::ui::ViewController>& presenter,
                            const Completion& completion);
  // openExternalWithAppId:countryCode:completion:
  static void openExternalWithAppId(const std::string& appId, const std::string& countryCode,
                                    const Completion& completion);
  // openInAppWithAppId:presenter:completion:
  static void openInAppWithAppId(const std::string& appId,
                                 const std::shared_ptr<platform::ui::ViewController>& presenter,
                                 const Completion& completion);
  // The controller to present from: the key window of the first foreground-active scene (else the
  // application's key window), down through presentations, navigation stacks and tab bars.
  static std::shared_ptr<platform::ui::ViewController> topViewController();

  // "<host>/<country>/app/id<appId>", the country lower-cased; without the country part when the
  // country code is empty or not all letters (it goes into the link as it is).
  static std::string storeLinkPath(const std::string& host, const std::string& appId,
                                   const std::string& countryCode);

  explicit OVAppStoreNavigator(Completion completion) : completion_(std::move(completion)) {}
  const Completion& completion() const { return completion_; }

  // productViewControllerDidFinish:
  void productViewControllerDidFinish(
      platform::ui::StoreProductViewController& controller) override;

 private:
  static void openHttpsFallback(const std::string& appId, const std::string& countryCode,
                                const Completion& completion);

  Completion completion_;
  bool closed_ = false;
};

}  // namespace orvane

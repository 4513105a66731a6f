/*
 * Opens an application's store page by trying progressively more general ways: the in-app product
 * page, then the store application's link, then the web link. The steps are static and pass the
 * caller's completion along, so whichever step ends the request reports the result. An instance
 * exists just to serve as the delegate of one product page and to report its close. A rejected id
 * is reported before the call returns, while page and link results arrive later through the main
 * queue.
 */
#include "sdk/facade/core/OVAppStoreNavigator.h"

#include <charconv>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/Application.h"
#include "platform/system/URL.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::ui::StoreProductViewController;
using platform::ui::ViewController;

constexpr KVLogTag kTag = KVLogTagAPI;

// Callers may pass an empty completion; calling an empty std::function would throw.
void finish(const OVAppStoreNavigator::Completion& completion, int64_t result,
            const std::optional<Error>& error = std::nullopt) {
  if (completion) completion(result, error);
}

// The explicit ranges accept ASCII letters whatever the locale. Empty text counts as not all
// letters, which is how storeLinkPath drops an empty country.
bool allLetters(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

}  // namespace

// An unknown code is kept in the error but gets an empty message.
Error OVAppStoreNavigator::errorWithCode(int64_t code) {
  const char* message = "";
  switch (code) {
    case kErrorInvalidAppId:
      message = "Invalid appId (must be numeric).";
      break;
    case kErrorLoadFailed:
      message = "Load product failed.";
      break;
    case kErrorInvalidHttpsURL:
      message = "Invalid https URL.";
      break;
    case kErrorOpenHttpsFailed:
      message = "Open https URL failed.";
      break;
    case kErrorEmptyAppStoreId:
      message = "AppStore ID is empty.";
      break;
    default:
      break;
  }
  return Error::withDescription(kErrorDomain, code, message);
}

// The digit loop turns away signs such as "-5", which from_chars would accept for a signed number.
// The parse then catches overflow: 9223372036854775807 passes and 9223372036854775808 does not.
// Leading zeros are allowed.
bool OVAppStoreNavigator::isValidAppId(const std::string& appId) {
  if (appId.empty()) return false;
  for (char c : appId) {
    if (c < '0' || c > '9') return false;
  }
  int64_t number = 0;
  const auto [end, failure] = std::from_chars(appId.data(), appId.data() + appId.size(), number);
  return failure == std::errc() && end == appId.data() + appId.size();
}

// With host "h" and id "123", country "US" gives "h/us/app/id123", while "U1" or an empty country
// gives "h/app/id123". The scheme is left to the caller.
std::string OVAppStoreNavigator::storeLinkPath(const std::string& host, const std::string& appId,
                                               const std::string& countryCode) {
  std::string path = host;
  if (allLetters(countryCode)) path += "/" + asciiLowercased(countryCode);
  return path + "/app/id" + appId;
}

void OVAppStoreNavigator::openWithAppId(const std::string& appId, const std::string& countryCode,
                                        int64_t mode,
                                        const std::shared_ptr<ViewController>& presenter,
                                        const Completion& completion) {
  KVLogUtils::info(kTag, "[OVAppStoreNavigator] 打开商店页面 appId: %@, 国家: %@, 模式: %lld",
                   appId, countryCode, static_cast<long long>(mode));
  if (!isValidAppId(appId)) {
    finish(completion, kResultInvalidArgument, errorWithCode(kErrorInvalidAppId));
    return;
  }
  // Any mode other than 0 and 2, including unknown values such as 7, goes outside.
  if (mode != kModeInApp && mode != kModeInAppWithFallback) {
    openExternalWithAppId(appId, countryCode, completion);
    return;
  }
  // The caller's presenter wins; the search through the windows runs just when there is none. If
  // that finds nothing either, the request goes outside in both in-app modes.
  std::shared_ptr<ViewController> from = presenter ? presenter : topViewController();
  if (!from) {
    openExternalWithAppId(appId, countryCode, completion);
    return;
  }
  openInAppWithAppId(
      appId, from,
      [appId, countryCode, completion](int64_t result, const std::optional<Error>& error) {
        // Relies on the numeric order of the results: opened (0) and closed (1) are passed on,
        // while invalid argument (2) and failed (3) lead to the external link. A new result code
        // has to be placed with this in mind. The completion can run twice for one page, first
        // with 0 and later with 1.
        if (result <= kResultClosed) {
          finish(completion, result, error);
          return;
        }
        KVLogUtils::warning(kTag, "[OVAppStoreNavigator] 应用内商店页面失败，改为外部打开");
        openExternalWithAppId(appId, countryCode, completion);
      });
}

void OVAppStoreNavigator::openInAppWithAppId(const std::string& appId,
                                             const std::shared_ptr<ViewController>& presenter,
                                             const Completion& completion) {
  if (!isValidAppId(appId)) {
    finish(completion, kResultInvalidArgument, errorWithCode(kErrorInvalidAppId));
    return;
  }
  auto page = std::make_shared<StoreProductViewController>();
  // The completion is copied twice: into the navigator for the later close, and into the load's
  // answer for the opened or failed result.
  auto navigator = std::make_shared<OVAppStoreNavigator>(completion);
  page->setDelegate(navigator);
  page->attach(navigator);
  // std::stoll throws on text that is no number or is out of range; the id check above rules out
  // both.
  const int64_t itemId = std::stoll(appId);
  // Held weakly so that a slow load does not keep the presenter alive. If it is gone when the
  // answer comes, the request ends as failed.
  std::weak_ptr<ViewController> weakPresenter = presenter;
  // The load's answer keeps the page until it is presented or given up; the store may answer on
  // any thread, the request ends on the main queue.
  page->loadProductWithParameters(
      {{StoreProductViewController::kParameterITunesItemIdentifier, itemId}},
      [page, weakPresenter, completion](bool loaded, const std::optional<Error>& error) {
        platform::dispatch::mainQueue().async([page, weakPresenter, completion, loaded, error] {
          // An error counts as failure even when loaded is true. The store's own error is
          // preferred, and the navigator's is used when it gave none.
          if (!loaded || error) {
            finish(completion, kResultFailed, error ? *error : errorWithCode(kErrorLoadFailed));
            return;
          }
          auto from = weakPresenter.lock();
          if (from) {
            from->presentViewController(page, true,
                                        [completion] { finish(completion, kResultOpened); });
          }
          // A refused presentation calls no completion: report it so that the request still ends.
          if (!from || page->presentingViewController() == nullptr) {
            KVLogUtils::warning(kTag, "[OVAppStoreNavigator] 商店页面无法展示");
            finish(completion, kResultFailed, errorWithCode(kErrorLoadFailed));
          }
        });
      });
}

void OVAppStoreNavigator::productViewControllerDidFinish(StoreProductViewController& controller) {
  // A second close while the page goes away reports nothing more.
  if (closed_) return;
  // Set before the dismissal and the completion, so that a further close arriving from within
  // either of them is ignored.
  closed_ = true;
  controller.dismissViewControllerAnimated(true);
  finish(completion_, kResultClosed);
}

// Checks the id itself because it can be called directly, not just through openWithAppId.
void OVAppStoreNavigator::openExternalWithAppId(const std::string& appId,
                                                const std::string& countryCode,
                                                const Completion& completion) {
  if (!isValidAppId(appId)) {
    finish(completion, kResultInvalidArgument, errorWithCode(kErrorInvalidAppId));
    return;
  }
  const std::string host = DeploymentSettings::current().appStoreHost;
  const auto link =
      platform::URL::withString("itms-apps://" + storeLinkPath(host, appId, countryCode));
  // A link that cannot be formed is treated like one that would not open: both move on to the web
  // link.
  if (!link) {
    openHttpsFallback(appId, countryCode, completion);
    return;
  }
  platform::dispatch::mainQueue().async([link = *link, appId, countryCode, completion] {
    platform::Application::sharedApplication().openURL(
        link, Json::object(), [appId, countryCode, completion](bool success) {
          if (success) {
            finish(completion, kResultOpened);
            return;
          }
          openHttpsFallback(appId, countryCode, completion);
        });
  });
}

// The last resort, so a failure here ends the request, with separate error codes for a link that
// could not be formed and one that did not open. The id is not checked again because
// openExternalWithAppId has done so.
void OVAppStoreNavigator::openHttpsFallback(const std::string& appId,
                                            const std::string& countryCode,
                                            const Completion& completion) {
  const std::string host = DeploymentSettings::current().appStoreWebHost;
  const auto link = platform::URL::withString("https://" + storeLinkPath(host, appId, countryCode));
  if (!link) {
    finish(completion, kResultFailed, errorWithCode(kErrorInvalidHttpsURL));
    return;
  }
  platform::dispatch::mainQueue().async([link = *link, completion] {
    platform::Application::sharedApplication().openURL(
        link, Json::object(), [completion](bool success) {
          if (success) {
            finish(completion, kResultOpened);
          } else {
            finish(completion, kResultFailed, errorWithCode(kErrorOpenHttpsFailed));
          }
        });
  });
}

std::shared_ptr<ViewController> OVAppStoreNavigator::topViewController() {
  std::shared_ptr<platform::ui::Window> window;
  for (const auto& scene : platform::ui::ApplicationWindows::connectedScenes()) {
    if (scene->activationState() == platform::ui::SceneActivationState::ForegroundActive) {
      window = scene->keyWindow();
      // The first foreground-active scene settles the search even if it has no key window; later
      // scenes are not tried, and the application's key window is used next.
      break;
    }
  }
  if (!window) window = platform::ui::ApplicationWindows::keyWindow();
  if (!window) return nullptr;
  std::shared_ptr<ViewController> top = window->rootViewController();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  // Containers are unwrapped after the presentations, because a controller presented over them is
  // the one in front. A navigation stack gives its top controller, and a tab bar its selected tab
  // or the top of the stack in that tab. Deeper nesting is not followed.
  if (auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(top)) {
    return navigation->topViewController();
  }
  if (auto tabs = std::dynamic_pointer_cast<platform::ui::TabBarController>(top)) {
    auto selected = tabs->selectedViewController();
    if (auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(selected)) {
      return navigation->topViewController();
    }
    // Null when no tab is selected, which openWithAppId treats as having no presenter.
    return selected;
  }
  return top;
}

}  // namespace orvane

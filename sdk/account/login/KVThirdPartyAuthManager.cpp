/*
 * Carries one Sign in with Apple attempt from the system sheet to the login service's answer. A
 * start parks its callbacks and a new controller in members and asks for the sheet after a delay;
 * the controller then reports back through one of the two delegate methods. Both go through
 * takeCallbacks, which checks that the controller is the current one and empties the members. A
 * usable Apple identifier is written to the user defaults and then sent to KVLoginService, with
 * the callbacks now travelling inside lambdas, so a new start during the login does not disturb
 * them.
 */
#include "sdk/account/login/KVThirdPartyAuthManager.h"

#include <chrono>
#include <utility>
#include <vector>

#include "platform/base/format.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/account/login/KVLoginRequest.h"
#include "sdk/account/login/KVLoginService.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagLogin;

// Null is accepted because the anchor search below can end without a window.
std::string windowDescription(const std::shared_ptr<platform::ui::Window>& window) {
  if (!window) return "(null)";
  return format("<%@: %p>", window->className(), static_cast<const void*>(window.get()));
}

}  // namespace

void KVThirdPartyAuthManager::startAppleSignInWithSuccess(SuccessBlock success,
                                                          FailureBlock failure) {
  // The members have no lock; keeping every start on the main thread is what protects them.
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kTag, "[KVThirdPartyAuthManager] startAppleSignInWithSuccess: called.");
  // The callbacks of an unanswered earlier start are dropped here without being called, so that
  // caller hears neither success nor failure.
  appleSuccessBlock_ = std::move(success);
  appleFailureBlock_ = std::move(failure);
  KVLogUtils::info(kTag, "[KVThirdPartyAuthManager] Apple Sign In supported, creating request.");

  auto request = platform::AuthorizationAppleIDProvider().createRequest();
  request->setRequestedScopes(
      {platform::AuthorizationScope::FullName, platform::AuthorizationScope::Email});
  auto controller = std::make_shared<platform::AuthorizationController>(
      std::vector<std::shared_ptr<platform::AuthorizationRequest>>{request});
  // The manager owns the controller through authorizationController_, so it hands out weak
  // pointers to itself; a strong one back would form a cycle. weak_from_this also needs the
  // manager to be owned by a shared_ptr, otherwise these pointers are empty.
  controller->setDelegate(weak_from_this());
  controller->setPresentationContextProvider(weak_from_this());
  // This member keeps the controller alive during the delay, since the block below holds it only
  // weakly. It is also the identity that later answers are compared with.
  authorizationController_ = controller;

  std::weak_ptr<KVThirdPartyAuthManager> weak = weak_from_this();
  std::weak_ptr<platform::AuthorizationController> weakController = controller;
  platform::dispatch::mainQueue().after(
      std::chrono::milliseconds(static_cast<int64_t>(kPerformDelay * 1000)),
      [weak, weakController] {
        auto self = weak.lock();
        auto controller = weakController.lock();
        // A later start has replaced this request: only the latest is shown.
        if (!self || !controller || controller != self->authorizationController_) return;
        KVLogUtils::info(
            kTag,
            "[KVThirdPartyAuthManager] Calling performRequests on ASAuthorizationController.");
        controller->performRequests();
      });
}

// Compares addresses, so an answer counts only if it comes from the controller stored by the
// latest start. The members are emptied before the caller invokes anything, which lets a callback
// start a new sign-in without its fresh state being wiped afterwards.
bool KVThirdPartyAuthManager::takeCallbacks(const platform::AuthorizationController& controller,
                                            SuccessBlock& success, FailureBlock& failure) {
  if (authorizationController_.get() != &controller) return false;
  success = std::move(appleSuccessBlock_);
  failure = std::move(appleFailureBlock_);
  // A moved-from std::function is in an unspecified state, so both are set to null explicitly.
  appleSuccessBlock_ = nullptr;
  appleFailureBlock_ = nullptr;
  // With the member null, a second answer from the same controller fails the comparison above.
  authorizationController_.reset();
  return true;
}

void KVThirdPartyAuthManager::fail(const FailureBlock& failure, const Error& error) {
  if (failure) failure(error);
}

void KVThirdPartyAuthManager::didCompleteWithAuthorization(
    platform::AuthorizationController& controller, const platform::Authorization& authorization) {
  KVLogUtils::info(kTag, "[KVThirdPartyAuthManager] Apple Sign In didCompleteWithAuthorization");
  SuccessBlock success;
  FailureBlock failure;
  // From here on the callbacks exist only in these locals, so each path below must either call one
  // or pass them on.
  if (!takeCallbacks(controller, success, failure)) return;

  // The cast gives null for a missing credential as well as for one of another kind; both end as
  // error -3.
  auto credential =
      std::dynamic_pointer_cast<platform::AuthorizationAppleIDCredential>(authorization.credential);
  if (!credential) {
    KVLogUtils::warning(kTag,
                        "[KVThirdPartyAuthManager] Apple Sign In authorization.credential is not "
                        "ASAuthorizationAppleIDCredential");
    fail(failure, Error(kErrorDomain, KVThirdPartyAuthErrorInvalidCredential,
                        "Invalid Apple ID Credential"));
    return;
  }
  const auto& user = credential->user();
  // A missing and an empty identifier are treated alike, as error -2. The check comes before the
  // write to the defaults, so an empty open id is never stored here.
  if (!user || user->empty()) {
    KVLogUtils::error(
        kTag, "[KVThirdPartyAuthManager] Failed to get Apple user identifier (open_id is empty).");
    fail(failure, Error(kErrorDomain, KVThirdPartyAuthErrorNoUserIdentifier,
                        "Failed to get Apple user identifier"));
    return;
  }
  KVLogUtils::info(kTag, "[KVThirdPartyAuthManager] Apple Sign In Success, got open_id: %@", *user);
  // Stored before the login is sent, so it stays when the login fails; the flow removes it then.
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setString(*user, KVPersistedLoginInfo::kOpenIdKey);
  defaults.synchronize();
  loginWithOpenId(*user, std::move(success), std::move(failure));
}

// Uses no member of the manager: the lambdas capture only values, and fail is static. The open id
// is captured by copy because the request may be delivered after this call has returned and the
// caller's string is gone.
void KVThirdPartyAuthManager::loginWithOpenId(const std::string& openId, SuccessBlock success,
                                              FailureBlock failure) {
  const auto deviceUuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  // Without a configured app id the request is still built, with an empty one. The false is the
  // guest flag, sent as is_guest.
  KVLoginRequest::requestWithAppId(
      OVConfigReader::sharedInstance().sdkAppId().value_or(""), Json(false), deviceUuid, openId,
      [openId, deviceUuid, success = std::move(success),
       failure = std::move(failure)](const std::shared_ptr<KVLoginRequest>& request) {
        KVLogUtils::info(kTag,
                         "[KVThirdPartyAuthManager] Apple SignIn 发起登录请求: uuid=%@, openId=%@",
                         deviceUuid, openId);
        KVLogUtils::info(kTag, "[KVThirdPartyAuthManager] Calling login api for Apple Sign In...");
        KVLoginService::sharedService().loginWithRequest(
            request,
            [openId, success](const KVLoginResponse& response) {
              // An answer may come without data; the fields logged below are then empty optionals
              // instead of a dereferenced null.
              const auto& data = response.data;
              KVLogUtils::info(
                  kTag,
                  "[KVThirdPartyAuthManager] Apple SignIn 收到登录响应: code=%ld, message=%@, "
                  "uuid=%@, device_uuid=%@, access_token=%@",
                  response.code, response.message, data ? data->uuid : std::nullopt,
                  data ? data->device_uuid : std::nullopt,
                  KVLogUtils::tokenFingerprintForLogging(data ? data->access_token : std::nullopt));
              KVLogUtils::info(kTag,
                               "[KVThirdPartyAuthManager] Apple Sign In login api success. "
                               "Response: %@",
                               response);
              // The code is not examined here: an answer with code 2001 arrives as a success just
              // as 200 does, so the receiver has to read response.code itself.
              if (success) success(openId, kAuthTypeApple, response);
            },
            [failure](const Error& error) {
              KVLogUtils::error(
                  kTag, "[KVThirdPartyAuthManager] Apple Sign In login api failed: %@", error);
              fail(failure, error);
            });
      });
}

// A player's cancel arrives here too. The system's error is passed on unchanged, so its domain
// tells it apart from the errors made above under kErrorDomain.
void KVThirdPartyAuthManager::didCompleteWithError(platform::AuthorizationController& controller,
                                                   const Error& error) {
  SuccessBlock success;
  FailureBlock failure;
  if (!takeCallbacks(controller, success, failure)) return;
  KVLogUtils::error(kTag, "[KVThirdPartyAuthManager] Apple Sign In didCompleteWithError: %@",
                    error);
  fail(failure, error);
}

platform::PresentationAnchor KVThirdPartyAuthManager::presentationAnchorForAuthorizationController(
    platform::AuthorizationController& /*controller*/) {
  using platform::ui::ApplicationWindows;
  std::shared_ptr<platform::ui::Window> anchor;
  for (const auto& scene : ApplicationWindows::connectedScenes()) {
    if (scene->activationState() != platform::ui::SceneActivationState::ForegroundActive) continue;
    anchor = scene->keyWindow();
    if (!anchor) {
      auto windows = scene->windows();
      if (!windows.empty()) anchor = windows.front();
    }
    // A foreground-active scene without windows does not end the search; the next scene is tried.
    if (anchor) break;
  }
  if (!anchor) anchor = ApplicationWindows::keyWindow();
  // If the application has no window either, the anchor stays null and null is returned.
  if (!anchor) {
    auto windows = ApplicationWindows::windows();
    if (!windows.empty()) anchor = windows.front();
  }
  KVLogUtils::info(
      kTag,
      "[KVThirdPartyAuthManager] presentationAnchorForAuthorizationController returns window: %@",
      windowDescription(anchor));
  return anchor;
}

}  // namespace orvane

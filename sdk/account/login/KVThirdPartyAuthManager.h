#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/AuthorizationController.h"
#include "sdk/account/login/KVLoginResponse.h"

namespace orvane {

// Sign in with Apple: asks the system for an Apple ID authorisation, stores the Apple user
// identifier as the open id ("loginOpenId") and logs the player in to the player service with
// it. It is the authorisation controller's delegate and presentation-context provider. Each start
// replaces the callbacks and the controller of the one before: only the latest request is
// answered, and each request at most once. Main queue only.
class KVThirdPartyAuthManager
    : public platform::AuthorizationControllerDelegate,
      public platform::AuthorizationControllerPresentationContextProviding,
      public std::enable_shared_from_this<KVThirdPartyAuthManager>,
      public platform::SharedInstance<KVThirdPartyAuthManager> {
 public:
  static constexpr const char* kErrorDomain = "KVThirdPartyAuthManager";
  enum : int64_t {
    KVThirdPartyAuthErrorNoUserIdentifier = -2,
    KVThirdPartyAuthErrorInvalidCredential = -3,
  };
  static constexpr int64_t kAuthTypeApple = 1;
  // The system's sheet is asked for this long after the start.
  static constexpr double kPerformDelay = 0.5;

  // Open id, authType (1), the login answer: any answer the login service passes to its success
  // callback, whatever its code.
  using SuccessBlock =
      std::function<void(const std::string& openId, int64_t authType, const KVLoginResponse&)>;
  using FailureBlock = std::function<void(const Error& error)>;

  explicit KVThirdPartyAuthManager(Key) {}
  static KVThirdPartyAuthManager& sharedManager() { return ref(); }

  void startAppleSignInWithSuccess(SuccessBlock success,
                                   FailureBlock failure);  // startAppleSignInWithSuccess:failure:

  // The controller's delegate.
  void didCompleteWithAuthorization(platform::AuthorizationController& controller,
                                    const platform::Authorization& authorization) override;
  void didCompleteWithError(platform::AuthorizationController& controller,
                            const Error& error) override;
  // The first foreground-active scene's key window, else its first window; without such a
  // scene window, the application's key window, else its first window.
  platform::PresentationAnchor presentationAnchorForAuthorizationController(
      platform::AuthorizationController& controller) override;

  const std::shared_ptr<platform::AuthorizationController>& authorizationController() const {
    return authorizationController_;
  }

 private:
  // The callbacks of the current request, taken out so that it is answered once; false (and
  // nothing taken) for a controller that is no longer the current one.
  bool takeCallbacks(const platform::AuthorizationController& controller, SuccessBlock& success,
                     FailureBlock& failure);
  static void fail(const FailureBlock& failure, const Error& error);
  void loginWithOpenId(const std::string& openId, SuccessBlock success, FailureBlock failure);

  SuccessBlock appleSuccessBlock_;
  FailureBlock appleFailureBlock_;
  std::shared_ptr<platform::AuthorizationController> authorizationController_;
};

}  // namespace orvane

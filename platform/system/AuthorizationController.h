#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/system/AuthorizationAppleID.h"

namespace orvane::platform {

namespace ui {
class Window;
}

class AuthorizationController;

// Where the system's sheet goes (ASPresentationAnchor): a window of the application.
using PresentationAnchor = std::shared_ptr<ui::Window>;

// The answer of an authorisation (ASAuthorizationControllerDelegate), on the main queue.
class AuthorizationControllerDelegate {
 public:
  virtual ~AuthorizationControllerDelegate() = default;
  // authorizationController:didCompleteWithAuthorization:
  virtual void didCompleteWithAuthorization(AuthorizationController& /*controller*/,
                                            const Authorization& /*authorization*/) {}
  // authorizationController:didCompleteWithError:
  virtual void didCompleteWithError(AuthorizationController& /*controller*/,
                                    const Error& /*error*/) {}
};

// Gives the window the sheet is presented over
// (ASAuthorizationControllerPresentationContextProviding).
class AuthorizationControllerPresentationContextProviding {
 public:
  virtual ~AuthorizationControllerPresentationContextProviding() = default;
  // presentationAnchorForAuthorizationController:
  virtual PresentationAnchor presentationAnchorForAuthorizationController(
      AuthorizationController& controller) = 0;
};

// Runs authorisation requests (ASAuthorizationController): performing them shows the system's
// sheet over the anchor its presentation-context provider gives; the player's answer reaches the
// delegate on the main queue. Delegate and provider are held weakly, as the platform does; an
// answer for a controller that is gone is dropped. Main thread only.
class AuthorizationController : public std::enable_shared_from_this<AuthorizationController> {
 public:
  explicit AuthorizationController(std::vector<std::shared_ptr<AuthorizationRequest>>
                                       requests);  // initWithAuthorizationRequests:

  const std::vector<std::shared_ptr<AuthorizationRequest>>& authorizationRequests() const {
    return requests_;
  }
  std::shared_ptr<AuthorizationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AuthorizationControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<AuthorizationControllerPresentationContextProviding> presentationContextProvider()
      const {
    return presentationContextProvider_.lock();
  }
  void setPresentationContextProvider(
      std::weak_ptr<AuthorizationControllerPresentationContextProviding> provider) {
    presentationContextProvider_ = std::move(provider);
  }

  void performRequests();

  // The control side: how the player answers the sheet, and what the system was asked.
  struct Sandbox {
    using Duration = std::chrono::nanoseconds;

    // What the player does with the sheet.
    struct Outcome {
      enum class Kind { AppleIDCredential, OtherCredential, Error };
      Kind kind = Kind::AppleIDCredential;
      std::optional<std::string> user;  // the Apple ID credential's user identifier
      int64_t errorCode = 0;            // an error's code (authorizationError)

      // Signs in; the system may give no identifier, or an empty one.
      static Outcome appleID(std::optional<std::string> user);
      // The system answers with a credential of another kind (a saved password).
      static Outcome otherCredential();
      static Outcome error(int64_t code);
      static Outcome cancel() { return error(authorizationError::kCanceled); }
    };

    // One performRequests() as the system saw it.
    struct Performance {
      std::vector<std::string> requestClasses;
      std::vector<std::vector<AuthorizationScope>> scopes;  // per request; empty for other kinds
      bool anchorGiven = false;
      std::weak_ptr<ui::Window> anchor;
    };

    // The outcome of the sheets shown from now on, `delay` after each appears; none: the sheet
    // stays until answer(). Default: an Apple ID credential at once.
    static void setOutcome(std::optional<Outcome> outcome, Duration delay = Duration::zero());
    // Answers the sheets still open; false when none is.
    static bool answer(const Outcome& outcome);
    static bool isSheetShowing();

    static std::vector<Performance> performances();
    // The anchor of the last performance, while that window lives.
    static PresentationAnchor lastAnchor();
    // The default user identifier of the default outcome.
    static constexpr const char* kDefaultUser = "001234.5f3c0a1b2c3d4e5f.0612";

    // The default outcome, nothing performed.
    static void reset();
  };

 private:
  // Hands the outcome to the delegate on the main queue, if this controller still lives then.
  static void deliverLater(std::weak_ptr<AuthorizationController> controller,
                           const Sandbox::Outcome& outcome, Sandbox::Duration delay);
  void deliver(const Sandbox::Outcome& outcome);

  std::vector<std::shared_ptr<AuthorizationRequest>> requests_;
  std::weak_ptr<AuthorizationControllerDelegate> delegate_;
  std::weak_ptr<AuthorizationControllerPresentationContextProviding> presentationContextProvider_;
};

}  // namespace orvane::platform

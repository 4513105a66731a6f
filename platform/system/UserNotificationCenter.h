#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/UserNotification.h"

namespace orvane::platform {

class UserNotificationCenter;

// What the notification centre asks the application; every method may be left out. A method
// left out never calls its completion: a notification arriving in the foreground is then not
// shown. Calls come on the main queue; the completion may be called from any thread, once (later
// calls are ignored).
class UserNotificationCenterDelegate {
 public:
  using PresentationCompletion = std::function<void(UserNotificationPresentationOptions)>;
  using ResponseCompletion = std::function<void()>;

  virtual ~UserNotificationCenterDelegate() = default;

  // A notification arrived while the application is in the foreground; the completion says how
  // it is shown (None: not at all).
  virtual void willPresentNotification(UserNotificationCenter& /*center*/,
                                       const UserNotification& /*notification*/,
                                       PresentationCompletion /*completion*/) {
  }  // userNotificationCenter:willPresentNotification:withCompletionHandler:

  // The player tapped (or dismissed) a notification; the completion says the application is
  // done with it.
  virtual void didReceiveNotificationResponse(UserNotificationCenter& /*center*/,
                                              const UserNotificationResponse& /*response*/,
                                              ResponseCompletion /*completion*/) {
  }  // userNotificationCenter:didReceiveNotificationResponse:withCompletionHandler:
};

// The system's notification centre (UNUserNotificationCenter) as the SDK uses it: the
// permission to notify, its settings, and the delegate that hears of notifications.
//
// The permission is the phone's (kept across a restart; Sandbox::reset() forgets it). Asking
// while it is not determined shows the system prompt once; requests made while it shows wait for
// the same answer. Provisional permission is granted without a prompt. Once determined, a request
// answers the status at once: granted for Authorized, Provisional and Ephemeral.
//
// The delegate belongs to the process run. Safe to call from any thread.
class UserNotificationCenter : public std::enable_shared_from_this<UserNotificationCenter>,
                               public SharedInstance<UserNotificationCenter> {
 public:
  using AuthorizationCompletion =
      std::function<void(bool granted, const std::optional<Error>& error)>;
  using SettingsCompletion = std::function<void(const UserNotificationSettings& settings)>;

  static UserNotificationCenter& currentNotificationCenter();

  void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
  std::weak_ptr<UserNotificationCenterDelegate> delegate() const;

  // The completion runs on dispatch::globalQueue(), as the system answers on a thread of its own.
  void requestAuthorizationWithOptions(
      UserNotificationAuthorizationOptions options,
      AuthorizationCompletion completion);  // requestAuthorizationWithOptions:completionHandler:

  // The current settings, on dispatch::globalQueue().
  void getNotificationSettingsWithCompletionHandler(SettingsCompletion completion);

  // The control side: the player's answers and what the system delivers.
  struct Sandbox {
    using Duration = std::chrono::nanoseconds;

    enum class Answer { Allow, DontAllow };

    // The player's answer `delay` after the prompt appears; none: no answer until
    // answerPrompt(). Default: Allow at once. Allow authorises the requested badge, sound and
    // alert; DontAllow denies.
    static void setAnswer(std::optional<Answer> answer, Duration delay = Duration::zero());
    // The system fails the requests with this error instead (not granted, the status
    // unchanged, no prompt); none: no failure.
    static void setError(std::optional<Error> error);
    // The player answers the prompt now; false when none shows.
    static bool answerPrompt(Answer answer);
    static bool isPromptShowing();

    // The player's choice in the phone's settings.
    static void setAuthorizationStatus(
        UserNotificationAuthorizationStatus status,
        UserNotificationAuthorizationOptions allowed = UserNotificationAuthorizationOption::Badge |
                                                       UserNotificationAuthorizationOption::Sound |
                                                       UserNotificationAuthorizationOption::Alert);
    static UserNotificationSettings settings();

    static uint64_t requestCount();
    static uint64_t promptCount();
    static std::optional<UserNotificationAuthorizationOptions> lastRequestedOptions();

    // One notification that arrived in the foreground: whether the delegate was asked, and the
    // options it answered (none while it has not answered).
    struct Presentation {
      UserNotification notification;
      bool delegateAsked = false;
      std::optional<UserNotificationPresentationOptions> options;
    };
    // One response handed to the application: whether the delegate was asked and whether it
    // called the completion.
    struct ResponseDelivery {
      UserNotificationResponse response;
      bool delegateAsked = false;
      bool completed = false;
    };

    // The notification arrives while the application is in the foreground: the delegate of this
    // process run is asked on the main queue.
    static void presentNotification(UserNotification notification);
    // The player acts on a notification: the delegate hears of it on the main queue.
    static void deliverResponse(UserNotificationResponse response);
    static std::vector<Presentation> presentations();
    static std::vector<ResponseDelivery> responses();

    // The permission not determined, the default answer, no error, no prompt, nothing
    // delivered, counts at 0.
    static void reset();
  };

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<UserNotificationCenterDelegate> delegate_;
};

}  // namespace orvane::platform

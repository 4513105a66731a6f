#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/facebook/FacebookAccessToken.h"
#include "platform/vendors/facebook/FacebookProfile.h"
#include "platform/vendors/sandbox/CallRecorder.h"

namespace orvane::platform::vendors::facebook {

// The control side of the Facebook stand-in: how the service and the player answer, and what
// reached it (calls, app events). The answers are the outside world's and are kept across a
// simulated restart; the current token, profile and settings belong to the process run. reset()
// between tests. Safe from any thread.
//
// Answers and dialog outcomes come on the main queue after their delay (zero: at once), or never.
class FacebookSandbox {
 public:
  struct Event {
    std::string name;
    std::optional<double> valueToSum;  // only for logEvent:valueToSum:parameters:
    Json parameters = Json::object();
  };

  // How the player ends the login dialog.
  struct LoginScript {
    enum class Outcome { Success, Cancel, Fail };
    Outcome outcome = Outcome::Success;
    FacebookAccessToken token = sampleToken();  // becomes current on success
    std::optional<FacebookProfile> profile;     // also becomes current on success, when given
    Error error = Error::withDescription("com.facebook.sdk.login", 1, "The login failed");
    std::optional<dispatch::Duration> delay = dispatch::Duration::zero();  // none: never
  };

  // What a Graph path answers: the result, else the error.
  struct GraphScript {
    Json result = Json::object();
    std::optional<Error> error;
    std::optional<dispatch::Duration> delay = dispatch::Duration::zero();  // none: never
  };

  // How the player ends a share dialog.
  struct ShareScript {
    enum class Outcome { Complete, Fail, Cancel };
    Outcome outcome = Outcome::Complete;
    Json results = Json{{"postId", "post-0001"}};
    Error error = Error::withDescription("com.facebook.sdk.share", 2, "The share failed");
    std::optional<dispatch::Duration> delay = dispatch::Duration::zero();  // none: never
  };

  // A token of the sample user "10001" with the login's usual permissions.
  static FacebookAccessToken sampleToken(std::string tokenString = "EAAB-sample-token-0001",
                                         std::string userID = "10001");

  static void reset();
  // Every call on the stand-in with its arguments.
  static CallRecorder& recorder();

  static std::vector<Event> events();
  static std::vector<Event> eventsNamed(std::string_view name);

  // The start's answer (default true) and the open-URL hand-off's (default: by the URL's scheme).
  static void setLaunchAnswer(bool answer);
  static void setOpenURLAnswer(std::optional<bool> answer);
  static void scriptLogin(LoginScript script);
  // A path with no script answers an error.
  static void scriptGraphRequest(const std::string& graphPath, GraphScript script);
  static void scriptShare(ShareScript script);
  static void setShareDialogCanShow(bool canShow);

  // This process run's settings.
  static std::optional<bool> advertiserTrackingEnabled();
  static std::set<std::string> loggingBehaviors();
  static bool isStarted();
};

}  // namespace orvane::platform::vendors::facebook

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/URL.h"
#include "platform/vendors/facebook/FacebookAccessToken.h"
#include "platform/vendors/facebook/FacebookApplicationDelegate.h"
#include "platform/vendors/facebook/FacebookGraphRequest.h"
#include "platform/vendors/facebook/FacebookLoginManager.h"
#include "platform/vendors/facebook/FacebookProfile.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/facebook/FacebookSettings.h"
#include "platform/vendors/facebook/FacebookShareDialog.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::facebook {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Fixture that collects notifications for a test and unregisters its observers at the end.
class FacebookSDKTest : public test::OrvaneTest {
 protected:
  // The notifications of that name, with their user information.
  std::shared_ptr<std::vector<Json>> observe(const char* name) {
    // Shared between the test and the observer's callback, so the list stays valid for whichever
    // of them lives longer.
    auto heard = std::make_shared<std::vector<Json>>();
    observers.push_back(NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [heard](const Notification& n) { heard->push_back(n.userInfo); }));
    return heard;
  }
  // The observers sit in the shared default center, so each has to be taken out there by the
  // handle that addObserver returned.
  void TearDown() override {
    for (const auto& observer : observers)
      NotificationCenter::defaultCenter().removeObserver(observer);
  }

  std::vector<NotificationCenter::Observer> observers;
};

// Leaves firstName, middleName, lastName and linkURL unset, so that conversions meet absent fields
// too. All values are fixed, so two calls give equal profiles.
FacebookProfile sampleProfile() {
  FacebookProfile profile;
  profile.userID = "10001";
  profile.name = "Ada Lovelace";
  profile.imageURL = "https://graph.example/10001/picture";
  profile.refreshDate = 1767225600;
  return profile;
}

TEST_F(FacebookSDKTest, TokenAndProfileGoToTheirStorableFormAndBack) {
  const FacebookAccessToken token = FacebookSandbox::sampleToken();
  EXPECT_EQ(FacebookAccessToken::fromDictionary(token.toDictionary()), token);
  const FacebookProfile profile = sampleProfile();
  EXPECT_EQ(FacebookProfile::fromDictionary(profile.toDictionary()), profile);
  // An unset field must have no key at all in the stored form, not a null.
  EXPECT_FALSE(profile.toDictionary().contains("lastName"));
}

// Apart from the array and the plain text, each bad form is a good one with a single change, so a
// refusal can only come from that change.
TEST_F(FacebookSDKTest, StoredFormsThatDoNotReadAreRefused) {
  const Json token = FacebookSandbox::sampleToken().toDictionary();
  Json missing = token;
  missing.erase("tokenString");
  Json empty = token;
  empty["tokenString"] = "";
  Json badPermission = token;
  // One entry that is not a string refuses the whole token; it is not skipped to keep "email".
  badPermission["permissions"] = Json::array({"email", 3});
  Json textDate = token;
  textDate["expirationDate"] = "tomorrow";
  for (const Json& bad : {Json::array({1}), missing, empty, badPermission, textDate}) {
    EXPECT_FALSE(FacebookAccessToken::fromDictionary(bad)) << bad.dump();
  }
  Json noUser = sampleProfile().toDictionary();
  noUser.erase("userID");
  Json numberName = sampleProfile().toDictionary();
  numberName["name"] = 7;
  for (const Json& bad : {Json("text"), noUser, numberName}) {
    EXPECT_FALSE(FacebookProfile::fromDictionary(bad)) << bad.dump();
  }
}

// Three calls give two notifications, since setting the same token again is silent. The first
// carries only the new token and the second only the old one, and both report a changed user id
// because the user goes from none to one and back.
TEST_F(FacebookSDKTest, SettingTheCurrentTokenAnnouncesOnlyChanges) {
  auto heard = observe(FBSDKAccessTokenDidChangeNotification);
  const FacebookAccessToken first = FacebookSandbox::sampleToken();
  FacebookAccessToken::setCurrentAccessToken(first);
  FacebookAccessToken::setCurrentAccessToken(first);
  FacebookAccessToken::setCurrentAccessToken(std::nullopt);
  ASSERT_EQ(heard->size(), 2u);
  EXPECT_EQ((*heard)[0], (Json{{FBSDKAccessTokenChangeNewKey, first.toDictionary()},
                               {FBSDKAccessTokenDidChangeUserIDKey, true}}));
  EXPECT_EQ((*heard)[1], (Json{{FBSDKAccessTokenChangeOldKey, first.toDictionary()},
                               {FBSDKAccessTokenDidChangeUserIDKey, true}}));
  EXPECT_FALSE(FacebookAccessToken::currentAccessToken());
}

TEST_F(FacebookSDKTest, SettingTheCurrentProfileAnnouncesOnlyChanges) {
  auto heard = observe(FBSDKProfileDidChangeNotification);
  FacebookProfile::setCurrentProfile(sampleProfile());
  // A separate but equal object: profiles are compared by value, so this must not post a second
  // time.
  FacebookProfile::setCurrentProfile(sampleProfile());
  EXPECT_EQ(FacebookProfile::currentProfile(), sampleProfile());
  ASSERT_EQ(heard->size(), 1u);
  EXPECT_EQ((*heard)[0], (Json{{FBSDKProfileChangeNewKey, sampleProfile().toDictionary()}}));
}

// Fills the state of the process run, restarts, and checks that it is gone while the scripted
// launch answer remains.
TEST_F(FacebookSDKTest, TheSignedInUserAndSettingsBelongToTheProcessRun) {
  FacebookAccessToken::setCurrentAccessToken(FacebookSandbox::sampleToken());
  FacebookProfile::setCurrentProfile(sampleProfile());
  FacebookAdSettings::setAdvertiserTrackingEnabled(false);
  FacebookSettings::sharedSettings().enableLoggingBehavior(FBSDKLoggingBehaviorAppEvents);
  EXPECT_TRUE(FacebookApplicationDelegate::sharedInstance().applicationDidFinishLaunching({}));
  EXPECT_EQ(FacebookSandbox::advertiserTrackingEnabled(), false);
  EXPECT_EQ(FacebookSandbox::loggingBehaviors(), std::set<std::string>{"app_events"});
  FacebookSettings::sharedSettings().disableLoggingBehavior(FBSDKLoggingBehaviorAppEvents);
  EXPECT_TRUE(FacebookSettings::sharedSettings().loggingBehaviors().empty());
  EXPECT_TRUE(FacebookSandbox::isStarted());
  // Set before the restart and read only by the launch after it, which shows that the answer
  // outlives the run.
  FacebookSandbox::setLaunchAnswer(false);

  env.restart();
  EXPECT_FALSE(FacebookAccessToken::currentAccessToken());
  EXPECT_FALSE(FacebookProfile::currentProfile());
  // Tests for an empty optional, not for the value false: the false stored before the restart
  // would itself fail here.
  EXPECT_FALSE(FacebookAdSettings::advertiserTrackingEnabled());
  EXPECT_FALSE(FacebookApplicationDelegate::isStarted());
  // The answer is the outside world's: kept.
  EXPECT_FALSE(FacebookApplicationDelegate::sharedInstance().applicationDidFinishLaunching({}));
  // A launch that answers false does not count as started.
  EXPECT_FALSE(FacebookSandbox::isStarted());
}

// Covers the choice by scheme first, then a scripted answer, which wins in both directions: true
// takes an https URL and false turns down an fb one.
TEST_F(FacebookSDKTest, OpenedURLsAreTakenByTheirSchemeUnlessTheSandboxSays) {
  auto& delegate = FacebookApplicationDelegate::sharedInstance();
  const auto url = [](const char* text) { return *URL::withString(text); };
  EXPECT_TRUE(delegate.applicationOpenURL(url("fb123://authorize#access_token=x"), {}));
  // An upper-case scheme is taken as well.
  EXPECT_TRUE(delegate.applicationOpenURL(url("FB123://authorize"), {}));
  EXPECT_FALSE(delegate.applicationOpenURL(url("https://example.com/x"), {}));
  FacebookSandbox::setOpenURLAnswer(true);
  EXPECT_TRUE(delegate.applicationOpenURL(url("https://example.com/x"), {}));
  FacebookSandbox::setOpenURLAnswer(false);
  EXPECT_FALSE(delegate.applicationOpenURL(url("fb123://authorize"), Json{{"k", 1}}));
  EXPECT_EQ(FacebookSandbox::recorder().last("application:openURL:options:")->arguments,
            (Json{{"url", "fb123://authorize"}, {"options", {{"k", 1}}}}));
}

// What a login handler was told. The count tells a handler that never ran (0) from one that ran
// with an empty result.
struct LoginOutcome {
  int calls = 0;
  bool onMain = false;
  std::optional<FacebookLoginManagerLoginResult> result;
  std::optional<Error> error;
};

std::shared_ptr<LoginOutcome> logIn(FacebookLoginManager& manager) {
  auto outcome = std::make_shared<LoginOutcome>();
  // The handler holds its own reference to the outcome, as it runs after this function has
  // returned.
  manager.logInWithPermissions({"public_profile", "email"}, nullptr,
                               [outcome](const auto& result, const auto& error) {
                                 ++outcome->calls;
                                 outcome->onMain = dispatch::isMainThread();
                                 outcome->result = result;
                                 outcome->error = error;
                               });
  return outcome;
}

// Pins the delay to the millisecond: with 2 s scripted, nothing is heard after 1999 ms and the
// handler has run once after 1 ms more. Logging out then clears both the token and the profile.
TEST_F(FacebookSDKTest, ASuccessfulLoginBecomesTheCurrentTokenAndProfileBeforeTheHandler) {
  FacebookSandbox::LoginScript script;
  script.profile = sampleProfile();
  script.delay = 2s;
  FacebookSandbox::scriptLogin(script);
  FacebookLoginManager manager;
  auto outcome = logIn(manager);
  env.advance(1999ms);
  EXPECT_EQ(outcome->calls, 0);
  env.advance(1ms);
  ASSERT_EQ(outcome->calls, 1);
  EXPECT_TRUE(outcome->onMain);
  // Has to stop the test when it fails, because the next lines dereference both optionals.
  ASSERT_TRUE(outcome->result && outcome->result->token);
  EXPECT_EQ(outcome->result->token, FacebookSandbox::sampleToken());
  EXPECT_EQ(outcome->result->grantedPermissions, (Lines{"public_profile", "email"}));
  EXPECT_EQ(FacebookAccessToken::currentAccessToken(), FacebookSandbox::sampleToken());
  EXPECT_EQ(FacebookProfile::currentProfile(), sampleProfile());

  manager.logOut();
  EXPECT_FALSE(FacebookAccessToken::currentAccessToken());
  EXPECT_FALSE(FacebookProfile::currentProfile());
}

// Runs the logins that must not sign anyone in, one after the other in the same process run.
TEST_F(FacebookSDKTest, ACancelledFailedOrUnansweredLoginLeavesNoToken) {
  using Outcome = FacebookSandbox::LoginScript::Outcome;
  const struct {
    Outcome outcome;
    std::optional<dispatch::Duration> delay;
    int calls;
    bool cancelled;
    bool error;
  } cases[] = {
      {Outcome::Cancel, 0s, 1, true, false},
      {Outcome::Fail, 0s, 1, false, true},
      {Outcome::Success, std::nullopt, 0, false, false},
  };
  for (const auto& c : cases) {
    FacebookSandbox::LoginScript script;
    script.outcome = c.outcome;
    script.delay = c.delay;
    FacebookSandbox::scriptLogin(script);
    FacebookLoginManager manager;
    auto outcome = logIn(manager);
    env.runUntilIdle();
    EXPECT_EQ(outcome->calls, c.calls);
    // The result is empty for the failed and the unanswered login, and the test for it first makes
    // both read as not cancelled.
    EXPECT_EQ(outcome->result && outcome->result->isCancelled, c.cancelled);
    EXPECT_EQ(outcome->error.has_value(), c.error);
    EXPECT_FALSE(FacebookAccessToken::currentAccessToken());
  }
  // Looks at the last of the three logins. The missing view controller is recorded as false, since
  // only its presence is kept.
  EXPECT_EQ(FacebookSandbox::recorder().last("logInWithPermissions")->arguments,
            (Json{{"permissions", {"public_profile", "email"}}, {"fromViewController", false}}));
}

// What a Graph completion was told; calls stays 0 when no answer came.
struct GraphOutcome {
  int calls = 0;
  Json result;
  std::optional<Error> error;
};

std::shared_ptr<GraphOutcome> startMe() {
  auto outcome = std::make_shared<GraphOutcome>();
  // The request is a temporary that is destroyed when this statement ends. The later answer still
  // arrives because the queued task holds the script and the completion, not the request.
  FacebookGraphRequest("me", Json{{"fields", "id,name"}})
      .startWithCompletion([outcome](const Json& result, const std::optional<Error>& error) {
        ++outcome->calls;
        outcome->result = result;
        outcome->error = error;
      });
  return outcome;
}

// Goes through refusal, answer, scripted error, silence and unknown path, in that order. The token
// is set after the first request, so the same script for "me" is refused once and then answered.
TEST_F(FacebookSDKTest, GraphRequestsAnswerAsScriptedAndNeedAToken) {
  FacebookSandbox::scriptGraphRequest("me", {Json{{"id", "10001"}}, std::nullopt, 500ms});
  auto refused = startMe();
  env.runUntilIdle();
  ASSERT_TRUE(refused->error);
  EXPECT_EQ(refused->error->code, FacebookGraphRequest::kNoTokenCode);

  FacebookAccessToken::setCurrentAccessToken(FacebookSandbox::sampleToken());
  auto answered = startMe();
  // The script waits 500 ms: at 499 ms nothing has come, and 1 ms later the result is there.
  env.advance(499ms);
  EXPECT_EQ(answered->calls, 0);
  env.advance(1ms);
  EXPECT_EQ(answered->result, (Json{{"id", "10001"}}));
  EXPECT_FALSE(answered->error);

  FacebookSandbox::scriptGraphRequest(
      "me", {Json::object(), Error::withDescription("graph", 2, "down"), 0s});
  auto failed = startMe();
  // Replaces the script while the request before it is still waiting. That one keeps the copy
  // taken at its start and fails with "down"; only the next request gets the script without a
  // delay.
  FacebookSandbox::scriptGraphRequest("me", {Json::object(), std::nullopt, std::nullopt});
  auto unanswered = startMe();
  auto unknown = std::make_shared<GraphOutcome>();
  // This path has no script, so the completion gets an error even though a token is set.
  FacebookGraphRequest("me/friends", Json::object())
      .startWithCompletion(
          [unknown](const Json&, const std::optional<Error>& error) { unknown->error = error; });
  env.runUntilIdle();
  ASSERT_TRUE(failed->error);
  EXPECT_EQ(failed->error->localizedDescription(), "down");
  EXPECT_EQ(unanswered->calls, 0);
  ASSERT_TRUE(unknown->error);
  EXPECT_EQ(
      FacebookSandbox::recorder().last("startGraphRequest")->arguments,
      (Json{{"graphPath", "me/friends"}, {"parameters", Json::object()}, {"hasToken", true}}));
}

// Turns each delegate call into a line of text, so that one comparison checks the kind of ending,
// its details and the order.
class RecordingSharer : public FacebookSharingDelegate {
 public:
  void sharerDidCompleteWithResults(FacebookShareDialog&, const Json& results) override {
    heard.push_back("complete " + results.dump());
  }
  void sharerDidFailWithError(FacebookShareDialog&, const Error& error) override {
    heard.push_back("fail " + error.localizedDescription());
  }
  void sharerDidCancel(FacebookShareDialog&) override { heard.push_back("cancel"); }
  Lines heard;
};

// Shows three dialogs with three scripts before the queue runs. Each has to end by the script in
// force when it was shown, and the lines must come in the order of showing.
TEST_F(FacebookSDKTest, AShareDialogEndsAsScripted) {
  using Outcome = FacebookSandbox::ShareScript::Outcome;
  auto sharer = std::make_shared<RecordingSharer>();
  const FacebookSharingContent link =
      FacebookShareLinkContent{URL::withString("https://example.com/p"), "hello"};
  for (Outcome outcome : {Outcome::Complete, Outcome::Fail, Outcome::Cancel}) {
    FacebookSandbox::ShareScript script;
    script.outcome = outcome;
    FacebookSandbox::scriptShare(script);
    // Nobody keeps the dialog: it keeps itself while it shows.
    EXPECT_TRUE(FacebookShareDialog::dialogWithViewController(nullptr, link, sharer)->show());
  }
  env.runUntilIdle();
  EXPECT_EQ(sharer->heard,
            (Lines{R"(complete {"postId":"post-0001"})", "fail The share failed", "cancel"}));
  // The last dialog shown is the cancelled one; its record still says shown, as the call is about
  // showing and not about how it ended.
  EXPECT_EQ(
      FacebookSandbox::recorder().last("showShareDialog")->arguments,
      (Json{{"shown", true},
            {"content",
             {{"type", "link"}, {"contentURL", "https://example.com/p"}, {"quote", "hello"}}}}));
}

// Collects the cases in which the delegate hears nothing: no content, a sandbox that refuses to
// show, incomplete photo content, and a delegate that has gone.
TEST_F(FacebookSDKTest, ADialogThatCannotShowOrWhoseDelegateIsGoneTellsNothing) {
  auto sharer = std::make_shared<RecordingSharer>();
  const FacebookSharingContent photo =
      FacebookSharePhotoContent{{FacebookSharePhoto{ui::Image{"shot", {640, 480}}, true}}};
  EXPECT_FALSE(
      FacebookShareDialog::dialogWithViewController(nullptr, std::nullopt, sharer)->show());
  FacebookSandbox::setShareDialogCanShow(false);
  auto refused = FacebookShareDialog::dialogWithViewController(nullptr, photo, sharer);
  EXPECT_FALSE(refused->canShow());
  EXPECT_FALSE(refused->show());
  // Allowed again, so that the refusals below can only come from the content.
  FacebookSandbox::setShareDialogCanShow(true);
  // No photos at all, and two photos of which the second lacks its image: one bad photo is enough
  // to refuse the whole content.
  const FacebookSharingContent incomplete[] = {
      FacebookSharePhotoContent{},
      FacebookSharePhotoContent{{FacebookSharePhoto{ui::Image{"shot", {1, 1}}, true},
                                 FacebookSharePhoto{std::nullopt, true}}},
  };
  for (const auto& content : incomplete) {
    EXPECT_FALSE(FacebookShareDialog::dialogWithViewController(nullptr, content, sharer)->show());
  }
  auto gone = std::make_shared<RecordingSharer>();
  EXPECT_TRUE(FacebookShareDialog::dialogWithViewController(nullptr, photo, gone)->show());
  // Drops the test's only reference before the queue runs. The dialog was shown and its ending is
  // still due, so it has to cope with a delegate that no longer exists.
  gone.reset();
  env.runUntilIdle();
  EXPECT_TRUE(sharer->heard.empty());
  EXPECT_EQ(
      describeSharingContent(photo),
      (Json{{"type", "photo"},
            {"photos",
             {{{"userGenerated", true}, {"image", "shot"}, {"width", 640}, {"height", 480}}}}}));
}

}  // namespace
}  // namespace orvane::platform::vendors::facebook

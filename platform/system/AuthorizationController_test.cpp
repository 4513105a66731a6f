#include "platform/system/AuthorizationController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using Outcome = AuthorizationController::Sandbox::Outcome;
using Sandbox = AuthorizationController::Sandbox;
using std::chrono::milliseconds;

// Records what the controller hands back, and gives the window it was made with as the anchor.
class Listener : public AuthorizationControllerDelegate,
                 public AuthorizationControllerPresentationContextProviding {
 public:
  void didCompleteWithAuthorization(AuthorizationController&,
                                    const Authorization& authorization) override {
    onMain.push_back(dispatch::isMainThread());
    credentials.push_back(authorization.credential);
  }
  void didCompleteWithError(AuthorizationController&, const Error& error) override {
    onMain.push_back(dispatch::isMainThread());
    errors.push_back(error);
  }
  PresentationAnchor presentationAnchorForAuthorizationController(
      AuthorizationController&) override {
    ++anchorRequests;
    return anchor;
  }

  size_t answers() const { return credentials.size() + errors.size(); }

  PresentationAnchor anchor;
  int anchorRequests = 0;
  std::vector<bool> onMain;
  std::vector<std::shared_ptr<AuthorizationCredential>> credentials;
  std::vector<Error> errors;
};

class AuthorizationControllerTest : public test::OrvaneTest {
 protected:
  std::shared_ptr<AuthorizationController> makeController() {
    auto request = AuthorizationAppleIDProvider().createRequest();
    request->setRequestedScopes({AuthorizationScope::FullName, AuthorizationScope::Email});
    auto controller = std::make_shared<AuthorizationController>(
        std::vector<std::shared_ptr<AuthorizationRequest>>{request});
    controller->setDelegate(listener);
    controller->setPresentationContextProvider(listener);
    return controller;
  }

  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(AuthorizationControllerTest, RecordsTheRequestsAndTheAnchorAndAnswersLaterOnTheMainQueue) {
  auto window = std::make_shared<ui::Window>();
  listener->anchor = window;
  auto controller = makeController();
  controller->performRequests();

  EXPECT_EQ(listener->anchorRequests, 1);
  EXPECT_EQ(listener->answers(), 0u) << "the answer never comes inside performRequests";
  ASSERT_EQ(Sandbox::performances().size(), 1u);
  const auto performance = Sandbox::performances().front();
  EXPECT_EQ(performance.requestClasses,
            (std::vector<std::string>{"ASAuthorizationAppleIDRequest"}));
  EXPECT_EQ(performance.scopes, (std::vector<std::vector<AuthorizationScope>>{
                                    {AuthorizationScope::FullName, AuthorizationScope::Email}}));
  EXPECT_TRUE(performance.anchorGiven);
  EXPECT_EQ(Sandbox::lastAnchor(), window);

  env.runUntilIdle();
  ASSERT_EQ(listener->credentials.size(), 1u);
  EXPECT_EQ(listener->onMain, (std::vector<bool>{true}));
  auto credential =
      std::dynamic_pointer_cast<AuthorizationAppleIDCredential>(listener->credentials.front());
  ASSERT_TRUE(credential);
  EXPECT_EQ(credential->user(), Sandbox::kDefaultUser);

  window.reset();
  listener->anchor.reset();
  EXPECT_EQ(Sandbox::lastAnchor(), nullptr) << "the record does not keep the window alive";
}

TEST_F(AuthorizationControllerTest, EachScriptedOutcome) {
  struct Case {
    const char* name;
    Outcome outcome;
    const char* credentialClass;  // null: an error
    std::optional<std::string> user;
    int64_t errorCode;
  };
  const Case cases[] = {
      {"signed in", Outcome::appleID("user.1"), "ASAuthorizationAppleIDCredential", "user.1", 0},
      {"empty identifier", Outcome::appleID(""), "ASAuthorizationAppleIDCredential", "", 0},
      {"no identifier", Outcome::appleID(std::nullopt), "ASAuthorizationAppleIDCredential",
       std::nullopt, 0},
      {"other credential", Outcome::otherCredential(), "ASPasswordCredential", std::nullopt, 0},
      {"cancelled", Outcome::cancel(), nullptr, std::nullopt, 1001},
      {"failed", Outcome::error(authorizationError::kFailed), nullptr, std::nullopt, 1004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    listener = std::make_shared<Listener>();
    Sandbox::setOutcome(c.outcome);
    auto controller = makeController();
    controller->performRequests();
    env.runUntilIdle();
    ASSERT_EQ(listener->answers(), 1u);
    if (c.credentialClass) {
      ASSERT_EQ(listener->credentials.size(), 1u);
      EXPECT_EQ(listener->credentials.front()->className(), c.credentialClass);
      if (auto apple = std::dynamic_pointer_cast<AuthorizationAppleIDCredential>(
              listener->credentials.front())) {
        EXPECT_EQ(apple->user(), c.user);
      }
    } else {
      ASSERT_EQ(listener->errors.size(), 1u);
      EXPECT_EQ(listener->errors.front().domain,
                "com.apple.AuthenticationServices.AuthorizationError");
      EXPECT_EQ(listener->errors.front().code, c.errorCode);
    }
  }
}

TEST_F(AuthorizationControllerTest, TheAnswerComesAfterTheScriptedDelay) {
  Sandbox::setOutcome(Outcome::cancel(), milliseconds(1500));
  auto controller = makeController();
  controller->performRequests();
  env.advance(milliseconds(1499));
  EXPECT_EQ(listener->answers(), 0u);
  env.advance(milliseconds(1));
  EXPECT_EQ(listener->errors.size(), 1u);
}

TEST_F(AuthorizationControllerTest, AnOpenSheetWaitsForThePlayer) {
  Sandbox::setOutcome(std::nullopt);
  EXPECT_FALSE(Sandbox::answer(Outcome::cancel())) << "no sheet yet";
  auto controller = makeController();
  controller->performRequests();
  env.advance(std::chrono::hours(1));
  EXPECT_EQ(listener->answers(), 0u);
  EXPECT_TRUE(Sandbox::isSheetShowing());

  EXPECT_TRUE(Sandbox::answer(Outcome::appleID("later")));
  EXPECT_FALSE(Sandbox::isSheetShowing());
  EXPECT_EQ(listener->answers(), 0u) << "delivered on the main queue";
  env.runUntilIdle();
  ASSERT_EQ(listener->credentials.size(), 1u);
  EXPECT_FALSE(Sandbox::answer(Outcome::cancel())) << "answered once";
}

TEST_F(AuthorizationControllerTest, NoAnswerForAControllerOrDelegateThatIsGone) {
  auto controller = makeController();
  controller->performRequests();
  controller.reset();
  env.runUntilIdle();
  EXPECT_EQ(listener->answers(), 0u);

  auto kept = makeController();
  kept->performRequests();
  auto weakListener = std::weak_ptr<Listener>(listener);
  listener.reset();
  env.runUntilIdle();  // nothing to call, nothing fails
  EXPECT_TRUE(weakListener.expired());
}

TEST_F(AuthorizationControllerTest, WithoutAProviderNoAnchorIsRecorded) {
  auto controller = makeController();
  controller->setPresentationContextProvider({});
  controller->performRequests();
  ASSERT_EQ(Sandbox::performances().size(), 1u);
  EXPECT_FALSE(Sandbox::performances().front().anchorGiven);
  EXPECT_EQ(Sandbox::lastAnchor(), nullptr);
}

TEST_F(AuthorizationControllerTest, ResetRestoresTheDefaultOutcome) {
  Sandbox::setOutcome(Outcome::cancel(), milliseconds(10));
  makeController()->performRequests();
  Sandbox::reset();
  EXPECT_TRUE(Sandbox::performances().empty());
  auto controller = makeController();
  controller->performRequests();
  env.runUntilIdle();
  EXPECT_EQ(listener->credentials.size(), 1u);
}

}  // namespace
}  // namespace orvane::platform

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "platform/ui/ViewController.h"
#include "platform/vendors/ump/UMPConsentForm.h"
#include "platform/vendors/ump/UMPConsentInformation.h"
#include "platform/vendors/ump/UMPSandbox.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::vendors::ump {
namespace {

using namespace std::chrono_literals;
using Status = UMPConsentStatus;

class UMPTest : public ui::test::UITest {
 protected:
  void SetUp() override {
    root = std::make_shared<ui::ViewController>();
    window = show(root);
  }

  // What a completion heard, and where.
  struct Answer {
    std::optional<Error> error;
    bool onMain = false;
  };

  void update(const UMPRequestParameters& parameters = {}) {
    UMPConsentInformation::sharedInstance().requestConsentInfoUpdateWithParameters(
        parameters, [this](const std::optional<Error>& error) {
          answers.push_back({error, dispatch::isMainThread()});
        });
  }

  std::shared_ptr<UMPConsentForm> loadForm() {
    std::shared_ptr<UMPConsentForm> loaded;
    bool answered = false;
    UMPConsentForm::loadWithCompletionHandler(
        [&](std::shared_ptr<UMPConsentForm> form, const std::optional<Error>& error) {
          answered = true;
          EXPECT_FALSE(error);
          loaded = std::move(form);
        });
    EXPECT_FALSE(answered);  // never inline
    env.runUntilIdle();
    EXPECT_TRUE(answered);
    return loaded;
  }

  void present(const std::shared_ptr<UMPConsentForm>& form,
               const std::shared_ptr<ui::ViewController>& from) {
    form->presentFromViewController(from, [this](const std::optional<Error>& error) {
      answers.push_back({error, dispatch::isMainThread()});
    });
  }

  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ui::Window> window;
  std::vector<Answer> answers;
};

TEST_F(UMPTest, AnUpdateAnswersOnTheMainQueueAndSetsTheStatus) {
  EXPECT_EQ(UMPConsentInformation::sharedInstance().consentStatus(), Status::Unknown);
  UMPSandbox::setStatusAfterUpdate(Status::Required);
  UMPSandbox::setUpdateDelay(2s);
  UMPRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = true;
  parameters.debugSettings = UMPDebugSettings{UMPDebugGeography::EEA, {"device-1"}};
  update(parameters);

  env.advance(1999ms);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(UMPConsentInformation::sharedInstance().consentStatus(), Status::Unknown);
  env.advance(1ms);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].error);
  EXPECT_TRUE(answers[0].onMain);
  EXPECT_EQ(UMPConsentInformation::sharedInstance().consentStatus(), Status::Required);

  const auto call = UMPSandbox::recorder().last("requestConsentInfoUpdate");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->arguments,
            (Json{{"tagForUnderAgeOfConsent", true},
                  {"debugSettings", {{"geography", 1}, {"testDeviceIdentifiers", {"device-1"}}}}}));
  update();
  EXPECT_EQ(UMPSandbox::recorder().last("requestConsentInfoUpdate")->arguments,
            (Json{{"tagForUnderAgeOfConsent", false}}));
}

TEST_F(UMPTest, AFailedUpdateLeavesTheStatusAndResetForgetsIt) {
  UMPSandbox::setConsentStatus(Status::Obtained);
  UMPSandbox::setStatusAfterUpdate(Status::Required);
  UMPSandbox::setUpdateError(Error("NSURLErrorDomain", -1009, "offline"));
  update();
  EXPECT_TRUE(answers.empty());
  env.runUntilIdle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error, Error("NSURLErrorDomain", -1009, "offline"));
  EXPECT_EQ(UMPConsentInformation::sharedInstance().consentStatus(), Status::Obtained);

  UMPConsentInformation::sharedInstance().reset();
  EXPECT_EQ(UMPSandbox::consentStatus(), Status::Unknown);
  EXPECT_EQ(UMPSandbox::recorder().names(),
            (std::vector<std::string>{"requestConsentInfoUpdate", "reset"}));
}

TEST_F(UMPTest, ThePlayersConsentOutlivesARestart) {
  update();
  env.runUntilIdle();
  EXPECT_EQ(UMPSandbox::consentStatus(), Status::Obtained);  // the default answer
  env.restart();
  EXPECT_EQ(UMPConsentInformation::sharedInstance().consentStatus(), Status::Obtained);
}

TEST_F(UMPTest, AFormLoadsOrFailsAfterItsDelay) {
  UMPSandbox::setLoadError(Error("UMPErrorDomain", 7, "no form"));
  UMPSandbox::setLoadDelay(1s);
  std::vector<std::pair<bool, std::optional<Error>>> loads;
  UMPConsentForm::loadWithCompletionHandler(
      [&](const std::shared_ptr<UMPConsentForm>& form, const std::optional<Error>& error) {
        loads.push_back({form != nullptr, error});
      });
  env.advance(999ms);
  EXPECT_TRUE(loads.empty());
  env.advance(1ms);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_FALSE(loads[0].first);
  EXPECT_EQ(loads[0].second->code, 7);

  UMPSandbox::setLoadError(std::nullopt);
  UMPSandbox::setLoadDelay(0s);
  EXPECT_TRUE(loadForm());
  EXPECT_EQ(UMPSandbox::recorder().count("loadForm"), 2u);
}

TEST_F(UMPTest, TheFormShowsUntilThePlayerClosesIt) {
  struct Case {
    const char* name;
    std::optional<Error> error;
    Status after;
  };
  const std::vector<Case> cases = {
      {"consents", std::nullopt, Status::Obtained},
      {"closes still required", std::nullopt, Status::Required},
      {"ends with an error", Error("UMPErrorDomain", 3, "form failed"), Status::Required},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    UMPSandbox::setConsentStatus(Status::Required);
    UMPSandbox::setFormCloseDelay(std::nullopt);
    UMPSandbox::setStatusAfterForm(c.after);
    UMPSandbox::setFormError(c.error);
    auto form = loadForm();
    ASSERT_TRUE(form);
    present(form, root);
    env.advance(10s);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(UMPSandbox::isFormShowing());
    ASSERT_TRUE(root->presentedViewController());
    EXPECT_EQ(root->presentedViewController()->className(), "UMPConsentFormViewController");
    EXPECT_EQ(UMPSandbox::recorder().last("presentForm")->arguments,
              (Json{{"presenter", "UIViewController"}}));

    ASSERT_TRUE(UMPSandbox::closeForm());
    EXPECT_FALSE(UMPSandbox::isFormShowing());
    EXPECT_EQ(UMPSandbox::consentStatus(), c.after);
    EXPECT_TRUE(answers.empty());  // after the dismissal
    env.advance(ui::ViewController::kTransitionDuration);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].error, c.error);
    EXPECT_TRUE(answers[0].onMain);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(UMPSandbox::closeForm());
  }
}

TEST_F(UMPTest, ThePlayerClosesTheFormAfterTheScriptedDelay) {
  UMPSandbox::setFormCloseDelay(3s);
  auto form = loadForm();
  present(form, root);
  env.advance(ui::ViewController::kTransitionDuration);  // on screen
  env.advance(3s - 1ms);
  EXPECT_TRUE(UMPSandbox::isFormShowing());
  env.advance(1ms);
  EXPECT_FALSE(UMPSandbox::isFormShowing());
  env.advance(ui::ViewController::kTransitionDuration);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].error);

  // By default the player closes it as soon as it shows.
  UMPSandbox::reset();
  answers.clear();
  present(loadForm(), root);
  env.advance(2 * ui::ViewController::kTransitionDuration);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(UMPTest, AFormThatCannotBeShownThereFailsAtOnce) {
  UMPSandbox::setFormCloseDelay(std::nullopt);
  auto offScreen = std::make_shared<ui::ViewController>();
  auto presenting = std::make_shared<ui::ViewController>();
  present(loadForm(), root);  // stays on screen: root presents it, and a second form waits
  env.advance(ui::ViewController::kTransitionDuration);
  answers.clear();

  auto otherRoot = std::make_shared<ui::ViewController>();
  auto otherWindow = show(otherRoot);
  const std::vector<std::pair<const char*, std::shared_ptr<ui::ViewController>>> cases = {
      {"no controller", nullptr},
      {"off screen", offScreen},
      {"presenting already", root},
      {"another form shows", otherRoot},
  };
  for (const auto& [name, from] : cases) {
    SCOPED_TRACE(name);
    answers.clear();
    present(loadForm(), from);
    EXPECT_TRUE(answers.empty());
    env.runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].error);
    EXPECT_EQ(answers[0].error->domain, UMPSandbox::kErrorDomain);
    EXPECT_EQ(answers[0].error->code, UMPSandbox::kPresentationErrorCode);
  }
  EXPECT_FALSE(otherRoot->presentedViewController());
  EXPECT_EQ(UMPSandbox::recorder().callsNamed("presentForm")[1].arguments,
            (Json{{"presenter", nullptr}}));
}

}  // namespace
}  // namespace orvane::platform::vendors::ump

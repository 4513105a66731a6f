#include "sdk/account/consent/OVComplianceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Application.h"
#include "platform/system/Device.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/system/URLSession.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "platform/vendors/ump/UMPSandbox.h"
#include "sdk/account/consent/OVATTManager.h"
#include "sdk/foundation/config/OVAdConfig.h"
#include "testing/support/ConsentTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::TrackingAuthorization;
using platform::UserDefaults;
using platform::ui::ApplicationSandbox;
using platform::ui::ViewController;
using platform::vendors::max::MaxSandbox;
using platform::vendors::ump::UMPConsentStatus;
using platform::vendors::ump::UMPSandbox;
using Lines = std::vector<std::string>;

constexpr auto kTransition = ViewController::kTransitionDuration;

class OVComplianceManagerTest : public test::OrvaneTest {
 protected:
  struct Result {
    bool success = false;
    std::optional<Error> error;
    std::string queue;
    bool inline_ = false;
  };

  void SetUp() override {
    // The player has not answered the tracking prompt yet and allows it when asked.
    platform::Device::Sandbox::setTrackingStatus(
        platform::TrackingAuthorizationStatus::NotDetermined);
    startRun();
  }

  // A process run: the application launched (unless told otherwise) and the delegate set.
  void startRun(bool launch = true) {
    app = std::make_unique<test::ConsentApplication>();
    if (launch) {
      ASSERT_TRUE(app->launch());
    }
    delegate = std::make_shared<test::ConsentDelegate>();
    OVComplianceManager::sharedManager().setDelegate(delegate);
  }

  void restart(bool launch = true) {
    env.restart();
    startRun(launch);
  }

  static OVComplianceManager& manager() { return OVComplianceManager::sharedManager(); }

  // Starts the sequence from the main thread, recording the completion.
  void initialize() {
    // Shared: the completion may come long after this call returned.
    auto returned = std::make_shared<bool>(false);
    manager().initializeComplianceWithCompletion(
        [this, returned](bool success, const std::optional<Error>& error) {
          results.push_back({success, error, platform::dispatch::currentQueueLabel(), !*returned});
        });
    *returned = true;
  }

  // The same for one step or the sequence alone.
  OVComplianceManager::Completion recorder() {
    return [this](bool success, const std::optional<Error>& error) {
      results.push_back({success, error, platform::dispatch::currentQueueLabel(), false});
    };
  }

  // The consent keys of the defaults store (dates tagged).
  static Json storedKeys() {
    Json keys = Json::object();
    const Json all = UserDefaults::standardUserDefaults().dictionaryRepresentation();
    for (const auto& [key, value] : all.items()) {
      if (key.rfind("ov_", 0) == 0 || key == "OVComplianceInitialized") keys[key] = value;
    }
    return keys;
  }

  static Json date(int64_t millis) { return Json{{"$date", millis}}; }

  std::shared_ptr<ViewController> presented() const {
    return app->root() ? app->root()->presentedViewController() : nullptr;
  }

  std::shared_ptr<const OVComplianceResult> lastResult() const {
    for (const auto& call : delegate->calls()) {
      if (call.result) return call.result;
    }
    return nullptr;
  }

  std::unique_ptr<test::ConsentApplication> app;
  std::shared_ptr<test::ConsentDelegate> delegate;
  std::vector<Result> results;
};

TEST_F(OVComplianceManagerTest, AFirstStartWhoseFormThePlayerCompletes) {
  UMPSandbox::setStatusAfterUpdate(UMPConsentStatus::Required);
  UMPSandbox::setStatusAfterForm(UMPConsentStatus::Obtained);
  UMPSandbox::setFormCloseDelay(std::nullopt);
  initialize();
  env.runUntilIdle();

  // The form shows over the root controller; nothing is decided yet.
  ASSERT_TRUE(presented());
  EXPECT_EQ(presented()->className(), "UMPConsentFormViewController");
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(delegate->lines(), Lines{"start"});
  EXPECT_EQ(TrackingAuthorization::Sandbox::requestCount(), 0u);

  ASSERT_TRUE(UMPSandbox::closeForm());
  env.advance(kTransition);
  env.runUntilIdle();

  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);
  EXPECT_FALSE(results[0].error);
  EXPECT_EQ(results[0].queue, "com.apple.main-thread");
  EXPECT_EQ(delegate->lines(), (Lines{"start", "willRequestATT", "attStatus 3", "complete"}));
  EXPECT_TRUE(delegate->allOnMain());
  EXPECT_EQ(delegate->calls()[0].sender, &manager());
  EXPECT_EQ(delegate->calls()[1].sender, &OVATTManager::sharedManager());
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 1u);
  EXPECT_TRUE(manager().isInitialized());
  EXPECT_TRUE(sameJson(storedKeys(), Json{{"OVComplianceInitialized", true},
                                          {"ov_gdpr_applies", false},
                                          {"ov_ccpa_applies", false},
                                          {"ov_ccpa_status", 3},
                                          {"ov_ump_status", 1},
                                          {"ov_att_status", 2}}))
      << storedKeys().dump();

  // The snapshot was taken when the steps ended, before the flag was set.
  auto result = lastResult();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->isCompliant);
  ASSERT_TRUE(result->userConsent);
  EXPECT_EQ(result->userConsent->umpStatus, OVConsentStatusGranted);
  EXPECT_EQ(result->complianceStatus.toDictionary(), (Json{{"attStatus", 0},
                                                           {"gdprApplies", false},
                                                           {"gdprConsent", false},
                                                           {"ccpaApplies", false},
                                                           {"ccpaOptOut", false},
                                                           {"region", "US"}}));
  EXPECT_EQ(UMPSandbox::recorder().names(),
            (Lines{"requestConsentInfoUpdate", "loadForm", "presentForm"}));
  EXPECT_EQ(UMPSandbox::recorder().last("requestConsentInfoUpdate")->arguments,
            (Json{{"tagForUnderAgeOfConsent", false}}));
  EXPECT_TRUE(env.log().contains("=== Compliance initialization completed successfully ==="));
  EXPECT_TRUE(env.log().contains("📋 UMP consent completed: ✅ SUCCESS "));
  EXPECT_TRUE(env.log().contains(
      R"(Compliance Event: {"event_name":"ump_request_complete","success":true,"status":1})"));
}

TEST_F(OVComplianceManagerTest, ASecondStartAfterSuccessAsksNothing) {
  initialize();
  env.runUntilIdle();
  ASSERT_TRUE(manager().isInitialized());
  const size_t umpCalls = UMPSandbox::recorder().calls().size();
  const uint64_t prompts = TrackingAuthorization::Sandbox::promptCount();

  restart();
  results.clear();
  initialize();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].inline_);  // at once, on the caller's thread
  EXPECT_TRUE(results[0].success);
  EXPECT_FALSE(results[0].error);
  env.runUntilIdle();
  EXPECT_EQ(delegate->lines(), (Lines{"start", "complete"}));
  ASSERT_TRUE(lastResult());
  EXPECT_TRUE(lastResult()->isCompliant);
  EXPECT_EQ(UMPSandbox::recorder().calls().size(), umpCalls);
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), prompts);
  EXPECT_EQ(TrackingAuthorization::Sandbox::requestCount(), 1u);
  EXPECT_TRUE(env.log().contains("Compliance already initialized"));
}

TEST_F(OVComplianceManagerTest, AnOfflineFirstStartSucceedsWithoutTheFlagAndAsksAgainOnline) {
  UMPSandbox::setUpdateError(
      Error(platform::NSURLErrorDomain, -1009, "The Internet connection appears to be offline."));
  initialize();
  env.runUntilIdle();

  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);
  EXPECT_FALSE(results[0].error);
  EXPECT_EQ(delegate->lines(), (Lines{"start", "willRequestATT", "attStatus 3", "complete"}));
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 1u);  // the prompt still shows
  EXPECT_FALSE(manager().isInitialized());
  const Json stored = storedKeys();
  EXPECT_FALSE(stored.contains("OVComplianceInitialized"));
  EXPECT_EQ(stored["ov_ump_status"], 0);
  EXPECT_TRUE(env.log().contains(
      R"(Compliance Event: {"event_name":"ump_request_complete","success":true,"error":"The Internet connection appears to be offline.","tolerated":true})"));

  // Online at the next start the consent service is asked again; the prompt is not.
  UMPSandbox::setUpdateError(std::nullopt);
  restart();
  results.clear();
  initialize();
  env.runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);
  EXPECT_EQ(UMPSandbox::recorder().count("requestConsentInfoUpdate"), 2u);
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 1u);
  EXPECT_EQ(delegate->lines(), (Lines{"start", "attStatus 3", "complete"}));
  EXPECT_TRUE(manager().isInitialized());
  EXPECT_EQ(storedKeys()["OVComplianceInitialized"], true);
  EXPECT_EQ(storedKeys()["ov_ump_status"], 1);
}

TEST_F(OVComplianceManagerTest, OnlyFiveNetworkFailuresOfTheConsentServiceAreTolerated) {
  struct Case {
    Error error;
    bool tolerated;
  };
  const std::string url = platform::NSURLErrorDomain;
  const std::vector<Case> cases = {
      {Error(url, -1001, "timed out"), true},
      {Error(url, -1009, "offline"), true},
      {Error(url, -1003, "no host"), true},
      {Error(url, -1004, "cannot connect"), true},
      {Error(url, -1005, "connection lost"), true},
      {Error(url, -1011, "bad answer"), false},
      {Error(url, -1006, "dns"), false},
      {Error("UMPErrorDomain", -1009, "x"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.description());
    results.clear();
    UMPSandbox::setUpdateError(c.error);
    manager().updateCurrentConsent([](OVUserConsent& consent) { consent.umpStatus = 1; });
    manager().requestUMPConsentWithCompletion(recorder());
    env.runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].success, c.tolerated);
    EXPECT_EQ(results[0].error, c.tolerated ? std::nullopt : std::optional<Error>(c.error));
    EXPECT_EQ(manager().getCurrentUserConsent().umpStatus, OVConsentStatusUnknown);
    EXPECT_EQ(storedKeys()["ov_ump_status"], 0);
  }
}

TEST_F(OVComplianceManagerTest, TheConsentServicesStatusAfterTheUpdateAndAfterTheForm) {
  struct Case {
    UMPConsentStatus update;
    std::optional<UMPConsentStatus> form;
    OVConsentStatus recorded;
  };
  const std::vector<Case> cases = {
      {UMPConsentStatus::Obtained, std::nullopt, OVConsentStatusGranted},
      {UMPConsentStatus::NotRequired, std::nullopt, OVConsentStatusNotRequired},
      {UMPConsentStatus::Unknown, std::nullopt, OVConsentStatusUnknown},
      {UMPConsentStatus::Required, UMPConsentStatus::Required, OVConsentStatusDenied},
      {UMPConsentStatus::Required, UMPConsentStatus::NotRequired, OVConsentStatusNotRequired},
      {UMPConsentStatus::Required, UMPConsentStatus::Obtained, OVConsentStatusGranted},
      {UMPConsentStatus::Required, UMPConsentStatus::Unknown, OVConsentStatusUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << static_cast<int>(c.update) << "/" << (c.form ? static_cast<int>(*c.form) : -1));
    results.clear();
    UMPSandbox::recorder().clear();
    UMPSandbox::setStatusAfterUpdate(c.update);
    if (c.form) UMPSandbox::setStatusAfterForm(*c.form);
    manager().updateCurrentConsent([](OVUserConsent& consent) { consent.umpStatus = 9; });
    manager().requestUMPConsentWithCompletion(recorder());
    env.advance(2 * kTransition);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    EXPECT_FALSE(results[0].error);
    EXPECT_EQ(manager().getCurrentUserConsent().umpStatus, c.recorded);
    EXPECT_EQ(storedKeys()["ov_ump_status"], c.recorded);
    EXPECT_EQ(UMPSandbox::recorder().count("presentForm"), c.form ? 1u : 0u);
  }
}

TEST_F(OVComplianceManagerTest, AConsentServiceErrorOfAnotherDomainFailsTheRunAfterEveryStep) {
  const Error error("UMPErrorDomain", 2, "Invalid app ID.");
  UMPSandbox::setUpdateError(error);
  initialize();
  env.runUntilIdle();

  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].success);
  EXPECT_EQ(results[0].error, error);
  EXPECT_EQ(results[0].queue, "com.apple.main-thread");
  EXPECT_EQ(delegate->lines(), (Lines{"start", "willRequestATT", "attStatus 3", "fail"}));
  EXPECT_EQ(delegate->calls().back().error, error);
  EXPECT_TRUE(delegate->allOnMain());
  // The tracking and US-state steps ran and stored what they found.
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 1u);
  const Json stored = storedKeys();
  EXPECT_EQ(stored["ov_ccpa_status"], 3);
  EXPECT_EQ(stored["ov_att_status"], 2);
  EXPECT_FALSE(stored.contains("OVComplianceInitialized"));
  EXPECT_FALSE(manager().isInitialized());
  EXPECT_TRUE(env.log().contains("=== Compliance initialization failed: Invalid app ID. ==="));
  EXPECT_TRUE(env.log().contains(
      R"(Compliance Event: {"event_name":"compliance_flow_complete","success":false,"error":"Invalid app ID."})"));

  // The next start runs the whole sequence again.
  UMPSandbox::setUpdateError(std::nullopt);
  restart();
  initialize();
  env.runUntilIdle();
  EXPECT_EQ(UMPSandbox::recorder().count("requestConsentInfoUpdate"), 2u);
  EXPECT_TRUE(manager().isInitialized());
}

TEST_F(OVComplianceManagerTest, AFormWithoutAViewControllerSucceedsWithoutTheFlag) {
  UserDefaults::standardUserDefaults().setInteger(3, "ov_ump_status");
  restart(false);  // no scene, so no root view controller
  UMPSandbox::setStatusAfterUpdate(UMPConsentStatus::Required);
  initialize();
  env.runUntilIdle();

  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);
  EXPECT_FALSE(results[0].error);
  EXPECT_EQ(delegate->lines().back(), "complete");
  EXPECT_EQ(UMPSandbox::recorder().count("presentForm"), 0u);
  EXPECT_TRUE(env.log().contains("No root view controller to present UMP form"));
  EXPECT_EQ(manager().getCurrentUserConsent().umpStatus, OVConsentStatusNotRequired);  // as it was
  EXPECT_FALSE(manager().isInitialized());
  EXPECT_FALSE(storedKeys().contains("OVComplianceInitialized"));

  // With its window the next start shows the form.
  restart();
  results.clear();
  initialize();
  env.advance(2 * kTransition);
  EXPECT_EQ(UMPSandbox::recorder().count("presentForm"), 1u);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(manager().isInitialized());
}

TEST_F(OVComplianceManagerTest, FormsThatFailToLoadOrShowFollowTheUpdatesRule) {
  struct Case {
    const char* name;
    std::optional<Error> load;
    std::optional<Error> form;
    bool success;
    bool initialized;
  };
  const Error offline(platform::NSURLErrorDomain, -1001, "timed out");
  const Error broken("UMPErrorDomain", 5, "form failed");
  const std::vector<Case> cases = {
      {"load offline", offline, std::nullopt, true, false},
      {"load broken", broken, std::nullopt, false, false},
      {"form broken", std::nullopt, broken, false, false},
      {"form offline", std::nullopt, offline, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    results.clear();
    UMPSandbox::setStatusAfterUpdate(UMPConsentStatus::Required);
    UMPSandbox::setLoadError(c.load);
    UMPSandbox::setFormError(c.form);
    initialize();
    env.advance(2 * kTransition);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].success, c.success);
    EXPECT_EQ(manager().isInitialized(), c.initialized);
    EXPECT_EQ(storedKeys()["ov_ump_status"], 0);
    EXPECT_EQ(delegate->lines().back(), c.success ? "complete" : "fail");
  }
}

TEST_F(OVComplianceManagerTest, AnInactiveApplicationIsAskedOnceItBecomesActive) {
  ApplicationSandbox::resignActive();
  ASSERT_NE(platform::Application::sharedApplication().applicationState(),
            platform::ApplicationState::Active);
  UMPSandbox::setStatusAfterUpdate(UMPConsentStatus::NotRequired);
  initialize();
  env.advance(10s);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(TrackingAuthorization::Sandbox::requestCount(), 0u);
  EXPECT_EQ(delegate->lines(), Lines{"start"});

  ApplicationSandbox::becomeActive();
  env.runUntilIdle();
  EXPECT_EQ(TrackingAuthorization::Sandbox::requestCount(), 1u);
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 1u);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);

  // The observer is gone: coming back again asks nothing.
  ApplicationSandbox::resignActive();
  ApplicationSandbox::becomeActive();
  env.runUntilIdle();
  EXPECT_EQ(TrackingAuthorization::Sandbox::requestCount(), 1u);
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(OVComplianceManagerTest, TheSequenceGoesOnFromTheTrackingQueue) {
  manager().requestUserConsentsWithCompletion(recorder());
  env.runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);
  EXPECT_EQ(results[0].queue, "com.orvane.att.queue");
  EXPECT_FALSE(manager().isInitialized());  // only the entry sets the flag

  // With the permission decided, the tracking step answers on the main queue.
  results.clear();
  manager().requestUserConsentsWithCompletion(recorder());
  env.runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].queue, "com.apple.main-thread");
}

class OVComplianceDialogTest : public OVComplianceManagerTest {
 protected:
  void SetUp() override {
    OVComplianceManagerTest::SetUp();
    UMPSandbox::setStatusAfterUpdate(UMPConsentStatus::NotRequired);
    platform::Device::Sandbox::setTrackingStatus(platform::TrackingAuthorizationStatus::Denied);
  }

  void setState(std::optional<std::string> state) {
    manager().updateCurrentConsent(
        [&](OVUserConsent& consent) { consent.stateCode = std::move(state); });
  }
};

TEST_F(OVComplianceDialogTest, TheJurisdictionIsTheStatesListLongerInDebugBuilds) {
  struct Case {
    std::optional<std::string> state;
    bool debug;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"加利福尼亚州", false, true},
      {"弗吉尼亚州", false, true},
      {"得克萨斯州", false, true},
      {"德克萨斯州", false, true},
      {"Texas", false, false},
      {"Texas", true, true},
      {"纽约州", false, false},
      {"纽约州", true, true},
      {"Washington", true, true},
      {"California", false, false},
      {"california", true, false},
      {"Ohio", true, false},
      {"", true, false},
      {std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(description(c.state) + (c.debug ? " debug" : ""));
    OVAdConfig::sharedConfig().isDebugMode = c.debug;
    setState(c.state);
    EXPECT_EQ(manager().isInCCPAJurisdiction(), c.expected);
  }
}

TEST_F(OVComplianceDialogTest, TheDialogsTwoButtons) {
  struct Case {
    const char* button;
    const char* choice;
    OVConsentStatus status;
    bool optOut;
  };
  const std::vector<Case> cases = {
      {"Sell or share", "sell", OVConsentStatusGranted, false},
      {"Do not sell or share", "not_sell", OVConsentStatusDenied, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    env.reinstall();
    startRun();
    platform::Device::Sandbox::setTrackingStatus(platform::TrackingAuthorizationStatus::Denied);
    results.clear();
    OVAdConfig::sharedConfig().isDebugMode = true;
    setState("Texas");
    initialize();
    env.advance(kTransition);

    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(presented());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Privacy Preferences");
    EXPECT_EQ(alert->message(), OVComplianceManager::kDialogMessage);
    EXPECT_EQ(std::string(OVComplianceManager::kDialogMessage).substr(0, 11), "\n  We need ");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Sell or share");
    EXPECT_EQ(alert->actions()[0]->style(), platform::ui::AlertActionStyle::Default);
    EXPECT_EQ(alert->actions()[1]->title(), "Do not sell or share");
    EXPECT_EQ(alert->actions()[1]->style(), platform::ui::AlertActionStyle::Cancel);
    EXPECT_TRUE(results.empty());

    ASSERT_TRUE(platform::ui::TouchSandbox::tapText(c.button));
    env.advance(kTransition);  // the alert goes, then its button's handler runs
    const int64_t answered = platform::Clock::nowMillis();
    env.runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    EXPECT_FALSE(presented());
    const OVUserConsent consent = manager().getCurrentUserConsent();
    EXPECT_TRUE(consent.ccpaApplies);
    EXPECT_EQ(consent.ccpaStatus, c.status);
    Json expected = {{"OVComplianceInitialized", true},
                     {"ov_gdpr_applies", false},
                     {"ov_ccpa_applies", true},
                     {"ov_ccpa_status", c.status},
                     {"ov_ump_status", 3},
                     {"ov_ccpa_choice", c.choice},
                     {"ov_att_status", 3}};
    if (c.optOut) {
      EXPECT_EQ(consent.ccpaOptOutDate, answered);
      expected["ov_ccpa_optout_date"] = date(answered);
    } else {
      EXPECT_FALSE(consent.ccpaOptOutDate);
    }
    EXPECT_TRUE(sameJson(storedKeys(), expected)) << storedKeys().dump();
    ASSERT_TRUE(lastResult());
    EXPECT_TRUE(lastResult()->complianceStatus.ccpaApplies);
    EXPECT_EQ(lastResult()->complianceStatus.ccpaOptOut, c.optOut);
    EXPECT_TRUE(env.log().contains(
        std::string(R"(Compliance Event: {"event_name":"ccpa_dialog_action","choice":")") +
        c.choice + "\"}"));
  }
}

TEST_F(OVComplianceDialogTest, AStoredChoiceIsAppliedAgainWithoutTheDialog) {
  UserDefaults::standardUserDefaults().setString("not_sell", "ov_ccpa_choice");
  setState("加利福尼亚州");
  manager().requestCCPAConsentWithCompletion(recorder());
  ASSERT_EQ(results.size(), 1u);  // on the caller's thread
  EXPECT_TRUE(results[0].success);
  EXPECT_FALSE(presented());
  EXPECT_EQ(manager().getCurrentUserConsent().ccpaStatus, OVConsentStatusDenied);
  EXPECT_EQ(storedKeys()["ov_ccpa_optout_date"], date(test::TestEnvironment::kStartWallMillis));
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains(
      R"(Compliance Event: {"event_name":"ccpa_request_complete","success":true,"skipped":true,"reason":"choice_stored","choice":"not_sell"})"));

  // Any other stored answer consents.
  results.clear();
  UserDefaults::standardUserDefaults().setString("maybe", "ov_ccpa_choice");
  manager().requestCCPAConsentWithCompletion(recorder());
  EXPECT_EQ(manager().getCurrentUserConsent().ccpaStatus, OVConsentStatusGranted);
}

TEST_F(OVComplianceDialogTest, TheDialogWithoutARootViewControllerFailsTheRun) {
  restart(false);
  setState("加利福尼亚州");
  initialize();
  env.runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].success);
  const Error expected("OVComplianceManager", 1002, "No root view controller for CCPA dialog");
  EXPECT_EQ(results[0].error, expected);  // the US-state error, the consent service had none
  EXPECT_EQ(delegate->calls().back().error, expected);
  EXPECT_FALSE(manager().isInitialized());
}

TEST_F(OVComplianceDialogTest, OutsideTheJurisdictionTheStepIsSkipped) {
  manager().updateCurrentConsent([](OVUserConsent& consent) {
    consent.ccpaApplies = true;
    consent.ccpaStatus = OVConsentStatusDenied;
  });
  manager().requestCCPAConsentWithCompletion(recorder());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);
  EXPECT_FALSE(manager().getCurrentUserConsent().ccpaApplies);
  EXPECT_EQ(manager().getCurrentUserConsent().ccpaStatus, OVConsentStatusNotRequired);
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains(
      R"(Compliance Event: {"event_name":"ccpa_request_complete","reason":"not_in_jurisdiction","skipped":true,"success":true})"));
}

TEST_F(OVComplianceManagerTest, StoredConsentIsLoadedAndSavingNeverRemovesAKey) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setBool(true, "OVComplianceInitialized");
  defaults.setBool(true, "ov_gdpr_applies");
  defaults.setString("CP-tc", "ov_gdpr_consent");
  defaults.setDate(1000, "ov_gdpr_date");
  defaults.setBool(true, "ov_ccpa_applies");
  defaults.setInteger(2, "ov_ccpa_status");
  defaults.setDate(2000, "ov_ccpa_optout_date");
  defaults.setInteger(3, "ov_ump_status");
  restart();
  OVUserConsent consent = manager().getCurrentUserConsent();
  EXPECT_TRUE(manager().isInitialized());
  EXPECT_TRUE(consent.gdprApplies);
  EXPECT_EQ(consent.gdprConsentString, "CP-tc");
  EXPECT_EQ(consent.gdprConsentDate, 1000);
  EXPECT_TRUE(consent.ccpaApplies);
  EXPECT_EQ(consent.ccpaStatus, OVConsentStatusDenied);
  EXPECT_EQ(consent.ccpaOptOutDate, 2000);
  EXPECT_EQ(consent.umpStatus, OVConsentStatusNotRequired);

  // Values out of range read as unset; a record without a string or date leaves its key.
  // (A restart makes the store object anew.)
  UserDefaults::standardUserDefaults().setInteger(-1, "ov_ccpa_status");
  UserDefaults::standardUserDefaults().setInteger(9, "ov_ump_status");
  restart();
  consent = manager().getCurrentUserConsent();
  EXPECT_EQ(consent.ccpaStatus, OVConsentStatusUnknown);
  EXPECT_EQ(consent.umpStatus, OVConsentStatusUnknown);
  manager().updateCurrentConsent([](OVUserConsent& record) {
    record.gdprConsentString.reset();
    record.gdprConsentDate.reset();
    record.ccpaOptOutDate.reset();
    record.gdprApplies = false;
  });
  manager().saveConsent();
  const Json stored = storedKeys();
  EXPECT_EQ(stored["ov_gdpr_consent"], "CP-tc");
  EXPECT_EQ(stored["ov_gdpr_date"], date(1000));
  EXPECT_EQ(stored["ov_ccpa_optout_date"], date(2000));
  EXPECT_EQ(stored["ov_gdpr_applies"], false);
  EXPECT_EQ(stored["ov_ump_status"], 0);
}

TEST_F(OVComplianceManagerTest, DebugBuildsAskTheConsentServiceWithDebugSettings) {
  OVAdConfig::sharedConfig().isDebugMode = true;
  manager().requestUMPConsentWithCompletion(recorder());
  env.runUntilIdle();
  EXPECT_EQ(
      UMPSandbox::recorder().last("requestConsentInfoUpdate")->arguments,
      (Json{{"tagForUnderAgeOfConsent", false},
            {"debugSettings", {{"geography", 0}, {"testDeviceIdentifiers", Json::array()}}}}));
  // A new process starts with the flag off.
  restart();
  EXPECT_FALSE(OVAdConfig::sharedConfig().isDebugMode);
}

TEST_F(OVComplianceManagerTest, SnapshotsAndTheRootViewController) {
  manager().updateCurrentConsent([](OVUserConsent& consent) {
    consent.gdprApplies = true;
    consent.gdprStatus = OVConsentStatusGranted;
    consent.ccpaApplies = true;
    consent.ccpaStatus = OVConsentStatusDenied;
    consent.attStatus = OVConsentStatusGranted;
  });
  const OVComplianceStatus status = manager().getCurrentComplianceStatus();
  EXPECT_TRUE(status.gdprApplies && status.gdprConsent && status.ccpaApplies && status.ccpaOptOut);
  EXPECT_EQ(status.attStatus, 0);
  EXPECT_EQ(status.region, "US");
  auto result = manager().buildCurrentComplianceStatus();
  EXPECT_FALSE(result->isCompliant);
  EXPECT_FALSE(result->error);
  EXPECT_EQ(result->userConsent->attStatus, OVConsentStatusUnknown);  // a copy
  EXPECT_EQ(manager().getRootViewController(), app->root());

  restart(false);
  EXPECT_EQ(manager().getRootViewController(), nullptr);
}

TEST_F(OVComplianceManagerTest, TheMAXConsentFlowForExistingPlayers) {
  std::vector<std::pair<std::optional<Error>, bool>> heard;
  auto completion = [&](const std::optional<Error>& error) {
    heard.push_back({error, platform::dispatch::isMainThread()});
  };
  manager().showCMPForExistingUserWithCompletion(completion);
  env.runUntilIdle();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].first);
  EXPECT_TRUE(heard[0].second);
  EXPECT_TRUE(env.log().contains("📋 [CMP] 老用户 CMP 弹窗展示成功，许可信息已重置"));

  MaxSandbox::setCMPError(Error("ALCMPError", 4, ""));
  manager().showCMPForExistingUserWithCompletion(completion);
  manager().showCMPForExistingUserWithCompletion(nullptr);
  env.runUntilIdle();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].first->code, 4);
  EXPECT_TRUE(env.log().contains("📋 [CMP] 老用户 CMP 弹窗失败: code=4, message=unknown"));
  EXPECT_EQ(MaxSandbox::recorder().count("showCMPForExistingUser"), 3u);
}

TEST_F(OVComplianceManagerTest, ADelegateWithoutTheMethodsOrGoneHearsNothing) {
  auto silent = std::make_shared<test::ConsentDelegate>(false);
  manager().setDelegate(silent);
  initialize();
  env.runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);
  EXPECT_TRUE(silent->calls().empty());

  restart();
  manager().setDelegate(std::weak_ptr<OVAdDelegate>());
  initialize();
  manager().initializeComplianceWithCompletion(nullptr);
  env.runUntilIdle();
  EXPECT_TRUE(manager().isInitialized());
}

}  // namespace
}  // namespace orvane

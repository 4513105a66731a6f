#include "sdk/account/consent/OVComplianceManager.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Application.h"
#include "platform/system/URLSession.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "platform/vendors/max/ALSdk.h"
#include "platform/vendors/ump/UMPConsentForm.h"
#include "platform/vendors/ump/UMPConsentInformation.h"
#include "sdk/account/consent/OVATTManager.h"
#include "sdk/foundation/config/OVAdConfig.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

namespace ump = platform::vendors::ump;
using platform::UserDefaults;
using platform::ui::ViewController;

// The US states whose privacy laws ask for the choice; debug builds test with more.
constexpr std::array<std::string_view, 8> kCCPAStates = {"加利福尼亚州", "科罗拉多州", "康涅狄格州",
                                                         "蒙大拿州",     "得克萨斯州", "德克萨斯州",
                                                         "犹他州",       "弗吉尼亚州"};
constexpr std::array<std::string_view, 11> kDebugCCPAStates = {
    "纽约州", "华盛顿州", "California", "Colorado", "Connecticut", "Montana",
    "Texas",  "Utah",     "Virginia",   "New York", "Washington"};

// Network failures of the consent service that still let an offline start go on.
constexpr std::array<int64_t, 5> kToleratedNetworkCodes = {
    platform::NSURLErrorTimedOut, platform::NSURLErrorNotConnectedToInternet,
    platform::NSURLErrorCannotFindHost, platform::NSURLErrorCannotConnectToHost,
    platform::NSURLErrorNetworkConnectionLost};

bool isToleratedNetworkFailure(const Error& error) {
  return error.domain == platform::NSURLErrorDomain &&
         std::find(kToleratedNetworkCodes.begin(), kToleratedNetworkCodes.end(), error.code) !=
             kToleratedNetworkCodes.end();
}

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

const char* outcome(bool success) { return success ? "✅ SUCCESS" : "❌ FAILED"; }

std::string errorDetail(const std::optional<Error>& error) {
  return error ? "(" + error->localizedDescription() + ")" : std::string();
}

// Consent service statuses after an update and after the form, as the record keeps them.
OVConsentStatus statusAfterUpdate(ump::UMPConsentStatus status) {
  switch (status) {
    case ump::UMPConsentStatus::Obtained:
      return OVConsentStatusGranted;
    case ump::UMPConsentStatus::NotRequired:
      return OVConsentStatusNotRequired;
    default:
      return OVConsentStatusUnknown;
  }
}

OVConsentStatus statusAfterForm(ump::UMPConsentStatus status) {
  switch (status) {
    case ump::UMPConsentStatus::Required:
      return OVConsentStatusDenied;
    case ump::UMPConsentStatus::NotRequired:
      return OVConsentStatusNotRequired;
    case ump::UMPConsentStatus::Obtained:
      return OVConsentStatusGranted;
    default:
      return OVConsentStatusUnknown;
  }
}

// A stored status; anything outside the table reads as unset.
OVConsentStatus storedStatus(const UserDefaults& defaults, std::string_view key) {
  const int64_t value = defaults.integerForKey(key);
  return value >= 0 && value <= static_cast<int64_t>(OVConsentStatusNotRequired)
             ? static_cast<OVConsentStatus>(value)
             : OVConsentStatusUnknown;
}

// Where a controller is shown from: the root, or what it presents on top.
std::shared_ptr<ViewController> presenterFrom(std::shared_ptr<ViewController> root) {
  while (root && root->presentedViewController()) root = root->presentedViewController();
  return root;
}

}  // namespace

const char* const OVComplianceManager::kDialogMessage =
    "\n  We need your consent to process your personal information in order to comply with "
    "relevant U.S. state privacy laws, such as the California Privacy Rights Act (CPRA), Virginia "
    "Consumer Data Protection Act (VCDPA), Connecticut Personal Information Protection Act (CT "
    "DPA), Colorado Privacy Act (CPA), and Utah Consumer Privacy Act (UCPC). You have the right to "
    "choose whether to allow us to sell or share your personal information. We do not sell your "
    "personal information to show you ads. If your information is sold or has been sold by other "
    "companies, you may still see interest-based ads.";

OVComplianceManager::OVComplianceManager(Key)
    : complianceQueue_(platform::dispatch::Queue::serial(kQueueLabel)) {
  KVLogUtils::info(KVLogTagSDKInit, "OVComplianceManager initialized");
  loadStoredConsent();
}

std::weak_ptr<OVAdDelegate> OVComplianceManager::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void OVComplianceManager::setDelegate(std::weak_ptr<OVAdDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

// Entry and sequence.

void OVComplianceManager::initializeComplianceWithCompletion(Completion completion) {
  KVLogUtils::info(KVLogTagGeneral, "=== Starting compliance initialization ===");
  trackComplianceEvent("compliance_flow_start", std::nullopt);
  sendDidStart();

  if (isInitialized()) {
    KVLogUtils::info(KVLogTagGeneral, "Compliance already initialized");
    sendDidComplete(buildCurrentComplianceStatus());
    if (completion) completion(true, std::nullopt);
    return;
  }

  std::weak_ptr<OVComplianceManager> weak = weak_from_this();
  complianceQueue_.async([weak, completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->runSequence([weak, completion = std::move(completion)](
                          bool success, bool deferred, const std::optional<Error>& error) {
      if (auto self = weak.lock()) self->finishInitialization(success, deferred, error, completion);
    });
  });
}

void OVComplianceManager::finishInitialization(bool success, bool deferred,
                                               const std::optional<Error>& error,
                                               Completion completion) {
  if (success) {
    if (deferred) {
      // The player has not answered the consent service yet: the next start asks again.
      KVLogUtils::info(KVLogTagGeneral,
                       "UMP consent deferred; compliance will run again at the next start");
    } else {
      initialized_ = true;
      UserDefaults::standardUserDefaults().setBool(true, kInitializedKey);
    }
    KVLogUtils::info(KVLogTagGeneral, "=== Compliance initialization completed successfully ===");
    trackComplianceEvent("compliance_flow_complete", Json{{"success", true}});
    completeInitialization();
  } else {
    const std::optional<std::string> description =
        error ? std::optional<std::string>(error->localizedDescription()) : std::nullopt;
    KVLogUtils::error(KVLogTagGeneral, "=== Compliance initialization failed: %@ ===", description);
    trackComplianceEvent(
        "compliance_flow_complete",
        Json{{"success", false}, {"error", description.value_or("Unknown error")}});
  }
  if (completion) {
    platform::dispatch::mainQueue().async(
        [completion = std::move(completion), success, error] { completion(success, error); });
  }
}

void OVComplianceManager::requestUserConsentsWithCompletion(Completion completion) {
  runSequence([completion = std::move(completion)](bool success, bool /*deferred*/,
                                                   const std::optional<Error>& error) {
    if (completion) completion(success, error);
  });
}

void OVComplianceManager::runSequence(SequenceCompletion completion) {
  KVLogUtils::info(KVLogTagGeneral, "Starting comprehensive user consent requests");
  auto run = std::make_shared<SequenceRun>();
  run->completion = std::move(completion);
  std::weak_ptr<OVComplianceManager> weak = weak_from_this();
  requestUMPConsentWithCompletion([weak, run](bool success, const std::optional<Error>& error) {
    if (auto self = weak.lock()) self->afterUMPStep(run, success, error);
  });
}

void OVComplianceManager::afterUMPStep(const std::shared_ptr<SequenceRun>& run, bool success,
                                       const std::optional<Error>& error) {
  KVLogUtils::info(KVLogTagGeneral, "📋 UMP consent completed: %@ %@", outcome(success),
                   errorDetail(error));
  run->umpSuccess = success;
  run->umpError = error;
  run->umpDeferred = umpDeferred_.load();
  std::weak_ptr<OVComplianceManager> weak = weak_from_this();
  requestATTPermissionWithCompletion(
      [weak, run](bool attSuccess, const std::optional<Error>& attError) {
        auto self = weak.lock();
        if (!self) return;
        // The tracking answer counts for nothing but the log.
        KVLogUtils::info(KVLogTagGeneral, "🔒 ATT permission completed: %@ %@", outcome(attSuccess),
                         errorDetail(attError));
        self->requestCCPAConsentWithCompletion(
            [weak, run](bool ccpaSuccess, const std::optional<Error>& ccpaError) {
              if (auto self = weak.lock()) self->finishSequence(run, ccpaSuccess, ccpaError);
            });
      });
}

void OVComplianceManager::finishSequence(const std::shared_ptr<SequenceRun>& run, bool ccpaSuccess,
                                         const std::optional<Error>& ccpaError) {
  KVLogUtils::info(KVLogTagGeneral, "🏛️ CCPA consent completed: %@ %@", outcome(ccpaSuccess),
                   errorDetail(ccpaError));
  logComplianceResults();
  const bool overall = run->umpSuccess && ccpaSuccess;
  const std::optional<Error> error = run->umpError ? run->umpError : ccpaError;
  KVLogUtils::info(KVLogTagGeneral, "🎯 All consent requests completed - Overall: %@",
                   outcome(overall));
  if (overall) {
    sendDidComplete(buildCurrentComplianceStatus());
  } else {
    sendDidFail(error);
  }
  run->completion(overall, run->umpDeferred, error);
}

// The consent service's step.

void OVComplianceManager::requestUMPConsentWithCompletion(Completion completion) {
  KVLogUtils::info(KVLogTagGeneral, "--- Starting UMP Consent Request ---");
  trackComplianceEvent("ump_request_start", std::nullopt);
  umpDeferred_ = false;
  std::weak_ptr<OVComplianceManager> weak = weak_from_this();
  platform::dispatch::mainQueue().async([weak, completion = std::move(completion)]() mutable {
    if (auto self = weak.lock()) self->requestUMPUpdate(std::move(completion));
  });
}

void OVComplianceManager::requestUMPUpdate(Completion completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  ump::UMPRequestParameters parameters;
  if (OVAdConfig::sharedConfig().isDebugMode) {
    parameters.debugSettings = ump::UMPDebugSettings{};
  }
  std::weak_ptr<OVComplianceManager> weak = weak_from_this();
  ump::UMPConsentInformation::sharedInstance().requestConsentInfoUpdateWithParameters(
      parameters,
      [weak, completion = std::move(completion)](const std::optional<Error>& error) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
          KVLogUtils::warning(KVLogTagGeneral, "UMP requestConsentInfoUpdate error: %@", *error);
          self->failUMPStep(*error, true, completion);
          return;
        }
        const auto status = ump::UMPConsentInformation::sharedInstance().consentStatus();
        KVLogUtils::info(KVLogTagGeneral, "UMP consentStatus after update: %ld",
                         static_cast<int64_t>(status));
        if (status == ump::UMPConsentStatus::Required) {
          self->loadUMPForm(std::move(completion));
        } else {
          self->recordUMPStatus(statusAfterUpdate(status), completion);
        }
      });
}

void OVComplianceManager::loadUMPForm(Completion completion) {
  KVLogUtils::info(KVLogTagGeneral, "UMP status Required, loading consent form...");
  std::weak_ptr<OVComplianceManager> weak = weak_from_this();
  ump::UMPConsentForm::loadWithCompletionHandler(
      [weak, completion = std::move(completion)](const std::shared_ptr<ump::UMPConsentForm>& form,
                                                 const std::optional<Error>& error) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
          KVLogUtils::warning(KVLogTagGeneral, "UMP load form error: %@", *error);
          self->failUMPStep(*error, false, completion);
          return;
        }
        auto presenter = presenterFrom(form ? self->getRootViewController() : nullptr);
        if (!presenter) {
          KVLogUtils::warning(KVLogTagGeneral, "No root view controller to present UMP form");
          self->umpDeferred_ = true;
          completion(true, std::nullopt);
          return;
        }
        form->presentFromViewController(
            presenter, [weak, form, completion](const std::optional<Error>& error) {
              auto self = weak.lock();
              if (!self) return;
              if (error) {
                KVLogUtils::warning(KVLogTagGeneral, "UMP present form error: %@", *error);
                self->failUMPStep(*error, false, completion);
                return;
              }
              const auto status = ump::UMPConsentInformation::sharedInstance().consentStatus();
              KVLogUtils::info(KVLogTagGeneral, "UMP consentStatus after form: %ld",
                               static_cast<int64_t>(status));
              self->recordUMPStatus(statusAfterForm(status), completion);
            });
      });
}

void OVComplianceManager::recordUMPStatus(OVConsentStatus status, const Completion& completion) {
  updateCurrentConsent([status](OVUserConsent& consent) { consent.umpStatus = status; });
  saveConsent();
  trackComplianceEvent("ump_request_complete", Json{{"success", true}, {"status", status}});
  completion(true, std::nullopt);
}

void OVComplianceManager::failUMPStep(const Error& error, bool reportEvent,
                                      const Completion& completion) {
  updateCurrentConsent([](OVUserConsent& consent) { consent.umpStatus = OVConsentStatusUnknown; });
  saveConsent();
  const bool tolerated = isToleratedNetworkFailure(error);
  if (reportEvent) {
    const std::string description = error.localizedDescription();
    trackComplianceEvent("ump_request_complete",
                         Json{{"success", tolerated},
                              {"error", description.empty() ? "unknown" : description},
                              {"tolerated", tolerated}});
  }
  if (tolerated) {
    umpDeferred_ = true;
    completion(true, std::nullopt);
  } else {
    completion(false, error);
  }
}

// The tracking step.

void OVComplianceManager::requestATTPermissionWithCompletion(Completion completion) {
  std::weak_ptr<OVComplianceManager> weak = weak_from_this();
  platform::dispatch::mainQueue().async([weak, completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    if (platform::Application::sharedApplication().applicationState() ==
        platform::ApplicationState::Active) {
      self->requestATTNow(std::move(completion));
      return;
    }
    // The system shows no prompt to an application in the background: wait for the player.
    auto observer = std::make_shared<platform::NotificationCenter::Observer>();
    *observer = platform::NotificationCenter::defaultCenter().addObserver(
        self->weak_from_this(), platform::Application::kDidBecomeActiveNotification, nullptr,
        [weak, observer, completion = std::move(completion)](const platform::Notification&) {
          if (!observer->isRegistered()) return;
          platform::NotificationCenter::defaultCenter().removeObserver(*observer);
          if (auto self = weak.lock()) self->requestATTNow(completion);
        });
  });
}

void OVComplianceManager::requestATTNow(Completion completion) {
  auto& tracking = OVATTManager::sharedManager();
  tracking.setDelegate(delegate());
  tracking.requestATTPermissionWithCompletion(std::move(completion));
}

// The US-state step.

bool OVComplianceManager::isInCCPAJurisdiction() const {
  const std::optional<std::string> state = getCurrentUserConsent().stateCode;
  if (!state || state->empty()) {
    KVLogUtils::debug(KVLogTagGeneral,
                      "CCPA jurisdiction check - State: unknown, In jurisdiction: NO");
    return false;
  }
  bool found = std::find(kCCPAStates.begin(), kCCPAStates.end(), *state) != kCCPAStates.end();
  if (!found && OVAdConfig::sharedConfig().isDebugMode) {
    found = std::find(kDebugCCPAStates.begin(), kDebugCCPAStates.end(), *state) !=
            kDebugCCPAStates.end();
  }
  KVLogUtils::debug(KVLogTagGeneral, "CCPA jurisdiction check - State: %@, In jurisdiction: %@",
                    *state, yesNo(found));
  return found;
}

void OVComplianceManager::requestCCPAConsentWithCompletion(Completion completion) {
  KVLogUtils::info(KVLogTagGeneral, "--- Starting CCPA Consent Request ---");
  trackComplianceEvent("ccpa_request_start", std::nullopt);

  if (!isInCCPAJurisdiction()) {
    KVLogUtils::info(KVLogTagGeneral, "Not in CCPA jurisdiction, skipping CCPA consent");
    updateCurrentConsent([](OVUserConsent& consent) {
      consent.ccpaApplies = false;
      consent.ccpaStatus = OVConsentStatusNotRequired;
    });
    saveConsent();
    trackComplianceEvent(
        "ccpa_request_complete",
        Json{{"reason", "not_in_jurisdiction"}, {"skipped", true}, {"success", true}});
    if (completion) completion(true, std::nullopt);
    return;
  }

  KVLogUtils::info(KVLogTagGeneral, "In CCPA jurisdiction, checking stored consent");
  if (auto choice = UserDefaults::standardUserDefaults().stringForKey(kCCPAChoiceKey)) {
    KVLogUtils::info(KVLogTagGeneral, "Found stored CCPA choice: %@", *choice);
    applyCCPAChoice(*choice);
    trackComplianceEvent("ccpa_request_complete", Json{{"success", true},
                                                       {"skipped", true},
                                                       {"reason", "choice_stored"},
                                                       {"choice", *choice}});
    if (completion) completion(true, std::nullopt);
    return;
  }
  showCCPAPrivacyDialogWithCompletion(std::move(completion));
}

void OVComplianceManager::showCCPAPrivacyDialogWithCompletion(Completion completion) {
  std::weak_ptr<OVComplianceManager> weak = weak_from_this();
  platform::dispatch::mainQueue().async([weak, completion = std::move(completion)] {
    auto self = weak.lock();
    if (!self) return;
    auto presenter = presenterFrom(self->getRootViewController());
    if (!presenter) {
      if (completion) {
        completion(false, Error(kErrorDomain, kNoRootViewControllerError,
                                "No root view controller for CCPA dialog"));
      }
      return;
    }
    namespace ui = platform::ui;
    auto alert = ui::AlertController::alertControllerWithTitle(kDialogTitle, kDialogMessage,
                                                               ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::actionWithTitle(kSellButton, ui::AlertActionStyle::Default,
                                                      [weak, completion](ui::AlertAction&) {
                                                        if (auto self = weak.lock())
                                                          self->chooseCCPA("sell", completion);
                                                      }));
    alert->addAction(ui::AlertAction::actionWithTitle(
        kDoNotSellButton, ui::AlertActionStyle::Cancel, [weak, completion](ui::AlertAction&) {
          if (auto self = weak.lock()) self->chooseCCPA("not_sell", completion);
        }));
    presenter->presentViewController(alert, true);
  });
}

void OVComplianceManager::chooseCCPA(const std::string& choice, const Completion& completion) {
  const bool sell = choice == "sell";
  KVLogUtils::info(KVLogTagGeneral,
                   sell ? "User chose: Sell or share" : "User chose: Do not sell or share");
  trackComplianceEvent("ccpa_dialog_action", Json{{"choice", choice}});
  applyCCPAChoice(choice);
  UserDefaults::standardUserDefaults().setString(choice, kCCPAChoiceKey);
  trackComplianceEvent("ccpa_request_complete", Json{{"success", true}});
  if (completion) completion(true, std::nullopt);
}

void OVComplianceManager::applyCCPAChoice(const std::string& choice) {
  const bool optOut = choice == "not_sell";
  const int64_t now = platform::Clock::nowMillis();
  updateCurrentConsent([optOut, now](OVUserConsent& consent) {
    consent.ccpaApplies = true;
    consent.ccpaStatus = optOut ? OVConsentStatusDenied : OVConsentStatusGranted;
    if (optOut) consent.ccpaOptOutDate = now;
  });
  KVLogUtils::info(KVLogTagGeneral, optOut ? "CCPA: User opted out of data selling/sharing"
                                           : "CCPA: User consented to data selling/sharing");
  saveConsent();
}

// Stored state and snapshots.

void OVComplianceManager::loadStoredConsent() {
  const auto& defaults = UserDefaults::standardUserDefaults();
  initialized_ = defaults.boolForKey(kInitializedKey);
  OVUserConsent snapshot;
  updateCurrentConsent([&](OVUserConsent& consent) {
    consent.gdprApplies = defaults.boolForKey(kGDPRAppliesKey);
    if (auto text = defaults.stringForKey(kGDPRConsentKey)) consent.gdprConsentString = *text;
    if (auto date = defaults.dateForKey(kGDPRDateKey)) consent.gdprConsentDate = *date;
    consent.ccpaApplies = defaults.boolForKey(kCCPAAppliesKey);
    consent.ccpaStatus = storedStatus(defaults, kCCPAStatusKey);
    if (auto date = defaults.dateForKey(kCCPAOptOutDateKey)) consent.ccpaOptOutDate = *date;
    consent.umpStatus = storedStatus(defaults, kUMPStatusKey);
    snapshot = consent;
  });
  KVLogUtils::debug(KVLogTagGeneral,
                    "Loaded stored consent - Initialized: %@, GDPR: %@, CCPA: %@, UMP: %ld",
                    yesNo(isInitialized()), snapshot.gdprConsentString.value_or("none"),
                    yesNo(snapshot.ccpaApplies), snapshot.umpStatus);
}

void OVComplianceManager::saveConsent() {
  const OVUserConsent consent = getCurrentUserConsent();
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setBool(consent.gdprApplies, kGDPRAppliesKey);
  if (consent.gdprConsentString) defaults.setString(*consent.gdprConsentString, kGDPRConsentKey);
  if (consent.gdprConsentDate) defaults.setDate(*consent.gdprConsentDate, kGDPRDateKey);
  defaults.setBool(consent.ccpaApplies, kCCPAAppliesKey);
  defaults.setInteger(static_cast<int64_t>(consent.ccpaStatus), kCCPAStatusKey);
  if (consent.ccpaOptOutDate) defaults.setDate(*consent.ccpaOptOutDate, kCCPAOptOutDateKey);
  defaults.setInteger(static_cast<int64_t>(consent.umpStatus), kUMPStatusKey);
  KVLogUtils::debug(KVLogTagGeneral, "All consent data saved to persistent storage");
}

OVUserConsent OVComplianceManager::getCurrentUserConsent() const {
  std::lock_guard lock(mutex_);
  return currentConsent_;
}

void OVComplianceManager::updateCurrentConsent(const std::function<void(OVUserConsent&)>& change) {
  std::lock_guard lock(mutex_);
  change(currentConsent_);
}

std::shared_ptr<OVComplianceResult> OVComplianceManager::buildCurrentComplianceStatus() const {
  auto result = std::make_shared<OVComplianceResult>();
  result->isCompliant = isInitialized();
  result->userConsent = getCurrentUserConsent();
  const OVUserConsent& consent = *result->userConsent;
  result->complianceStatus.gdprApplies = consent.gdprApplies;
  result->complianceStatus.gdprConsent = consent.gdprStatus == OVConsentStatusGranted;
  result->complianceStatus.ccpaApplies = consent.ccpaApplies;
  result->complianceStatus.ccpaOptOut = consent.ccpaStatus == OVConsentStatusDenied;
  result->complianceStatus.region = "US";
  return result;
}

OVComplianceStatus OVComplianceManager::getCurrentComplianceStatus() const {
  return buildCurrentComplianceStatus()->complianceStatus;
}

std::shared_ptr<ViewController> OVComplianceManager::getRootViewController() const {
  ORVANE_ASSERT_MAIN_THREAD();
  for (const auto& scene : platform::ui::ApplicationWindows::connectedScenes()) {
    const auto windows = scene->windows();
    if (windows.empty()) continue;
    if (auto root = windows.front()->rootViewController()) return root;
  }
  return nullptr;
}

// Reports.

void OVComplianceManager::trackComplianceEvent(const std::string& name,
                                               const std::optional<Json>& parameters) {
  Json event = {{"event_name", name}};
  if (parameters && parameters->is_object()) {
    for (const auto& [key, value] : parameters->items()) event[key] = value;
  }
  KVLogUtils::info(KVLogTagGeneral, "Compliance Event: %@", event);
}

void OVComplianceManager::notifyDelegateOnMainQueue(std::function<void()> block) {
  if (block) platform::dispatch::mainQueue().async(std::move(block));
}

void OVComplianceManager::sendDidStart() {
  const void* sender = this;
  notifyDelegateOnMainQueue([delegate = delegate(), sender] {
    OVAdDelegate::send(delegate,
                       "ovComplianceManagerDidStartComplianceCheck:", [&](OVAdDelegate& d) {
                         d.ovComplianceManagerDidStartComplianceCheck(sender);
                       });
  });
}

void OVComplianceManager::sendDidComplete(std::shared_ptr<OVComplianceResult> result) {
  const void* sender = this;
  notifyDelegateOnMainQueue([delegate = delegate(), sender, result = std::move(result)] {
    OVAdDelegate::send(delegate, "ovComplianceManager:didCompleteComplianceCheck:",
                       [&](OVAdDelegate& d) { d.didCompleteComplianceCheck(sender, result); });
  });
}

void OVComplianceManager::sendDidFail(std::optional<Error> error) {
  const void* sender = this;
  notifyDelegateOnMainQueue([delegate = delegate(), sender, error = std::move(error)] {
    OVAdDelegate::send(delegate, "ovComplianceManager:didFailComplianceCheck:",
                       [&](OVAdDelegate& d) { d.didFailComplianceCheck(sender, error); });
  });
}

void OVComplianceManager::completeInitialization() {
  KVLogUtils::info(KVLogTagGeneral, "Completing compliance initialization");
  KVLogUtils::info(KVLogTagGeneral, "Compliance initialization finalized");
}

void OVComplianceManager::logComplianceResults() {
  const OVUserConsent consent = getCurrentUserConsent();
  KVLogUtils::info(KVLogTagGeneral, "=== Compliance Results Summary ===");
  KVLogUtils::info(KVLogTagGeneral, "UMP Status: %ld", consent.umpStatus);
  KVLogUtils::info(KVLogTagGeneral, "GDPR Applies: %@, Status: %ld", yesNo(consent.gdprApplies),
                   consent.gdprStatus);
  KVLogUtils::info(KVLogTagGeneral, "CCPA Applies: %@, Status: %ld", yesNo(consent.ccpaApplies),
                   consent.ccpaStatus);
  KVLogUtils::info(KVLogTagGeneral, "=================================");
}

// The MAX consent flow.

void OVComplianceManager::showCMPForExistingUserWithCompletion(ErrorCompletion completion) {
  KVLogUtils::info(KVLogTagGeneral, "📋 [CMP] 准备为老用户展示 CMP 补充弹窗");
  platform::vendors::max::ALSdk::shared().cmpService().showCMPForExistingUserWithCompletion(
      [completion = std::move(completion)](const std::optional<Error>& error) {
        if (error) {
          KVLogUtils::error(KVLogTagGeneral, "📋 [CMP] 老用户 CMP 弹窗失败: code=%@, message=%@",
                            error->code,
                            error->message.empty() ? std::string("unknown") : error->message);
        } else {
          KVLogUtils::info(KVLogTagGeneral, "📋 [CMP] 老用户 CMP 弹窗展示成功，许可信息已重置");
        }
        if (completion) {
          platform::dispatch::mainQueue().async([completion, error] { completion(error); });
        }
      });
}

}  // namespace orvane

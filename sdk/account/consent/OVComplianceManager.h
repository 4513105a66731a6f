#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/ViewController.h"
#include "sdk/account/consent/OVComplianceResult.h"
#include "sdk/account/consent/OVUserConsent.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// Runs the privacy consent sequence once per install: the consent service's (UMP) consent, then
// the tracking permission (OVATTManager), then the US-state privacy choice ("sell or share").
// It keeps the outcome in its consent record and in the defaults store, and tells the
// application's delegate (held weakly, always on the main queue) when the check starts, succeeds
// or fails.
//
// Each step starts from the previous step's completion, which may arrive on the tracking queue;
// the consent service's calls, the tracking request and the US-state dialog run on the main
// queue. The flag "OVComplianceInitialized" is set only by a run whose consent the player really
// gave: a run that succeeds while the consent service could not be reached, or whose form could
// not be shown, succeeds without it, so the next start asks again. Safe from any thread; the
// record is guarded by a lock of its own.
class OVComplianceManager : public std::enable_shared_from_this<OVComplianceManager>,
                            public platform::SharedInstance<OVComplianceManager>,
                            public OVAdDelegateReceiverByName {
 public:
  static constexpr const char* kErrorDomain = "OVComplianceManager";
  static constexpr int64_t kNoRootViewControllerError = 1002;
  static constexpr const char* kQueueLabel = "com.orvane.compliance.queue";

  // Stored keys.
  static constexpr const char* kInitializedKey = "OVComplianceInitialized";
  static constexpr const char* kGDPRAppliesKey = "ov_gdpr_applies";
  static constexpr const char* kGDPRConsentKey = "ov_gdpr_consent";
  static constexpr const char* kGDPRDateKey = "ov_gdpr_date";
  static constexpr const char* kCCPAAppliesKey = "ov_ccpa_applies";
  static constexpr const char* kCCPAStatusKey = "ov_ccpa_status";
  static constexpr const char* kCCPAOptOutDateKey = "ov_ccpa_optout_date";
  static constexpr const char* kUMPStatusKey = "ov_ump_status";
  static constexpr const char* kCCPAChoiceKey = "ov_ccpa_choice";

  // The US-state dialog.
  static constexpr const char* kDialogTitle = "Privacy Preferences";
  static constexpr const char* kSellButton = "Sell or share";
  static constexpr const char* kDoNotSellButton = "Do not sell or share";
  static const char* const kDialogMessage;

  using Completion = std::function<void(bool success, const std::optional<Error>& error)>;
  using ErrorCompletion = std::function<void(const std::optional<Error>& error)>;

  explicit OVComplianceManager(Key);
  static OVComplianceManager& sharedManager() { return ref(); }

  std::weak_ptr<OVAdDelegate> delegate() const;
  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override;  // setDelegate:

  // The sequence has completed on this install with the player's consent.
  bool isInitialized() const { return initialized_.load(); }

  // The entry point: answers at once (YES) once initialised; else runs the sequence on the
  // compliance queue and hands its result to `completion` on the main queue.
  void initializeComplianceWithCompletion(Completion completion);  // initializeComplianceWith...
  // The three steps in order; the completion, once, on the thread of the last step.
  void requestUserConsentsWithCompletion(Completion completion);   // requestUserConsentsWith...
  void requestUMPConsentWithCompletion(Completion completion);     // requestUMPConsentWith...
  void requestATTPermissionWithCompletion(Completion completion);  // requestATTPermissionWith...
  void requestCCPAConsentWithCompletion(Completion completion);    // requestCCPAConsentWith...
  // On the main queue; fails with 1002 without a root view controller.
  void showCCPAPrivacyDialogWithCompletion(Completion completion);  // showCCPAPrivacyDialog...
  // "not_sell" opts out (with the date); any other answer consents.
  void applyCCPAChoice(const std::string& choice);  // applyCCPAChoice:
  bool isInCCPAJurisdiction() const;

  void loadStoredConsent();
  // Writes the record's keys; an absent string or date leaves its key as it was. No synchronise.
  void saveConsent();

  // A copy of the working record.
  OVUserConsent getCurrentUserConsent() const;
  // Changes the working record in place, under its lock.
  void updateCurrentConsent(const std::function<void(OVUserConsent&)>& change);
  std::shared_ptr<OVComplianceResult> buildCurrentComplianceStatus() const;
  OVComplianceStatus getCurrentComplianceStatus() const;

  // The root view controller of the first window of a connected scene. Main thread only.
  std::shared_ptr<platform::ui::ViewController> getRootViewController() const;

  // A log line only; nothing reaches an analytics service.
  void trackComplianceEvent(
      const std::string& name,
      const std::optional<Json>& parameters);  // trackComplianceEvent:withParameters:
  // Always queued to the main queue.
  void notifyDelegateOnMainQueue(std::function<void()> block);
  void completeInitialization();
  void logComplianceResults();

  // The MAX consent flow for existing players; the completion on the main queue.
  void showCMPForExistingUserWithCompletion(
      ErrorCompletion completion);  // showCMPForExistingUserWithCompletion:

  const platform::dispatch::Queue& complianceQueue() const { return complianceQueue_; }

 private:
  // The result of a run: whether it succeeded, and whether the consent service's step was put
  // off (unreachable service, form not shown), which keeps the run from counting as done.
  using SequenceCompletion =
      std::function<void(bool success, bool deferred, const std::optional<Error>& error)>;

  // One run of the three steps, handed from each step's completion to the next.
  struct SequenceRun {
    bool umpSuccess = false;
    std::optional<Error> umpError;
    bool umpDeferred = false;
    SequenceCompletion completion;
  };

  void runSequence(SequenceCompletion completion);
  void afterUMPStep(const std::shared_ptr<SequenceRun>& run, bool success,
                    const std::optional<Error>& error);
  void finishSequence(const std::shared_ptr<SequenceRun>& run, bool ccpaSuccess,
                      const std::optional<Error>& ccpaError);
  void finishInitialization(bool success, bool deferred, const std::optional<Error>& error,
                            Completion completion);

  // Steps of the consent service's part, on the main queue.
  void requestUMPUpdate(Completion completion);
  void loadUMPForm(Completion completion);
  void presentUMPForm(Completion completion);
  // Records `status` as the consent service's answer and completes the step.
  void recordUMPStatus(OVConsentStatus status, const Completion& completion);
  // After a failed update, load or presentation: the answer unset, tolerated network failures
  // counted as success.
  void failUMPStep(const Error& error, bool reportEvent, const Completion& completion);
  void requestATTNow(Completion completion);
  void chooseCCPA(const std::string& choice, const Completion& completion);

  void sendDidStart();
  void sendDidComplete(std::shared_ptr<OVComplianceResult> result);
  void sendDidFail(std::optional<Error> error);

  platform::dispatch::Queue complianceQueue_;
  std::atomic<bool> initialized_{false};
  std::atomic<bool> umpDeferred_{false};
  mutable std::mutex mutex_;  // guards delegate_ and currentConsent_
  std::weak_ptr<OVAdDelegate> delegate_;
  OVUserConsent currentConsent_;
};

}  // namespace orvane

#include "sdk/account/consent/OVATTManager.h"

#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::TrackingAuthorizationStatus;

constexpr int64_t kSystemAuthorized = static_cast<int64_t>(TrackingAuthorizationStatus::Authorized);

}  // namespace

OVATTManager::OVATTManager(Key) : attQueue_(platform::dispatch::Queue::serial(kQueueLabel)) {
  KVLogUtils::info(KVLogTagSDKInit, "OVATTManager initialized");
  loadStoredATTStatus();
}

std::weak_ptr<OVAdDelegate> OVATTManager::delegate() const {
  std::lock_guard lock(delegateMutex_);
  return delegate_;
}

void OVATTManager::setDelegate(std::weak_ptr<OVAdDelegate> delegate) {
  std::lock_guard lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

int64_t OVATTManager::getCurrentATTStatus() const {
  return static_cast<int64_t>(platform::TrackingAuthorization::trackingAuthorizationStatus());
}

bool OVATTManager::isATTAuthorized() const { return getCurrentATTStatus() == kSystemAuthorized; }

bool OVATTManager::isATTDenied() const {
  const int64_t status = getCurrentATTStatus();
  return status == static_cast<int64_t>(TrackingAuthorizationStatus::Restricted) ||
         status == static_cast<int64_t>(TrackingAuthorizationStatus::Denied);
}

bool OVATTManager::isATTNotDetermined() const {
  return getCurrentATTStatus() == static_cast<int64_t>(TrackingAuthorizationStatus::NotDetermined);
}

void OVATTManager::requestATTPermissionWithCompletion(Completion completion) {
  KVLogUtils::info(KVLogTagGeneral, "--- Starting ATT Permission Request ---");
  trackATTEvent("att_request_start", std::nullopt);

  const int64_t status = getCurrentATTStatus();
  KVLogUtils::info(KVLogTagGeneral, "Current ATT status: %ld", status);

  if (status != static_cast<int64_t>(TrackingAuthorizationStatus::NotDetermined)) {
    // Decided before: the system shows no prompt, so the answer is known at once.
    const bool authorized = status == kSystemAuthorized;
    KVLogUtils::info(KVLogTagGeneral, authorized ? "ATT permission already authorized"
                                                 : "ATT permission denied or restricted");
    trackATTEvent("att_request_complete",
                  Json{{"success", true}, {"status", status}, {"skipped", true}});
    finishRequest(authorized ? OVATTStatusAuthorized : OVATTStatusDenied, status);
    if (completion) completion(true, std::nullopt);
    return;
  }

  KVLogUtils::info(KVLogTagGeneral, "ATT permission not determined, requesting user permission");
  const void* sender = this;
  auto delegate = this->delegate();
  notifyDelegateOnMainQueue([delegate, sender] {
    OVAdDelegate::send(delegate,
                       "ovComplianceManagerWillRequestATTPermission:", [sender](OVAdDelegate& d) {
                         d.ovComplianceManagerWillRequestATTPermission(sender);
                       });
  });

  std::weak_ptr<OVATTManager> weak = weak_from_this();
  platform::dispatch::mainQueue().async([weak, completion = std::move(completion)]() mutable {
    platform::TrackingAuthorization::requestTrackingAuthorization(
        [weak, completion = std::move(completion)](TrackingAuthorizationStatus answer) mutable {
          if (auto self = weak.lock()) {
            self->handleAnswer(static_cast<int64_t>(answer), std::move(completion));
          }
        });
  });
}

void OVATTManager::handleAnswer(int64_t answer, Completion completion) {
  std::weak_ptr<OVATTManager> weak = weak_from_this();
  attQueue_.async([weak, answer, completion = std::move(completion)] {
    auto self = weak.lock();
    if (!self) return;
    KVLogUtils::info(KVLogTagGeneral, "User ATT permission result: %ld", answer);
    self->trackATTEvent("att_request_complete", Json{{"success", true}, {"status", answer}});
    self->finishRequest(answer == kSystemAuthorized ? OVATTStatusAuthorized : OVATTStatusDenied,
                        answer);
    if (completion) completion(true, std::nullopt);
  });
}

void OVATTManager::finishRequest(OVATTStatus summary, int64_t systemStatus) {
  currentATTStatus_ = summary;
  saveATTStatus();
  sendDidUpdateStatus(systemStatus);
  notifyATTFlowCompleted();
}

void OVATTManager::sendDidUpdateStatus(int64_t systemStatus) {
  const void* sender = this;
  auto delegate = this->delegate();
  notifyDelegateOnMainQueue([delegate, sender, systemStatus] {
    OVAdDelegate::send(delegate, "ovComplianceManager:didUpdateATTStatus:", [&](OVAdDelegate& d) {
      d.didUpdateATTStatus(sender, systemStatus);
    });
  });
}

void OVATTManager::loadStoredATTStatus() {
  currentATTStatus_ = platform::UserDefaults::standardUserDefaults().integerForKey(kStatusKey);
  KVLogUtils::debug(KVLogTagGeneral, "Loaded stored ATT status: %ld", currentATTStatus_.load());
}

void OVATTManager::saveATTStatus() {
  const OVATTStatus status = currentATTStatus_.load();
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setInteger(status, kStatusKey);
  defaults.synchronize();
  KVLogUtils::debug(KVLogTagGeneral, "ATT status saved to persistent storage: %ld", status);
}

void OVATTManager::trackATTEvent(const std::string& name, const std::optional<Json>& parameters) {
  if (parameters) {
    KVLogUtils::info(KVLogTagGeneral, "ATT Event: %@ - %@", name, *parameters);
  } else {
    KVLogUtils::info(KVLogTagGeneral, "ATT Event: %@ - %@", name, "no params");
  }
}

void OVATTManager::notifyDelegateOnMainQueue(std::function<void()> block) {
  if (!block) return;
  if (platform::dispatch::isMainThread()) {
    block();
  } else {
    platform::dispatch::mainQueue().async(std::move(block));
  }
}

void OVATTManager::notifyATTFlowCompleted() {
  const void* sender = this;
  platform::dispatch::mainQueue().async([sender] {
    platform::NotificationCenter::defaultCenter().post(OVATTManagerDidCompleteNotification, sender);
  });
}

}  // namespace orvane

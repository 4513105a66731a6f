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
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/foundation/byname/OVATTManagerByName.h"

namespace orvane {

// The SDK's own summary of the tracking permission, kept under "ov_att_status".
using OVATTStatus = int64_t;
enum : int64_t {
  OVATTStatusNotDetermined = 0,  // no decision recorded
  OVATTStatusRestricted = 1,     // never stored: a restriction counts as denied
  OVATTStatusAuthorized = 2,
  OVATTStatusDenied = 3,  // any answer other than authorised
};

// The one place where the SDK asks the player for tracking permission. It keeps its summary of
// the answer in the defaults store, tells the application's delegate about the request and its
// outcome (with the system's own status, 0 not determined, 1 restricted, 2 denied, 3
// authorised), and announces the end of every request with OVATTManagerDidCompleteNotification,
// posted from the main queue.
//
// The request itself never waits for the application to become active: its callers do that
// first. A status already decided is answered on the caller's thread without a prompt; the
// player's answer to a prompt is handled on "com.orvane.att.queue", where the completion then
// runs. Safe from any thread.
class OVATTManager : public std::enable_shared_from_this<OVATTManager>,
                     public platform::SharedInstance<OVATTManager>,
                     public OVATTManagerByName {
 public:
  static constexpr const char* OVATTManagerDidCompleteNotification =
      "OVATTManagerDidCompleteNotification";
  static constexpr const char* kStatusKey = "ov_att_status";
  static constexpr const char* kQueueLabel = "com.orvane.att.queue";

  // Always success without an error: the outcome is read from the delegate call, the summary or
  // the system.
  using Completion = std::function<void(bool success, const std::optional<Error>& error)>;

  explicit OVATTManager(Key);
  static OVATTManager& sharedManager() { return ref(); }

  // Not owned. The consent sequence sets it before each request.
  std::weak_ptr<OVAdDelegate> delegate() const;
  void setDelegate(std::weak_ptr<OVAdDelegate> delegate);  // setDelegate:

  void requestATTPermissionWithCompletion(Completion completion);  // requestATTPermissionWith...

  bool isATTAvailable() const override { return true; }
  // The system's status, asked each time.
  int64_t getCurrentATTStatus() const;
  bool isATTAuthorized() const;
  bool isATTDenied() const;
  bool isATTNotDetermined() const override;

  OVATTStatus currentATTStatus() const { return currentATTStatus_.load(); }

  void loadStoredATTStatus();
  // Writes the summary and synchronises the store.
  void saveATTStatus();
  // A log line only; nothing reaches an analytics service.
  void trackATTEvent(const std::string& name,
                     const std::optional<Json>& parameters);  // trackATTEvent:withParameters:
  // At once on the main thread, else queued to the main queue.
  void notifyDelegateOnMainQueue(std::function<void()> block);
  void notifyATTFlowCompleted();

  const platform::dispatch::Queue& attQueue() const { return attQueue_; }

 private:
  // The system's answer to the prompt, handled on the tracking queue.
  void handleAnswer(int64_t answer, Completion completion);
  // Stores the summary, tells the delegate the system's status and announces the end.
  void finishRequest(OVATTStatus summary, int64_t systemStatus);
  void sendDidUpdateStatus(int64_t systemStatus);

  platform::dispatch::Queue attQueue_;
  std::atomic<OVATTStatus> currentATTStatus_{OVATTStatusNotDetermined};
  mutable std::mutex delegateMutex_;
  std::weak_ptr<OVAdDelegate> delegate_;
};

}  // namespace orvane

#pragma once

#include <memory>

#include "platform/base/NotificationCenter.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/DelayedTask.h"

namespace orvane {

class OVVersionTipAnnouncementView;

// Shows the version-update card at most once per launch, 60 seconds after the start-up switches
// ask for it (or after the tracking-permission prompt ends, when one is pending), with the
// server's message. Without a key window it tries again every 3 seconds. The facade calls
// beginLaunchCycle and notifyStartupConfigApplied by name ("OVVersionTipAnnouncementManager").
// Main thread only; the completion notification may come from any thread.
class OVVersionTipAnnouncementManager
    : public std::enable_shared_from_this<OVVersionTipAnnouncementManager>,
      public platform::SharedInstance<OVVersionTipAnnouncementManager> {
 public:
  static constexpr const char* kATTDidCompleteNotification = "OVATTManagerDidCompleteNotification";
  static constexpr double kDisplayDelaySeconds = 60;
  static constexpr double kRetryDelaySeconds = 3;

  explicit OVVersionTipAnnouncementManager(Key) {}
  ~OVVersionTipAnnouncementManager();
  static OVVersionTipAnnouncementManager& sharedManager() { return ref(); }
  // Observes the end of the tracking-permission prompt.
  void didCreate();

  // A new launch: not shown yet, nothing pending.
  void beginLaunchCycle();
  // Schedules the card when the notice is on and no tracking prompt is waiting.
  void notifyStartupConfigApplied();

  // (Re)starts the 60 seconds; nothing once shown.
  void scheduleVersionTipAnnouncementAfterATT();
  void tryPresentVersionTipAnnouncement();

  bool hasShownVersionTipAnnouncement() const { return hasShown_; }
  bool hasPendingDisplay() const { return pending_.isPending(); }
  // The card shown this launch, while it lives.
  std::shared_ptr<OVVersionTipAnnouncementView> shownView() const { return shownView_.lock(); }

 private:
  bool isTrackingPromptPending() const;

  bool hasShown_ = false;
  platform::dispatch::DelayedTask pending_;
  platform::NotificationCenter::Observer observer_;
  std::weak_ptr<OVVersionTipAnnouncementView> shownView_;
};

}  // namespace orvane

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/adjust/AdjustDelegate.h"

namespace orvane {

// The one object the Adjust SDK knows as its delegate. It fans every callback out to observers
// it holds weakly (an observer that goes away drops out by itself), so that several services can
// listen without the SDK knowing them.
//
// The SDK calls in on a thread of its own; each callback hops to the serial queue
// "com.orvane.adjust.delegate", which guards the observer table, and the observers are called
// there, in the order the callbacks came. An attribution also reaches the player profile before
// the observers hear of it.
class OVAppAdjustDelegate : public platform::vendors::adjust::AdjustDelegate,
                            public std::enable_shared_from_this<OVAppAdjustDelegate>,
                            public platform::SharedInstance<OVAppAdjustDelegate> {
 public:
  using Observer = platform::vendors::adjust::AdjustDelegate;
  static constexpr const char* kQueueLabel = "com.orvane.adjust.delegate";

  explicit OVAppAdjustDelegate(Key);
  static OVAppAdjustDelegate& sharedInstance();

  // Both return at once; the table changes on the queue. A missing observer is ignored, and an
  // observer already present is not added twice.
  void addObserver(const std::weak_ptr<Observer>& observer);     // addObserver:
  void removeObserver(const std::weak_ptr<Observer>& observer);  // removeObserver:

  // A snapshot of the live observers, taken on the queue, then `block` once per observer on the
  // calling thread. Must not be called from the queue itself.
  void enumerateObserversWithBlock(
      const std::function<void(Observer&)>& block);  // enumerateObserversWithBlock:

  // The Adjust SDK's delegate operations.
  void attributionChanged(
      const std::optional<platform::vendors::adjust::AdjustAttribution>& attribution) override;
  void eventTrackingSucceeded(
      const platform::vendors::adjust::AdjustEventSuccess& success) override;
  void eventTrackingFailed(const platform::vendors::adjust::AdjustEventFailure& failure) override;
  void sessionTrackingSucceeded(
      const platform::vendors::adjust::AdjustSessionSuccess& success) override;
  void sessionTrackingFailed(
      const platform::vendors::adjust::AdjustSessionFailure& failure) override;

  const platform::dispatch::Queue& syncQueue() const { return syncQueue_; }

 private:
  // Runs `call` for each live observer on the queue, after `before` (when given).
  void fanOut(std::function<void(Observer&)> call, std::function<void()> before = nullptr);
  // The live observers; on the queue only. Drops the ones that went away.
  std::vector<std::shared_ptr<Observer>> liveObservers();

  const platform::dispatch::Queue syncQueue_;
  std::vector<std::weak_ptr<Observer>> observers_;  // on syncQueue_ only
};

}  // namespace orvane

#include "sdk/analytics/services/OVAppAdjustDelegate.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/QueueAssert.h"
#include "sdk/analytics/services/OVUserProfileManager.h"

namespace orvane {

using platform::vendors::adjust::AdjustAttribution;
using platform::vendors::adjust::AdjustEventFailure;
using platform::vendors::adjust::AdjustEventSuccess;
using platform::vendors::adjust::AdjustSessionFailure;
using platform::vendors::adjust::AdjustSessionSuccess;

namespace {

// Two weak references name one observer when they share its control block.
bool sameObserver(const std::weak_ptr<OVAppAdjustDelegate::Observer>& a,
                  const std::weak_ptr<OVAppAdjustDelegate::Observer>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

OVAppAdjustDelegate::OVAppAdjustDelegate(Key)
    : syncQueue_(platform::dispatch::Queue::serial(kQueueLabel)) {}

OVAppAdjustDelegate& OVAppAdjustDelegate::sharedInstance() { return ref(); }

void OVAppAdjustDelegate::addObserver(const std::weak_ptr<Observer>& observer) {
  if (observer.expired()) return;
  syncQueue_.async([weak = weak_from_this(), observer] {
    auto self = weak.lock();
    if (!self) return;
    auto& table = self->observers_;
    const bool present = std::any_of(table.begin(), table.end(), [&](const auto& member) {
      return sameObserver(member, observer);
    });
    if (!present) table.push_back(observer);
  });
}

void OVAppAdjustDelegate::removeObserver(const std::weak_ptr<Observer>& observer) {
  if (observer.expired()) return;
  syncQueue_.async([weak = weak_from_this(), observer] {
    auto self = weak.lock();
    if (!self) return;
    std::erase_if(self->observers_,
                  [&](const auto& member) { return sameObserver(member, observer); });
  });
}

std::vector<std::shared_ptr<OVAppAdjustDelegate::Observer>> OVAppAdjustDelegate::liveObservers() {
  ORVANE_ASSERT_ON_QUEUE(syncQueue_);
  std::erase_if(observers_, [](const auto& member) { return member.expired(); });
  std::vector<std::shared_ptr<Observer>> live;
  live.reserve(observers_.size());
  for (const auto& member : observers_) {
    if (auto observer = member.lock()) live.push_back(std::move(observer));
  }
  return live;
}

void OVAppAdjustDelegate::enumerateObserversWithBlock(const std::function<void(Observer&)>& block) {
  if (!block) return;
  std::vector<std::shared_ptr<Observer>> snapshot;
  syncQueue_.sync([&] { snapshot = liveObservers(); });
  for (const auto& observer : snapshot) block(*observer);
}

void OVAppAdjustDelegate::fanOut(std::function<void(Observer&)> call,
                                 std::function<void()> before) {
  syncQueue_.async([weak = weak_from_this(), call = std::move(call), before = std::move(before)] {
    auto self = weak.lock();
    if (!self) return;
    if (before) before();
    for (const auto& observer : self->liveObservers()) call(*observer);
  });
}

void OVAppAdjustDelegate::attributionChanged(const std::optional<AdjustAttribution>& attribution) {
  fanOut([attribution](Observer& observer) { observer.attributionChanged(attribution); },
         [attribution] {
           if (auto profiles = OVUserProfileManager::sharedUnlessTearingDown()) {
             profiles->updateUserFromAttribution(attribution);
           }
         });
}

void OVAppAdjustDelegate::eventTrackingSucceeded(const AdjustEventSuccess& success) {
  fanOut([success](Observer& observer) { observer.eventTrackingSucceeded(success); });
}

void OVAppAdjustDelegate::eventTrackingFailed(const AdjustEventFailure& failure) {
  fanOut([failure](Observer& observer) { observer.eventTrackingFailed(failure); });
}

void OVAppAdjustDelegate::sessionTrackingSucceeded(const AdjustSessionSuccess& success) {
  fanOut([success](Observer& observer) { observer.sessionTrackingSucceeded(success); });
}

void OVAppAdjustDelegate::sessionTrackingFailed(const AdjustSessionFailure& failure) {
  fanOut([failure](Observer& observer) { observer.sessionTrackingFailed(failure); });
}

}  // namespace orvane

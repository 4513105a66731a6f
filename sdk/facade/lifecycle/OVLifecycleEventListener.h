#pragma once

#include <string_view>

#include "platform/base/Json.h"
#include "sdk/facade/lifecycle/OVLifecycleState.h"

namespace orvane {

// A listener of the lifecycle event dispatcher (a lifecycle delegate of the registry). Every
// method is optional: the dispatcher calls one only when respondsToSelector() answers yes for its
// exact selector, and counts a listener without the event's method as failing it. Implementers
// answer through platform::RespondsTo.
class OVLifecycleEventListener {
 public:
  virtual ~OVLifecycleEventListener() = default;

  virtual bool respondsToSelector(std::string_view /*selector*/) const { return false; }

  virtual void onApplicationDidFinishLaunching(const Json& /*userInfo*/) {
  }  // onApplicationDidFinishLaunching:
  virtual void onApplicationDidBecomeActive() {}
  virtual void onApplicationWillResignActive() {}
  virtual void onApplicationDidEnterBackground() {}
  virtual void onApplicationWillEnterForeground() {}
  virtual void onApplicationWillTerminate() {}
  virtual void onApplicationDidReceiveMemoryWarning() {}
  // Every other event: 0, 8–11 and values outside the table.
  virtual void onLifecycleEvent(OVLifecycleEvent /*event*/, OVLifecycleState /*state*/,
                                const Json& /*userInfo*/) {
  }  // onLifecycleEvent:withState:userInfo:
  virtual void onLifecycleStateChanged(OVLifecycleState /*previousState*/,
                                       OVLifecycleState /*currentState*/,
                                       OVLifecycleEvent /*triggerEvent*/) {
  }  // onLifecycleStateChanged:currentState:triggerEvent:
};

}  // namespace orvane

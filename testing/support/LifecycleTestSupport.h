/*
 * Each overridden callback turns its arguments into one line of text and passes it, with its
 * selector, to ReceiverScript::record, which stores the line, then runs the test's action, then
 * throws if told to. The selector set given at construction only feeds respondsToSelector: the
 * callbacks never consult it, so a call made without asking first is recorded too. Tests set up
 * the script before or between calls and read it back through the getters, all under one mutex.
 */
#pragma once

// Receivers for the lifecycle machinery's tests: a lifecycle listener, an SDK callback delegate
// and a Facebook delegate that implement the selectors a test names, record every call (with the
// arguments as text), may throw from one selector, and may run a test's action inside a call.

#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/facade/lifecycle/OVFacebookCallbackDelegate.h"
#include "sdk/facade/lifecycle/OVLifecycleEventListener.h"
#include "sdk/facade/lifecycle/OVSDKCallbackDelegate.h"

namespace orvane::test {

// What a recording receiver implements, heard and does. Safe to use from several threads.
class ReceiverScript {
 public:
  ReceiverScript() = default;  // implements nothing
  explicit ReceiverScript(std::initializer_list<std::string> implemented)
      : implemented_(implemented.begin(), implemented.end()) {}

  // Matches the whole selector, colons included: "onLifecycleEvent" does not match
  // "onLifecycleEvent:withState:userInfo:". No lock is taken because the set does not change after
  // construction.
  bool implements(std::string_view selector) const {
    return implemented_.count(std::string(selector)) > 0;
  }

  // The call of `selector` throws a std::runtime_error with `reason`; none throws something that
  // is not a std::exception.
  void throwFrom(std::string selector, std::optional<std::string> reason) {
    // A second call replaces the first, so one selector throws at a time, and it goes on throwing
    // at each call. The spelling has to equal the one the callback passes to record, or nothing is
    // thrown.
    std::lock_guard lock(mutex_);
    throwingSelector_ = std::move(selector);
    throwReason_ = std::move(reason);
  }

  // Runs inside every call, after it is recorded.
  void setDuringCall(std::function<void(const std::string& selector)> action) {
    // An empty function takes the action away again.
    std::lock_guard lock(mutex_);
    duringCall_ = std::move(action);
  }

  // Returns a copy, so a test can walk it while other threads go on recording.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  size_t callCount() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  // Also true when nothing was recorded, so check callCount() as well; after one call off the main
  // thread it stays false.
  bool allOnMainThread() const {
    std::lock_guard lock(mutex_);
    return allOnMain_;
  }

 protected:
  void record(const std::string& selector, std::string call) {
    std::function<void(const std::string&)> during;
    // Two levels: outer empty means no throw, outer set with an empty inner means throw a
    // non-exception, and both set means throw a runtime_error with that text.
    std::optional<std::optional<std::string>> toThrow;
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
      allOnMain_ = allOnMain_ && platform::dispatch::isMainThread();
      during = duringCall_;
      // Assigning throwReason_ fills the outer optional even when the reason itself is none. The
      // choice is made here, before the action runs, so a throwFrom made inside the action first
      // counts for the next call.
      if (selector == throwingSelector_) toThrow = throwReason_;
    }
    // Runs on a copy with the mutex released, since std::mutex is not recursive: the action may
    // read calls(), change the script or trigger another callback on this receiver without
    // deadlock. If the action throws, the scripted throw below is not reached.
    if (during) during(selector);
    if (toThrow) {
      if (*toThrow) throw std::runtime_error(**toThrow);
      // An int passes by catch (const std::exception&), so only a catch (...) or a catch of int
      // stops it.
      throw 42;
    }
  }

 private:
  std::set<std::string> implemented_;
  // Guards the fields below it; mutable so that the const getters can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  bool allOnMain_ = true;
  // Empty until throwFrom is called, which matches no callback here, as each one passes a
  // non-empty selector.
  std::string throwingSelector_;
  std::optional<std::string> throwReason_;
  std::function<void(const std::string&)> duringCall_;
};

inline std::string text(const Json& value) { return description(value); }

class RecordingListener : public OVLifecycleEventListener, public ReceiverScript {
 public:
  using ReceiverScript::ReceiverScript;
  // The interface's question is answered from the script's set, so what a test names at
  // construction is what the sender sees as implemented.
  bool respondsToSelector(std::string_view selector) const override { return implements(selector); }

  void onApplicationDidFinishLaunching(const Json& userInfo) override {
    record("onApplicationDidFinishLaunching:", "launched " + text(userInfo));
  }
  void onApplicationDidBecomeActive() override { record("onApplicationDidBecomeActive", "active"); }
  void onApplicationWillResignActive() override {
    record("onApplicationWillResignActive", "resign");
  }
  void onApplicationDidEnterBackground() override {
    record("onApplicationDidEnterBackground", "background");
  }
  void onApplicationWillEnterForeground() override {
    record("onApplicationWillEnterForeground", "foreground");
  }
  void onApplicationWillTerminate() override { record("onApplicationWillTerminate", "terminate"); }
  void onApplicationDidReceiveMemoryWarning() override {
    record("onApplicationDidReceiveMemoryWarning", "memory");
  }
  void onLifecycleEvent(OVLifecycleEvent event, OVLifecycleState state,
                        const Json& userInfo) override {
    // std::to_string needs the event and state types to convert to numbers implicitly. Event 2 in
    // state 1 gives "event 2 state 1 " followed by the user info's description.
    record("onLifecycleEvent:withState:userInfo:", "event " + std::to_string(event) + " state " +
                                                       std::to_string(state) + " " +
                                                       text(userInfo));
  }
  void onLifecycleStateChanged(OVLifecycleState previousState, OVLifecycleState currentState,
                               OVLifecycleEvent triggerEvent) override {
    // Going from state 1 to state 2 on event 3 gives "changed 1->2 by 3".
    record("onLifecycleStateChanged:currentState:triggerEvent:",
           "changed " + std::to_string(previousState) + "->" + std::to_string(currentState) +
               " by " + std::to_string(triggerEvent));
  }
};

class RecordingSDKDelegate : public OVSDKCallbackDelegate, public ReceiverScript {
 public:
  using ReceiverScript::ReceiverScript;
  bool respondsToSelector(std::string_view selector) const override { return implements(selector); }

  void ovSDKOnFbSuccess(const Json& data) override {
    record("ovSDKOnFbSuccess:", "fb " + text(data));
  }
  void ovSDKOnProductsFetched(const Json& data) override {
    record("ovSDKOnProductsFetched:", "products " + text(data));
  }
  void ovSDKOnPurchasedProductsFetched(int64_t code, const Json& purchaseList) override {
    record("ovSDKOnPurchasedProductsFetched:purchaseList:",
           "purchased " + std::to_string(code) + " " + text(purchaseList));
  }
  void ovSDKOnPurchaseFail(const std::string& productId, int64_t code, const std::string& type,
                           const std::string& message) override {
    // The parts are joined by single spaces without quotes, so an empty type leaves two spaces in
    // a row: "p1", 7, "" and "no" give "fail p1 7  no".
    record("ovSDKOnPurchaseFail:code:type:message:",
           "fail " + productId + " " + std::to_string(code) + " " + type + " " + message);
  }
  void ovSDKOnPurchaseSuccess(const Json& data) override {
    record("ovSDKOnPurchaseSuccess:", "success " + text(data));
  }
  void ovSDKOnReviewTriggerFail(const std::string& message) override {
    record("ovSDKOnReviewTriggerFail:", "review " + message);
  }
  void ovSDKOnShareCallBack(bool success, const std::optional<std::string>& message) override {
    // A missing message and an empty one stay distinct: failure with none gives "share 0 (nil)",
    // while success with an empty string gives "share 1 " with a trailing space.
    record("ovSDKOnShareCallBack:message:",
           std::string("share ") + (success ? "1" : "0") + " " + message.value_or("(nil)"));
  }
  void ovSDKOnKRTConfigCallBack(bool success,
                                const std::optional<std::string>& jsonString) override {
    record("ovSDKOnKRTConfigCallBack:jsonString:",
           std::string("krt ") + (success ? "1" : "0") + " " + jsonString.value_or("(nil)"));
  }
  void ovSDKOnPushMessageClick(const Json& data) override {
    record("ovSDKOnPushMessageClick:", "push " + text(data));
  }
};

class RecordingFacebookDelegate : public OVFacebookCallbackDelegate, public ReceiverScript {
 public:
  using ReceiverScript::ReceiverScript;
  bool respondsToSelector(std::string_view selector) const override { return implements(selector); }

  void onFacebookLoginSuccess(const Json& result) override {
    record("onFacebookLoginSuccess:", "login " + text(result));
  }
  void onFacebookLoginError(const Error& error) override {
    // Unlike the share and graph failures below, this line holds the domain and code too, so a
    // test can tell apart errors that share a description.
    record("onFacebookLoginError:", "login error " + error.domain + " " +
                                        std::to_string(error.code) + " " +
                                        error.localizedDescription());
  }
  void onFacebookLoginCancel() override { record("onFacebookLoginCancel", "login cancel"); }
  void onFacebookShareSuccess(const Json& result) override {
    record("onFacebookShareSuccess:", "share " + text(result));
  }
  void onFacebookShareFailure(const Error& error) override {
    record("onFacebookShareFailure:", "share error " + error.localizedDescription());
  }
  void onFacebookShareCancel() override { record("onFacebookShareCancel", "share cancel"); }
  void onFacebookGraphAPISuccess(const Json& result, const Json& request) override {
    // The result comes first and the request second, as in the parameter list.
    record("onFacebookGraphAPISuccess:request:", "graph " + text(result) + " " + text(request));
  }
  void onFacebookGraphAPIFailure(const Error& error, const Json& request) override {
    record("onFacebookGraphAPIFailure:request:",
           "graph error " + error.localizedDescription() + " " + text(request));
  }
  void onFacebookAppEventLogged(const std::string& eventName, const Json& parameters,
                                bool success) override {
    record("onFacebookAppEventLogged:parameters:success:",
           "event " + eventName + " " + text(parameters) + " " + (success ? "1" : "0"));
  }
};

}  // namespace orvane::test

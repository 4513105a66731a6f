#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/base/SharedInstance.h"
#include "platform/vendors/sandbox/CallRecorder.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"

namespace orvane::platform::vendors {

// Exclusive access to a sandbox's state: the state's lock is held while the handle lives. Keep it
// to a statement or a short block, and never call out (a delegate, a completion) through it.
template <class T>
class Locked {
 public:
  Locked() = default;  // no state: the process is going down
  Locked(std::unique_lock<std::mutex> lock, T* state, std::shared_ptr<void> owner = nullptr)
      : owner_(std::move(owner)), lock_(std::move(lock)), state_(state) {}

  explicit operator bool() const { return state_ != nullptr; }
  T* operator->() const { return state_; }
  T& operator*() const { return *state_; }

 private:
  std::shared_ptr<void> owner_;  // released after the lock
  std::unique_lock<std::mutex> lock_;
  T* state_ = nullptr;
};

// For a vendor that keeps nothing per process run.
struct NoRunState {};

// The scaffolding every outside service's stand-in shares, so that a vendor's sandbox holds its
// own controls and nothing else.
//
// - `Service` is the outside world's side: what the service answers and what reached it. It lives
//   as long as the process (a simulated restart keeps it) and goes back to a fresh `Service{}`,
//   whose member defaults are the sandbox's defaults, at ProcessState::resetAll() between tests.
// - `Run` is this process run's side: the instance started, its delegate, its parameters. It is a
//   shared instance, so a restart forgets it; during teardown run() is empty, so a late call
//   neither fails nor makes it anew.
// - recorder() keeps every call on the stand-in, from any thread.
// - deliver() hands over an answer or a callback as a SandboxDelivery says: inline, on the
//   global queue at once or late in virtual time, from a real thread, or never. Real threads are
//   joined by joinThreads(), by ProcessState::joinAll() before a restart, and before a reset.
//
// A vendor declares its two states and one alias in its state header, and its sandbox's controls
// use them:
//
//   struct MaxService { std::optional<Error> loadError; SandboxDelivery loadDelivery; };
//   struct MaxRun { std::weak_ptr<MaxAdDelegate> delegate; };
//   using MaxVendor = VendorSandbox<MaxService, MaxRun>;
//
//   void MaxSandbox::failLoads(Error error) { MaxVendor::instance().service()->loadError = error; }
//   CallRecorder& MaxSandbox::recorder() { return MaxVendor::instance().recorder(); }
//   void MaxSandbox::reset() { MaxVendor::instance().reset(); }
template <class Service, class Run = NoRunState>
class VendorSandbox {
 public:
  // The vendor's one sandbox, made on first use; from then on ProcessState resets and joins it.
  static VendorSandbox& instance() {
    static auto* sandbox = [] {
      auto* created = new VendorSandbox();  // never destroyed: its threads may outlive exit
      const std::string name = std::string("vendor sandbox ") + typeid(Service).name();
      ProcessState::registerJoin(name, [created] { created->joinThreads(); });
      ProcessState::registerReset(name, [created] { created->reset(); });
      return created;
    }();
    return *sandbox;
  }

  CallRecorder& recorder() { return recorder_; }

  Locked<Service> service() { return Locked<Service>(std::unique_lock(mutex_), &service_); }

  // Empty only during teardown.
  Locked<Run> run() {
    auto state = RunState::sharedUnlessTearingDown();
    if (!state) return {};
    std::unique_lock lock(state->mutex);
    Run* run = &state->run;
    return Locked<Run>(std::move(lock), run, std::move(state));
  }

  // `label` names a real thread's work in the scheduler's failure messages.
  void deliver(const SandboxDelivery& delivery, const std::string& label,
               std::function<void()> work) {
    dispatcher_.deliver(delivery, label, std::move(work));
  }

  // Calls `call(*target)` as `delivery` says, if `target` still lives then: a delegate taken at
  // the moment of the call that went away in between hears nothing.
  template <class Target, class Call>
  void deliverTo(const SandboxDelivery& delivery, const std::string& label,
                 std::weak_ptr<Target> target, Call call) {
    deliver(delivery, label, [target = std::move(target), call = std::move(call)] {
      if (auto live = target.lock()) call(*live);
    });
  }

  // Waits for every real thread started so far (and those they start).
  void joinThreads() { dispatcher_.joinThreads(); }

  // Joins the threads, forgets every call and restores the service's defaults.
  void reset() {
    joinThreads();
    recorder_.clear();
    Service fresh;
    {
      std::lock_guard lock(mutex_);
      std::swap(service_, fresh);
    }
    // What the old state held goes outside the lock: a completion it kept may reach the sandbox.
  }

 private:
  struct RunState : SharedInstance<RunState> {
    std::mutex mutex;
    Run run;
  };

  VendorSandbox() = default;

  CallRecorder recorder_;
  SandboxDispatcher dispatcher_;
  std::mutex mutex_;  // guards service_
  Service service_;
};

}  // namespace orvane::platform::vendors

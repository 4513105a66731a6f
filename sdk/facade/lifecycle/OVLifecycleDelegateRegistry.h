#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/lifecycle/DelegateLists.h"
#include "sdk/facade/lifecycle/OVDelegateWrapper.h"
#include "sdk/facade/lifecycle/OVFacebookCallbackDelegate.h"
#include "sdk/facade/lifecycle/OVLifecycleEventListener.h"
#include "sdk/facade/lifecycle/OVLifecycleExtension.h"
#include "sdk/facade/lifecycle/OVSDKCallbackDelegate.h"

namespace orvane {

// The process-wide store of the objects that want lifecycle and SDK callbacks: lifecycle
// delegates and ad delegates ordered by priority, SDK callback and Facebook delegates as sets,
// and lifecycle extensions by identifier. Each list has its own serial queue; registrations
// return at once, reads wait for the list's queue and hand out snapshots. Objects are held
// weakly. No operation may be called from inside one of the registry's queues.
class OVLifecycleDelegateRegistry
    : public std::enable_shared_from_this<OVLifecycleDelegateRegistry>,
      public platform::SharedInstance<OVLifecycleDelegateRegistry> {
 public:
  static constexpr int64_t kDefaultPriority = 500;

  explicit OVLifecycleDelegateRegistry(Key);
  static OVLifecycleDelegateRegistry& sharedRegistry() { return ref(); }

  // Lifecycle delegates (the event dispatcher's listeners). A released object is skipped by the
  // reads but counted until the next unregister on the list.
  void registerLifecycleDelegate(const std::shared_ptr<OVLifecycleEventListener>& delegate);
  void registerLifecycleDelegate(const std::shared_ptr<OVLifecycleEventListener>& delegate,
                                 int64_t priority);  // registerLifecycleDelegate:withPriority:
  void unregisterLifecycleDelegate(const std::shared_ptr<OVLifecycleEventListener>& delegate);
  std::vector<std::shared_ptr<OVLifecycleEventListener>> getAllLifecycleDelegates() const;
  std::vector<std::shared_ptr<OVLifecycleEventListener>> getLifecycleDelegatesWithPriority(
      int64_t priority) const;
  uint64_t getLifecycleDelegateCount() const;
  void removeAllLifecycleDelegates();

  // Ad delegates, as the lifecycle delegates.
  void registerAdDelegate(const std::shared_ptr<OVAdDelegate>& delegate);
  void registerAdDelegate(const std::shared_ptr<OVAdDelegate>& delegate,
                          int64_t priority);  // registerAdDelegate:withPriority:
  void unregisterAdDelegate(const std::shared_ptr<OVAdDelegate>& delegate);
  std::vector<std::shared_ptr<OVAdDelegate>> getAllAdDelegates() const;
  std::vector<std::shared_ptr<OVAdDelegate>> getAdDelegatesWithPriority(int64_t priority) const;
  uint64_t getAdDelegateCount() const;
  void removeAllAdDelegates();

  // SDK callback delegates (the callback manager's), a set in no defined order.
  void registerSDKCallbackDelegate(const std::shared_ptr<OVSDKCallbackDelegate>& delegate);
  void registerSDKDelegate(const std::shared_ptr<OVSDKCallbackDelegate>& delegate);
  void unregisterSDKCallbackDelegate(const std::shared_ptr<OVSDKCallbackDelegate>& delegate);
  std::vector<std::shared_ptr<OVSDKCallbackDelegate>> getAllSDKCallbackDelegates() const;
  uint64_t getSDKCallbackDelegateCount() const;
  void removeAllSDKCallbackDelegates();

  // Facebook delegates (the Facebook callback forwarder's), as the SDK callback delegates.
  void registerFacebookDelegate(const std::shared_ptr<OVFacebookCallbackDelegate>& delegate);
  void unregisterFacebookDelegate(const std::shared_ptr<OVFacebookCallbackDelegate>& delegate);
  std::vector<std::shared_ptr<OVFacebookCallbackDelegate>> getAllFacebookDelegates() const;
  uint64_t getFacebookDelegateCount() const;
  void removeAllFacebookDelegates();

  // Lifecycle extensions by identifier: one without an identifier is ignored, a second one under
  // an identifier replaces the first.
  void registerLifecycleExtension(const std::shared_ptr<OVLifecycleExtension>& extension);
  void unregisterLifecycleExtension(const std::string& identifier);
  // None when nothing is filed under the identifier or its object is gone.
  std::shared_ptr<OVLifecycleExtension> getLifecycleExtension(const std::string& identifier) const;
  // The live extensions by ascending priority.
  std::vector<std::shared_ptr<OVLifecycleExtension>> getAllLifecycleExtensions() const;
  uint64_t getLifecycleExtensionCount() const;
  void removeAllLifecycleExtensions();

  // The five remove-alls: lifecycle, SDK callback, Facebook, ad, extension.
  void removeAllDelegates();
  // "lifecycleDelegateCount", "sdkCallbackDelegateCount", "facebookDelegateCount",
  // "adDelegateCount", "lifecycleExtensionCount".
  Json getDelegateStatistics() const;

 private:
  struct Extensions {
    std::map<std::string, OVDelegateWrapper<OVLifecycleExtension>> wrappers;
  };

  lifecycle::OrderedDelegateList<OVLifecycleEventListener> lifecycleDelegateWrappers_;
  lifecycle::WeakDelegateSet<OVSDKCallbackDelegate> sdkCallbackDelegates_;
  lifecycle::WeakDelegateSet<OVFacebookCallbackDelegate> facebookDelegates_;
  lifecycle::OrderedDelegateList<OVAdDelegate> adDelegateWrappers_;
  platform::dispatch::Queue extensionQueue_;
  std::shared_ptr<Extensions> extensionWrappers_;
};

}  // namespace orvane

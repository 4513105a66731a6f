/*
 * Sends each registration, removal and read of a delegate to one of four list members, and keeps
 * the extension table itself on extensionQueue_. Changes to the table are posted with async() and
 * reads use sync() on the same serial queue, so a thread that registers and then reads sees its
 * own change. The table stores wrappers with weak references; reads turn them into strong
 * pointers, and an object released by its owner yields nothing. The calls that cover all five
 * collections go through them one after another, not as one atomic step.
 */
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"

#include <utility>

namespace orvane {

using platform::dispatch::Queue;

// The extension table sits behind a shared pointer so that a queued block can hold the table
// itself instead of a pointer to the registry.
OVLifecycleDelegateRegistry::OVLifecycleDelegateRegistry(Key)
    : lifecycleDelegateWrappers_("com.orvanesdk.lifecycle.delegate"),
      sdkCallbackDelegates_("com.orvanesdk.sdk.callback"),
      facebookDelegates_("com.orvanesdk.facebook.callback"),
      adDelegateWrappers_("com.orvanesdk.ad.delegate"),
      extensionQueue_(Queue::serial("com.orvanesdk.extension")),
      extensionWrappers_(std::make_shared<Extensions>()) {}

// Lifecycle delegates.

void OVLifecycleDelegateRegistry::registerLifecycleDelegate(
    const std::shared_ptr<OVLifecycleEventListener>& delegate) {
  registerLifecycleDelegate(delegate, kDefaultPriority);
}

void OVLifecycleDelegateRegistry::registerLifecycleDelegate(
    const std::shared_ptr<OVLifecycleEventListener>& delegate, int64_t priority) {
  // An object already on the list is moved to the new priority instead of getting a second entry,
  // and null adds nothing.
  lifecycleDelegateWrappers_.add(delegate, priority);
}

void OVLifecycleDelegateRegistry::unregisterLifecycleDelegate(
    const std::shared_ptr<OVLifecycleEventListener>& delegate) {
  // This call also clears out the entries of released objects, even when the given delegate was
  // never on the list.
  lifecycleDelegateWrappers_.remove(delegate);
}

std::vector<std::shared_ptr<OVLifecycleEventListener>>
OVLifecycleDelegateRegistry::getAllLifecycleDelegates() const {
  return lifecycleDelegateWrappers_.all();
}

std::vector<std::shared_ptr<OVLifecycleEventListener>>
OVLifecycleDelegateRegistry::getLifecycleDelegatesWithPriority(int64_t priority) const {
  // The priority must match exactly: with one delegate at 500, asking for 500 finds it and asking
  // for 501 finds nothing.
  return lifecycleDelegateWrappers_.withPriority(priority);
}

uint64_t OVLifecycleDelegateRegistry::getLifecycleDelegateCount() const {
  // Can be higher than the size of getAllLifecycleDelegates(), since entries of released objects
  // still count here.
  return lifecycleDelegateWrappers_.count();
}

void OVLifecycleDelegateRegistry::removeAllLifecycleDelegates() {
  lifecycleDelegateWrappers_.removeAll();
}

// Ad delegates.

void OVLifecycleDelegateRegistry::registerAdDelegate(
    const std::shared_ptr<OVAdDelegate>& delegate) {
  registerAdDelegate(delegate, kDefaultPriority);
}

void OVLifecycleDelegateRegistry::registerAdDelegate(const std::shared_ptr<OVAdDelegate>& delegate,
                                                     int64_t priority) {
  adDelegateWrappers_.add(delegate, priority);
}

void OVLifecycleDelegateRegistry::unregisterAdDelegate(
    const std::shared_ptr<OVAdDelegate>& delegate) {
  adDelegateWrappers_.remove(delegate);
}

std::vector<std::shared_ptr<OVAdDelegate>> OVLifecycleDelegateRegistry::getAllAdDelegates() const {
  return adDelegateWrappers_.all();
}

std::vector<std::shared_ptr<OVAdDelegate>> OVLifecycleDelegateRegistry::getAdDelegatesWithPriority(
    int64_t priority) const {
  return adDelegateWrappers_.withPriority(priority);
}

uint64_t OVLifecycleDelegateRegistry::getAdDelegateCount() const {
  return adDelegateWrappers_.count();
}

void OVLifecycleDelegateRegistry::removeAllAdDelegates() { adDelegateWrappers_.removeAll(); }

// SDK callback delegates.

void OVLifecycleDelegateRegistry::registerSDKCallbackDelegate(
    const std::shared_ptr<OVSDKCallbackDelegate>& delegate) {
  sdkCallbackDelegates_.add(delegate);
}

void OVLifecycleDelegateRegistry::registerSDKDelegate(
    const std::shared_ptr<OVSDKCallbackDelegate>& delegate) {
  // A second name for the same registration, so an object registered through both methods still
  // has one entry.
  registerSDKCallbackDelegate(delegate);
}

void OVLifecycleDelegateRegistry::unregisterSDKCallbackDelegate(
    const std::shared_ptr<OVSDKCallbackDelegate>& delegate) {
  sdkCallbackDelegates_.remove(delegate);
}

std::vector<std::shared_ptr<OVSDKCallbackDelegate>>
OVLifecycleDelegateRegistry::getAllSDKCallbackDelegates() const {
  return sdkCallbackDelegates_.all();
}

uint64_t OVLifecycleDelegateRegistry::getSDKCallbackDelegateCount() const {
  // Unlike the ordered lists, a released object drops out of this count without any unregister
  // call.
  return sdkCallbackDelegates_.count();
}

void OVLifecycleDelegateRegistry::removeAllSDKCallbackDelegates() {
  sdkCallbackDelegates_.removeAll();
}

// Facebook delegates.

void OVLifecycleDelegateRegistry::registerFacebookDelegate(
    const std::shared_ptr<OVFacebookCallbackDelegate>& delegate) {
  facebookDelegates_.add(delegate);
}

void OVLifecycleDelegateRegistry::unregisterFacebookDelegate(
    const std::shared_ptr<OVFacebookCallbackDelegate>& delegate) {
  facebookDelegates_.remove(delegate);
}

std::vector<std::shared_ptr<OVFacebookCallbackDelegate>>
OVLifecycleDelegateRegistry::getAllFacebookDelegates() const {
  return facebookDelegates_.all();
}

uint64_t OVLifecycleDelegateRegistry::getFacebookDelegateCount() const {
  return facebookDelegates_.count();
}

void OVLifecycleDelegateRegistry::removeAllFacebookDelegates() { facebookDelegates_.removeAll(); }

// Lifecycle extensions.

void OVLifecycleDelegateRegistry::registerLifecycleExtension(
    const std::shared_ptr<OVLifecycleExtension>& extension) {
  if (!extension) return;
  // The identifier is read on the caller's thread, so an extension without one is turned away
  // before anything is queued.
  std::optional<std::string> identifier = extension->extensionIdentifier();
  if (!identifier) return;
  // The block owns the extension until it has run; after that only the weak reference in the
  // wrapper is left. An extension whose caller lets go of it at once is therefore filed and then
  // counts as released.
  extensionQueue_.async([table = extensionWrappers_, extension, identifier = *identifier] {
    // extensionPriority() is called on the extension queue, so an implementation that read
    // extensions from the registry here would wait for the queue it is running on. No priority
    // gives 500.
    const int64_t priority = extension->extensionPriority().value_or(kDefaultPriority);
    // insert_or_assign lets the newest registration win; a plain insert would keep the older
    // entry.
    table->wrappers.insert_or_assign(identifier,
                                     OVDelegateWrapper<OVLifecycleExtension>::wrapperWithDelegate(
                                         extension, priority, identifier));
  });
}

// Removal goes by identifier alone, so it takes out whichever extension is filed there now,
// including a replacement. An unknown identifier changes nothing.
void OVLifecycleDelegateRegistry::unregisterLifecycleExtension(const std::string& identifier) {
  extensionQueue_.async(
      [table = extensionWrappers_, identifier] { table->wrappers.erase(identifier); });
}

std::shared_ptr<OVLifecycleExtension> OVLifecycleDelegateRegistry::getLifecycleExtension(
    const std::string& identifier) const {
  std::shared_ptr<OVLifecycleExtension> extension;
  // Capturing locals by reference works because sync() returns only after the block has run.
  // lock() gives null once the object is gone, the same answer as for an unknown identifier.
  extensionQueue_.sync([&] {
    auto found = extensionWrappers_->wrappers.find(identifier);
    if (found != extensionWrappers_->wrappers.end()) extension = found->second.delegate.lock();
  });
  return extension;
}

std::vector<std::shared_ptr<OVLifecycleExtension>>
OVLifecycleDelegateRegistry::getAllLifecycleExtensions() const {
  // Only the copying happens on the queue; sorting and locking work on the copy, so other users of
  // the queue wait less. The map hands the wrappers out by identifier, which is why they need
  // sorting by priority.
  std::vector<OVDelegateWrapper<OVLifecycleExtension>> wrappers;
  extensionQueue_.sync([&] {
    for (const auto& [identifier, wrapper] : extensionWrappers_->wrappers)
      wrappers.push_back(wrapper);
  });
  lifecycle::sortByPriority(wrappers);
  // The filter accepts every wrapper, so only released objects are left out.
  return lifecycle::liveDelegates(wrappers, [](const auto&) { return true; });
}

uint64_t OVLifecycleDelegateRegistry::getLifecycleExtensionCount() const {
  uint64_t count = 0;
  // Counts table entries, not live objects: with three registered and one released, this gives 3
  // while getAllLifecycleExtensions() returns 2.
  extensionQueue_.sync([&] { count = extensionWrappers_->wrappers.size(); });
  return count;
}

void OVLifecycleDelegateRegistry::removeAllLifecycleExtensions() {
  extensionQueue_.async([table = extensionWrappers_] { table->wrappers.clear(); });
}

// All lists.

void OVLifecycleDelegateRegistry::removeAllDelegates() {
  // Each list is emptied on its own, so a registration from another thread can land in a list that
  // has already been cleared.
  removeAllLifecycleDelegates();
  removeAllSDKCallbackDelegates();
  removeAllFacebookDelegates();
  removeAllAdDelegates();
  removeAllLifecycleExtensions();
}

Json OVLifecycleDelegateRegistry::getDelegateStatistics() const {
  // Five separate reads, so the numbers need not belong to the same moment when other threads are
  // registering.
  return Json{{"lifecycleDelegateCount", getLifecycleDelegateCount()},
              {"sdkCallbackDelegateCount", getSDKCallbackDelegateCount()},
              {"facebookDelegateCount", getFacebookDelegateCount()},
              {"adDelegateCount", getAdDelegateCount()},
              {"lifecycleExtensionCount", getLifecycleExtensionCount()}};
}

}  // namespace orvane

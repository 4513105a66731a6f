/*
 * Checks the registry through its shared instance. The lifecycle and ad lists run through one
 * common script, checkOrderedList(), with small adapters that map its steps to the registry's
 * methods; the sets, the extension table, the statistics and the queueing have tests of their own.
 * Reads wait for registrations queued earlier, so the tests can assert right after registering.
 * The expected counts are exact, which means each test needs to start with an empty registry.
 */
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/TestEnvironment.h"
#include "testing/support/LifecycleTestSupport.h"

namespace orvane {
namespace {

using test::RecordingFacebookDelegate;
using test::RecordingListener;
using test::RecordingSDKDelegate;

// An extension whose two answers are fixed at construction; either can be absent, which lets the
// tests reach the no-identifier and the default-priority paths.
class Extension : public OVLifecycleExtension {
 public:
  Extension(std::optional<std::string> identifier, std::optional<int64_t> priority)
      : identifier_(std::move(identifier)), priority_(priority) {}
  std::optional<std::string> extensionIdentifier() const override { return identifier_; }
  std::optional<int64_t> extensionPriority() const override { return priority_; }

 private:
  std::optional<std::string> identifier_;
  std::optional<int64_t> priority_;
};

class OVLifecycleDelegateRegistryTest : public test::OrvaneTest {
 protected:
  OVLifecycleDelegateRegistry& registry() { return OVLifecycleDelegateRegistry::sharedRegistry(); }
};

// The two ordered lists share one implementation; both are held to the same behaviour.
template <class T>
struct OrderedList {
  // An absent priority means the adapter must call the overload without one, so that the
  // registry's own default is tested.
  std::function<void(const std::shared_ptr<T>&, std::optional<int64_t>)> add;
  std::function<void(const std::shared_ptr<T>&)> remove;
  std::function<std::vector<std::shared_ptr<T>>()> all;
  std::function<std::vector<std::shared_ptr<T>>(int64_t)> withPriority;
  std::function<uint64_t()> count;
  std::function<void()> removeAll;
};

// The steps build on each other: each expectation depends on the entries left by the steps before
// it, so inserting or moving a step changes the counts below. The list must be empty on entry.
template <class T>
void checkOrderedList(const OrderedList<T>& list) {
  auto late = std::make_shared<T>();
  auto early = std::make_shared<T>();
  auto middle = std::make_shared<T>();
  // Added in the order 900, 100, 500, so a list that merely kept registration order would fail the
  // next check.
  list.add(late, 900);
  list.add(early, 100);
  list.add(middle, std::nullopt);  // the default, 500
  EXPECT_EQ(list.all(), (std::vector<std::shared_ptr<T>>{early, middle, late}));
  EXPECT_EQ(list.withPriority(500), (std::vector<std::shared_ptr<T>>{middle}));
  EXPECT_TRUE(list.withPriority(501).empty());

  // Registering again re-prioritises: one entry, at the new priority.
  list.add(early, 700);
  // early moves from 100 to 700 and now stands between middle at 500 and late at 900; nothing may
  // remain under 100.
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(list.all(), (std::vector<std::shared_ptr<T>>{middle, early, late}));
  EXPECT_EQ(list.withPriority(700), (std::vector<std::shared_ptr<T>>{early}));
  EXPECT_TRUE(list.withPriority(100).empty());

  // Equal priorities keep their registration order.
  auto second = std::make_shared<T>();
  list.add(second, 500);
  EXPECT_EQ(list.withPriority(500), (std::vector<std::shared_ptr<T>>{middle, second}));

  // A released object is skipped but counted until an unregister of any object on the list.
  auto kept = std::make_shared<T>();
  list.add(kept, 100);
  // The five entries are kept at 100, middle and second at 500, early at 700 and late at 900.
  EXPECT_EQ(list.count(), 5u);
  // These resets destroy the objects, because the reads above have already let the queued
  // registrations finish and the vectors they returned are gone.
  second.reset();
  middle.reset();
  EXPECT_EQ(list.all(), (std::vector<std::shared_ptr<T>>{kept, early, late}));
  EXPECT_EQ(list.count(), 5u);
  auto stranger = std::make_shared<T>();  // never registered
  // Removing an object that was never on the list still triggers the clean-up: the entries of
  // second and middle go, which takes the count from 5 to 3.
  list.remove(stranger);
  EXPECT_EQ(list.count(), 3u);

  list.remove(early);
  EXPECT_EQ(list.all(), (std::vector<std::shared_ptr<T>>{kept, late}));
  // Null must neither add an entry nor remove one, so the count stays at the two live entries,
  // kept and late.
  list.add(nullptr, 1);
  list.remove(nullptr);
  EXPECT_EQ(list.count(), 2u);

  list.removeAll();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_TRUE(list.all().empty());
}

TEST_F(OVLifecycleDelegateRegistryTest, LifecycleDelegatesAreOrderedByPriority) {
  auto& r = registry();
  checkOrderedList<RecordingListener>(OrderedList<RecordingListener>{
      [&](const auto& d, std::optional<int64_t> p) {
        // Picks the overload: a given priority is passed on, an absent one goes through the
        // default.
        p ? r.registerLifecycleDelegate(d, *p) : r.registerLifecycleDelegate(d);
      },
      [&](const auto& d) { r.unregisterLifecycleDelegate(d); },
      [&] {
        // The registry returns base-class pointers, while the script compares vectors of the
        // concrete type. The static cast is valid because this test registers only
        // RecordingListener objects.
        std::vector<std::shared_ptr<RecordingListener>> all;
        for (const auto& d : r.getAllLifecycleDelegates())
          all.push_back(std::static_pointer_cast<RecordingListener>(d));
        return all;
      },
      [&](int64_t p) {
        std::vector<std::shared_ptr<RecordingListener>> all;
        for (const auto& d : r.getLifecycleDelegatesWithPriority(p))
          all.push_back(std::static_pointer_cast<RecordingListener>(d));
        return all;
      },
      [&] { return r.getLifecycleDelegateCount(); },
      [&] { r.removeAllLifecycleDelegates(); },
  });
}

TEST_F(OVLifecycleDelegateRegistryTest, AdDelegatesAreOrderedByPriority) {
  auto& r = registry();
  // OVAdDelegate can be created directly, so the getters' results already have the type the script
  // compares and need no cast.
  checkOrderedList<OVAdDelegate>(OrderedList<OVAdDelegate>{
      [&](const auto& d, std::optional<int64_t> p) {
        p ? r.registerAdDelegate(d, *p) : r.registerAdDelegate(d);
      },
      [&](const auto& d) { r.unregisterAdDelegate(d); },
      [&] { return r.getAllAdDelegates(); },
      [&](int64_t p) { return r.getAdDelegatesWithPriority(p); },
      [&] { return r.getAdDelegateCount(); },
      [&] { r.removeAllAdDelegates(); },
  });
}

TEST_F(OVLifecycleDelegateRegistryTest, DelegateSetsKeepOneEntryPerObject) {
  auto& r = registry();
  auto one = std::make_shared<RecordingSDKDelegate>();
  auto two = std::make_shared<RecordingSDKDelegate>();
  r.registerSDKCallbackDelegate(one);
  // The same object through the other registration method, which must not produce a second entry.
  // With two added and null ignored, the count is 2.
  r.registerSDKDelegate(one);
  r.registerSDKCallbackDelegate(two);
  r.registerSDKCallbackDelegate(nullptr);
  EXPECT_EQ(r.getSDKCallbackDelegateCount(), 2u);
  EXPECT_EQ(r.getAllSDKCallbackDelegates().size(), 2u);

  // A released object leaves the set.
  two.reset();
  // No unregister call comes in between: the set's count falls by itself, while the ordered lists
  // and the extension table go on counting released objects.
  EXPECT_EQ(r.getSDKCallbackDelegateCount(), 1u);
  // ASSERT rather than EXPECT, since indexing an empty vector on the next line would be undefined
  // behaviour.
  ASSERT_EQ(r.getAllSDKCallbackDelegates().size(), 1u);
  EXPECT_EQ(r.getAllSDKCallbackDelegates()[0], one);
  r.unregisterSDKCallbackDelegate(one);
  r.unregisterSDKCallbackDelegate(nullptr);
  EXPECT_EQ(r.getSDKCallbackDelegateCount(), 0u);

  auto facebook = std::make_shared<RecordingFacebookDelegate>();
  auto other = std::make_shared<RecordingFacebookDelegate>();
  r.registerFacebookDelegate(facebook);
  r.registerFacebookDelegate(facebook);
  r.registerFacebookDelegate(other);
  EXPECT_EQ(r.getFacebookDelegateCount(), 2u);
  r.unregisterFacebookDelegate(other);
  ASSERT_EQ(r.getAllFacebookDelegates().size(), 1u);
  EXPECT_EQ(r.getAllFacebookDelegates()[0], facebook);
  r.removeAllFacebookDelegates();
  EXPECT_EQ(r.getFacebookDelegateCount(), 0u);

  // one was unregistered earlier and is still alive, so the set becomes empty through the
  // remove-all and not through a release.
  r.registerSDKCallbackDelegate(one);
  r.removeAllSDKCallbackDelegates();
  EXPECT_TRUE(r.getAllSDKCallbackDelegates().empty());
}

TEST_F(OVLifecycleDelegateRegistryTest, ExtensionsByIdentifierAndPriority) {
  auto& r = registry();
  // Has a priority but no identifier, so there is no key to file it under.
  auto anonymous = std::make_shared<Extension>(std::nullopt, 1);
  r.registerLifecycleExtension(anonymous);
  r.registerLifecycleExtension(nullptr);
  EXPECT_EQ(r.getLifecycleExtensionCount(), 0u);

  // By priority the order is early, plain, late (100, 500, 900); by identifier it would be early,
  // late, plain. The check therefore fails if the map's own order leaks through.
  auto late = std::make_shared<Extension>("late", 900);
  auto unprioritised = std::make_shared<Extension>("plain", std::nullopt);
  auto early = std::make_shared<Extension>("early", 100);
  r.registerLifecycleExtension(late);
  r.registerLifecycleExtension(unprioritised);
  r.registerLifecycleExtension(early);
  EXPECT_EQ(r.getAllLifecycleExtensions(),
            (std::vector<std::shared_ptr<OVLifecycleExtension>>{early, unprioritised, late}));
  EXPECT_EQ(r.getLifecycleExtension("plain"), unprioritised);
  EXPECT_EQ(r.getLifecycleExtension("unknown"), nullptr);

  // A second extension under an identifier replaces the first.
  auto replacement = std::make_shared<Extension>("late", 50);
  r.registerLifecycleExtension(replacement);
  EXPECT_EQ(r.getLifecycleExtensionCount(), 3u);
  EXPECT_EQ(r.getLifecycleExtension("late"), replacement);
  EXPECT_EQ(r.getAllLifecycleExtensions().front(), replacement);

  // Released: not found, still counted.
  unprioritised.reset();
  EXPECT_EQ(r.getLifecycleExtension("plain"), nullptr);
  EXPECT_EQ(r.getAllLifecycleExtensions().size(), 2u);
  EXPECT_EQ(r.getLifecycleExtensionCount(), 3u);

  // The entry outlived its object, and the identifier is enough to remove it: 3 becomes 2.
  r.unregisterLifecycleExtension("plain");
  EXPECT_EQ(r.getLifecycleExtensionCount(), 2u);
  r.removeAllLifecycleExtensions();
  EXPECT_EQ(r.getLifecycleExtensionCount(), 0u);
}

TEST_F(OVLifecycleDelegateRegistryTest, StatisticsAndRemoveAll) {
  auto& r = registry();
  auto listener = std::make_shared<RecordingListener>();
  auto sdk = std::make_shared<RecordingSDKDelegate>();
  auto facebook = std::make_shared<RecordingFacebookDelegate>();
  auto ad = std::make_shared<OVAdDelegate>();
  auto ad2 = std::make_shared<OVAdDelegate>();
  auto extension = std::make_shared<Extension>("x", std::nullopt);
  r.registerLifecycleDelegate(listener);
  r.registerSDKCallbackDelegate(sdk);
  r.registerFacebookDelegate(facebook);
  r.registerAdDelegate(ad);
  // A second ad delegate makes the ad count differ from the other four, so a statistic read from
  // the wrong list would show up.
  r.registerAdDelegate(ad2, 3);
  r.registerLifecycleExtension(extension);
  EXPECT_EQ(r.getDelegateStatistics(), (Json{{"lifecycleDelegateCount", 1},
                                             {"sdkCallbackDelegateCount", 1},
                                             {"facebookDelegateCount", 1},
                                             {"adDelegateCount", 2},
                                             {"lifecycleExtensionCount", 1}}));
  // The test still owns all the objects, so the zeros below can only come from the removal.
  r.removeAllDelegates();
  EXPECT_EQ(r.getDelegateStatistics(), (Json{{"lifecycleDelegateCount", 0},
                                             {"sdkCallbackDelegateCount", 0},
                                             {"facebookDelegateCount", 0},
                                             {"adDelegateCount", 0},
                                             {"lifecycleExtensionCount", 0}}));
}

TEST_F(OVLifecycleDelegateRegistryTest, RegistrationsAreQueuedAndSnapshotsAreCopies) {
  auto& r = registry();
  auto listener = std::make_shared<RecordingListener>();
  r.registerLifecycleDelegate(listener);
  // The snapshot holds strong pointers in a vector of its own, so the unregister that follows
  // cannot shrink it.
  const auto snapshot = r.getAllLifecycleDelegates();
  r.unregisterLifecycleDelegate(listener);
  EXPECT_EQ(snapshot.size(), 1u);  // taken before: unchanged
  EXPECT_TRUE(r.getAllLifecycleDelegates().empty());

  // The registry holds nothing alive: a registration still queued keeps its object only until
  // it has run.
  std::weak_ptr<RecordingListener> weak;
  {
    auto temporary = std::make_shared<RecordingListener>();
    weak = temporary;
    r.registerLifecycleDelegate(temporary);
  }
  // This read has to come before the expiry check: it waits until the queued registration has run
  // and given up its strong pointer. The entry is counted although its object is already gone.
  EXPECT_EQ(r.getLifecycleDelegateCount(), 1u);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(r.getAllLifecycleDelegates().empty());
}

}  // namespace
}  // namespace orvane

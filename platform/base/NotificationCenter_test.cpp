#include "platform/base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/Singletons.h"

namespace orvane::platform {
namespace {

class NotificationCenterTest : public ::testing::Test {
 protected:
  void TearDown() override { Singletons::teardown(); }

  NotificationCenter::Block record(const std::string& label) {
    return [this, label](const Notification&) { calls.push_back(label); };
  }

  NotificationCenter center;
  std::vector<std::string> calls;
  const int senderA = 0;
  const int senderB = 0;
};

TEST_F(NotificationCenterTest, DeliversToMatchingObserversInOrderOfRegistration) {
  center.addObserver("", nullptr, record("all"));
  center.addObserver("x", &senderA, record("x from A"));
  center.addObserver("x", nullptr, record("x"));
  center.addObserver("y", nullptr, record("y"));

  const std::tuple<const char*, const void*, std::vector<std::string>> posts[] = {
      {"x", &senderB, {"all", "x"}}, {"x", &senderA, {"all", "x from A", "x"}},
      {"x", nullptr, {"all", "x"}},  {"y", nullptr, {"all", "y"}},
      {"z", &senderA, {"all"}},
  };
  for (const auto& [name, object, expected] : posts) {
    calls.clear();
    center.post(name, object);
    EXPECT_EQ(calls, expected) << name;
  }
}

TEST_F(NotificationCenterTest, ObserverSeesNameObjectAndUserInfo) {
  Notification seen;
  center.addObserver("changed", nullptr, [&](const Notification& n) { seen = n; });
  center.post("changed", &senderA, Json{{"key", "value"}});
  EXPECT_EQ(seen.name, "changed");
  EXPECT_EQ(seen.object, &senderA);
  EXPECT_EQ(seen.userInfo, (Json{{"key", "value"}}));
}

TEST_F(NotificationCenterTest, RemovedObserverIsNotCalledAgain) {
  auto first = center.addObserver("n", nullptr, record("first"));
  center.addObserver("n", nullptr, record("second"));
  EXPECT_TRUE(first.isRegistered());
  center.removeObserver(first);
  center.removeObserver(first);  // twice is harmless
  center.removeObserver(NotificationCenter::Observer());
  center.post("n");
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  EXPECT_FALSE(first.isRegistered());
  EXPECT_EQ(center.observerCount(), 1u);
}

TEST_F(NotificationCenterTest, ObserversChangeRegistrationsDuringDelivery) {
  NotificationCenter::Observer self, later;
  self = center.addObserver("n", nullptr, [&](const Notification&) {
    calls.push_back("self");
    center.removeObserver(self);
    center.removeObserver(later);
    center.addObserver("n", nullptr, record("added"));
  });
  center.addObserver("n", nullptr, record("other"));
  later = center.addObserver("n", nullptr, record("later"));

  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "other"}));
  calls.clear();
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"other", "added"}));
}

TEST_F(NotificationCenterTest, OwnedObserverLivesWithItsOwner) {
  auto owner = std::make_shared<int>(1);
  center.addObserver(owner, "n", nullptr, record("owned"));
  center.post("n");
  EXPECT_EQ(calls, std::vector<std::string>{"owned"});

  owner.reset();
  calls.clear();
  center.post("n");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, OwnerStaysAliveThroughItsCall) {
  auto owner = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owner;
  bool aliveDuringCall = false;
  center.addObserver(owner, "n", nullptr, [&](const Notification&) {
    owner.reset();
    aliveDuringCall = !watch.expired();
  });
  center.post("n");
  EXPECT_TRUE(aliveDuringCall);
  EXPECT_TRUE(watch.expired());
}

struct Listener : std::enable_shared_from_this<Listener> {
  explicit Listener(NotificationCenter& center) : center(center) {}
  ~Listener() { center.removeObserver(weak_from_this()); }
  void start() {
    center.addObserver(weak_from_this(), "a", nullptr, [this](const Notification&) { ++heard; });
    center.addObserver(weak_from_this(), "b", nullptr, [this](const Notification&) { ++heard; });
  }
  NotificationCenter& center;
  int heard = 0;
};

TEST_F(NotificationCenterTest, OwnerRemovesAllItsObserversFromItsDestructor) {
  auto listener = std::make_shared<Listener>(center);
  listener->start();
  center.addObserver("a", nullptr, record("unowned"));
  center.post("a");
  center.post("b");
  EXPECT_EQ(listener->heard, 2);
  listener.reset();
  EXPECT_EQ(center.observerCount(), 1u);
}

TEST_F(NotificationCenterTest, DefaultCenterIsFreshAfterTeardown) {
  int heard = 0;
  NotificationCenter::defaultCenter().addObserver("n", nullptr,
                                                  [&](const Notification&) { ++heard; });
  NotificationCenter::defaultCenter().post("n");
  EXPECT_EQ(heard, 1);
  Singletons::teardown();
  NotificationCenter::defaultCenter().post("n");
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), 0u);
}

TEST_F(NotificationCenterTest, PostsAndRegistrationsFromManyThreads) {
  std::atomic<int> heard{0};
  center.addObserver("n", nullptr, [&](const Notification&) { ++heard; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) center.post("n");
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 200; ++i) {
      auto observer = center.addObserver("n", nullptr, [](const Notification&) {});
      center.removeObserver(observer);
    }
  });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(heard, 800);
  EXPECT_EQ(center.observerCount(), 1u);
}

}  // namespace
}  // namespace orvane::platform

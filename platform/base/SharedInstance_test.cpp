#include "platform/base/SharedInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/SystemLog.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;

// A one-way signal between threads that cannot be missed; waits are bounded so that a broken
// build fails instead of hanging.
class Signal {
 public:
  void raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  bool wait(std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return raised_; });
  }
  bool isRaised() {
    std::lock_guard lock(mutex_);
    return raised_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

class SharedInstanceTest : public ::testing::Test {
 protected:
  void TearDown() override { Singletons::teardown(); }
};

// A class as the SDK writes one: only Singletons makes it, and its accessor forwards.
class Config : public std::enable_shared_from_this<Config>, public SharedInstance<Config> {
 public:
  explicit Config(Key) {}
  static Config& sharedConfig() { return ref(); }
  static Config& sharedInstance() { return sharedConfig(); }
  void didCreate() {
    // Its own thread sees the instance while didCreate() runs, through every accessor.
    seesItself = &ref() == this && shared().get() == this && existing().get() == this &&
                 !weak_from_this().expired();
  }
  bool seesItself = false;
};

static_assert(!std::is_default_constructible_v<Config>);

TEST_F(SharedInstanceTest, TheAccessorIsTheOneInstanceWhichSeesItselfFromDidCreate) {
  EXPECT_EQ(Config::existing(), nullptr);
  Config& config = Config::sharedConfig();
  EXPECT_EQ(&Config::sharedInstance(), &config);
  EXPECT_EQ(Config::shared().get(), &config);
  EXPECT_EQ(Config::existing().get(), &config);
  EXPECT_EQ(Config::sharedUnlessTearingDown().get(), &config);
  EXPECT_TRUE(config.seesItself);
  EXPECT_EQ(Singletons::count(), 1u);
}

struct Observed : SharedInstance<Observed> {};

// Looks at Observed from its destructor, which runs during teardown.
struct Watcher : SharedInstance<Watcher> {
  Watcher() { Observed::shared(); }
  ~Watcher() {
    existingAtTeardown = Observed::existing() != nullptr;
    unlessTearingDownAtTeardown = Observed::sharedUnlessTearingDown() != nullptr;
  }
  static inline bool existingAtTeardown = true;
  static inline bool unlessTearingDownAtTeardown = true;
};

TEST_F(SharedInstanceTest, DuringTeardownExistingAndSharedUnlessTearingDownAreQuietlyNull) {
  Watcher::shared();
  ASSERT_NE(Observed::existing(), nullptr);
  SystemLog::Capture log;
  Singletons::teardown();
  // Observed still lives while Watcher goes (it was created first), yet neither answers it.
  EXPECT_FALSE(Watcher::existingAtTeardown);
  EXPECT_FALSE(Watcher::unlessTearingDownAtTeardown);
  EXPECT_TRUE(log.entries().empty());
}

struct Lazy : SharedInstance<Lazy> {
  Lazy() { ++made; }
  static inline int made = 0;
};

TEST_F(SharedInstanceTest, ExistingNeverCreatesAndSharedUnlessTearingDownDoes) {
  Lazy::made = 0;
  EXPECT_EQ(Lazy::existing(), nullptr);
  EXPECT_EQ(Lazy::made, 0);
  auto made = Lazy::sharedUnlessTearingDown();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Lazy::made, 1);
  EXPECT_EQ(Lazy::existing(), made);
}

struct Selfish : SharedInstance<Selfish> {
  Selfish() { Selfish::shared(); }
};

TEST_F(SharedInstanceTest, AConstructorAskingForItsOwnInstanceStopsTheProcess) {
  EXPECT_DEATH(Selfish::shared(), "created recursively by its own constructor");
}

struct Counted : SharedInstance<Counted> {
  Counted() { made.fetch_add(1); }
  static inline std::atomic<int> made{0};
};

TEST_F(SharedInstanceTest, ConcurrentFirstUseFromManyThreadsCreatesOne) {
  constexpr int kThreads = 16;
  Counted::made = 0;
  std::vector<Counted*> seen(kThreads, nullptr);
  Signal start;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.wait();
      seen[i] = &Counted::ref();
    });
  }
  start.raise();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(Counted::made.load(), 1);
  for (Counted* instance : seen) EXPECT_EQ(instance, Counted::shared().get());
}

struct Other : SharedInstance<Other> {};

// Its didCreate() waits for a real thread that asks for another shared instance, as a
// didCreate() does that syncs onto a queue whose task needs another service.
struct Waiting : SharedInstance<Waiting> {
  void didCreate() {
    helper = std::thread([this] {
      other = Other::shared().get();
      otherReady.raise();
    });
    reachedOther = otherReady.wait();
  }
  ~Waiting() {
    if (helper.joinable()) helper.join();
  }
  std::thread helper;
  Signal otherReady;
  Other* other = nullptr;
  bool reachedOther = false;
};

TEST_F(SharedInstanceTest, DidCreateMayWaitForAThreadThatAsksForAnotherInstance) {
  Waiting& waiting = Waiting::ref();
  EXPECT_TRUE(waiting.reachedOther);
  EXPECT_EQ(waiting.other, Other::existing().get());
}

// Its constructor holds until the test lets it go.
struct Slow : SharedInstance<Slow> {
  Slow() {
    constructing().raise();
    complete = release().wait();
  }
  void didCreate() { initialised = true; }
  static Signal& constructing() {
    static Signal signal;
    return signal;
  }
  static Signal& release() {
    static Signal signal;
    return signal;
  }
  bool complete = false;
  bool initialised = false;
};

TEST_F(SharedInstanceTest, ASecondThreadWaitsOnlyForTheTypeBeingCreated) {
  std::thread creator([] { Slow::shared(); });
  ASSERT_TRUE(Slow::constructing().wait());

  // Another type is made while Slow is still in its constructor.
  EXPECT_NE(Other::shared(), nullptr);
  EXPECT_EQ(Slow::existing(), nullptr);

  // A second thread asking for Slow gets it complete, never half made.
  Slow* seen = nullptr;
  std::thread second([&] { seen = &Slow::ref(); });
  Slow::release().raise();
  creator.join();
  second.join();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen, Slow::shared().get());
  EXPECT_TRUE(seen->complete);
  EXPECT_TRUE(seen->initialised);
}

struct Right;

// Left and Right each need the other from didCreate(), and are first used on two threads at
// once: each thread goes on with the other's instance as its own thread would.
struct Left : SharedInstance<Left> {
  void didCreate();
  static Signal& initialising() {
    static Signal signal;
    return signal;
  }
  Right* right = nullptr;
};

struct Right : SharedInstance<Right> {
  void didCreate() {
    initialising().raise();
    if (Left::initialising().wait()) left = &Left::ref();
  }
  static Signal& initialising() {
    static Signal signal;
    return signal;
  }
  Left* left = nullptr;
};

void Left::didCreate() {
  initialising().raise();
  if (Right::initialising().wait()) right = &Right::ref();
}

TEST_F(SharedInstanceTest, CreationsThatNeedEachOtherOnTwoThreadsBothComplete) {
  std::thread leftThread([] { Left::shared(); });
  std::thread rightThread([] { Right::shared(); });
  leftThread.join();
  rightThread.join();
  EXPECT_EQ(Left::shared()->right, Right::shared().get());
  EXPECT_EQ(Right::shared()->left, Left::shared().get());
  EXPECT_EQ(Singletons::count(), 2u);
}

}  // namespace
}  // namespace orvane::platform

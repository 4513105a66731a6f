#include "platform/vendors/sandbox/VendorSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/ProcessState.h"
#include "platform/base/SharedInstance.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors {
namespace {

using namespace std::chrono_literals;

// A made-up vendor: what its service answers, and what one process run started.
struct TestService {
  std::string answer = "default answer";
  int received = 0;
};

struct TestRun {
  bool started = false;
};

using TestVendor = VendorSandbox<TestService, TestRun>;

TestVendor& vendor() { return TestVendor::instance(); }

class VendorSandboxTest : public test::OrvaneTest {};

TEST_F(VendorSandboxTest, TheServiceOutlivesARestartAndIsFreshAfterAReset) {
  vendor().service()->answer = "scripted answer";
  ++vendor().service()->received;
  vendor().recorder().record("load", {{"placement", "home"}});

  env.restart();
  EXPECT_EQ(vendor().service()->answer, "scripted answer");
  EXPECT_EQ(vendor().service()->received, 1);
  EXPECT_EQ(vendor().recorder().names(), std::vector<std::string>{"load"});

  ProcessState::resetAll();
  EXPECT_EQ(vendor().service()->answer, "default answer");
  EXPECT_EQ(vendor().service()->received, 0);
  EXPECT_TRUE(vendor().recorder().calls().empty());
}

TEST_F(VendorSandboxTest, ResetIsRegisteredOnceWithTheProcessState) {
  vendor();
  vendor();
  const std::string name = std::string("vendor sandbox ") + typeid(TestService).name();
  auto names = ProcessState::resetNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
}

TEST_F(VendorSandboxTest, TheRunStateIsForgottenAtARestart) {
  vendor().run()->started = true;
  EXPECT_TRUE(vendor().run()->started);
  env.restart();
  auto run = vendor().run();
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->started);
}

// Calls the stand-in from its destructor, as a service going down does.
struct LateCaller : SharedInstance<LateCaller> {
  ~LateCaller() { sawRun = static_cast<bool>(vendor().run()); }
  static inline bool sawRun = true;
};

TEST_F(VendorSandboxTest, DuringTeardownTheRunStateIsEmptyAndNothingIsMadeAnew) {
  vendor().run();  // made first, so it still lives while LateCaller goes
  LateCaller::shared();
  env.restart();
  EXPECT_FALSE(LateCaller::sawRun);
  EXPECT_TRUE(env.log().entries().empty());
}

struct Listener {
  int heard = 0;
};

TEST_F(VendorSandboxTest, ALateDeliveryReachesATargetThatStillLivesInVirtualTime) {
  auto listener = std::make_shared<Listener>();
  vendor().deliverTo(SandboxDelivery::after(300ms), "test answer",
                     std::weak_ptr<Listener>(listener), [](Listener& target) { ++target.heard; });
  env.advance(299ms);
  EXPECT_EQ(listener->heard, 0);
  env.advance(1ms);
  EXPECT_EQ(listener->heard, 1);
}

TEST_F(VendorSandboxTest, ATargetThatWentAwayHearsNothing) {
  auto listener = std::make_shared<Listener>();
  bool called = false;
  vendor().deliverTo(SandboxDelivery::now(), "test answer", std::weak_ptr<Listener>(listener),
                     [&](Listener&) { called = true; });
  listener.reset();
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_FALSE(called);
}

TEST_F(VendorSandboxTest, ARealThreadDeliveryIsJoinedByTheProcessState) {
  std::atomic<std::thread::id> answeredOn{};
  vendor().deliver(SandboxDelivery::realThread(), "test answer",
                   [&] { answeredOn = std::this_thread::get_id(); });
  ProcessState::joinAll();
  EXPECT_NE(answeredOn.load(), std::thread::id());
  EXPECT_NE(answeredOn.load(), std::this_thread::get_id());
  // The thread gave its token back.
  EXPECT_TRUE(env.runUntilIdle());
}

}  // namespace
}  // namespace orvane::platform::vendors

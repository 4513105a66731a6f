/*
 * Checks that a PathMonitor reports network paths on the queue it was started with, first for
 * paths forced through the sandbox and then for the real host. The fixture forces a Wi-Fi path
 * before each test, so a test that wants the host has to clear it first. Reports are posted, so
 * the tests run the environment's loop before they look at the vectors that startRecording fills.
 * The mapping from host interfaces to a path is tested apart from any monitor, as a plain function
 * of its input.
 */
#include "platform/system/PathMonitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

class PathMonitorTest : public test::OrvaneTest {
 protected:
  void SetUp() override { PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi)); }
  void TearDown() override { PathMonitor::Sandbox::clearForcedPath(); }

  // Starts a monitor on a queue of its own, recording each report and the queue it came on.
  std::shared_ptr<PathMonitor> startRecording(std::vector<Path>& reports,
                                              std::vector<std::string>& labels) {
    // The handler keeps references to both vectors, so they must outlive the monitor. The tests
    // declare them before it, and locals are destroyed in reverse order. The handler is set before
    // start() so that the first report finds it.
    auto monitor = PathMonitor::create();
    monitor->setUpdateHandler([&](const Path& path) {
      reports.push_back(path);
      labels.push_back(dispatch::currentQueueLabel());
    });
    monitor->start(dispatch::Queue::serial("com.orvane.test.path"));
    return monitor;
  }
};

TEST_F(PathMonitorTest, ReportsTheForcedPathAtStartAndOnEveryChange) {
  std::vector<Path> reports;
  std::vector<std::string> labels;
  auto monitor = startRecording(reports, labels);
  EXPECT_TRUE(reports.empty());  // posted, not inline
  EXPECT_TRUE(env.runUntilIdle());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].status, PathStatus::Satisfied);
  EXPECT_TRUE(reports[0].usesInterfaceType(InterfaceType::Wifi));
  EXPECT_EQ(labels[0], "com.orvane.test.path");
  EXPECT_FALSE(monitor->isWatching());

  Path both = Path::satisfied(InterfaceType::Wifi);
  both.availableInterfaces.push_back({"pdp_ip0", InterfaceType::Cellular});
  // The last two changes are equal, and all four are forced before the loop runs. The total of
  // five reports, one from the start and four from here, shows that changes are neither merged nor
  // dropped as duplicates.
  const Path changes[] = {Path::unsatisfied(), Path::satisfied(InterfaceType::Cellular), both,
                          both};
  for (const auto& path : changes) PathMonitor::Sandbox::forcePath(path);
  EXPECT_TRUE(env.runUntilIdle());
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[1].status, PathStatus::Unsatisfied);
  EXPECT_TRUE(reports[1].availableInterfaces.empty());
  EXPECT_TRUE(reports[2].usesInterfaceType(InterfaceType::Cellular));
  EXPECT_TRUE(reports[2].isExpensive);
  EXPECT_FALSE(reports[2].usesInterfaceType(InterfaceType::Wifi));
  EXPECT_TRUE(reports[3].usesInterfaceType(InterfaceType::Wifi) &&
              reports[3].usesInterfaceType(InterfaceType::Cellular));
  EXPECT_EQ(reports[4], both);
  EXPECT_EQ(monitor->currentPath(), both);
  EXPECT_FALSE(monitor->isWatching());

  monitor->cancel();
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_EQ(reports.size(), 5u);
  monitor->start(dispatch::mainQueue());  // a cancelled monitor stays cancelled
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_EQ(reports.size(), 5u);
}

TEST_F(PathMonitorTest, MapsHostInterfacesToAPath) {
  using Host = PathMonitor::HostInterface;
  // Apart from the name, noCarrier and noAddress each differ from wired in a single flag, so the
  // Unsatisfied case below shows that either flag is enough to keep an interface off the path.
  // wireless also differs in one flag, the last, and is reported as Wifi for it.
  const Host loopback{"lo", true, true, true, true, false};
  const Host wired{"eth0", true, true, false, true, false};
  const Host wireless{"wlan0", true, true, false, true, true};
  const Host down{"eth1", false, false, false, true, false};
  const Host noCarrier{"eth2", true, false, false, true, false};
  const Host noAddress{"eth3", true, true, false, false, false};

  struct Case {
    std::vector<Host> hosts;
    PathStatus status;
    std::vector<NetworkInterface> interfaces;
  };
  const Case cases[] = {
      {{}, PathStatus::Unsatisfied, {}},
      {{loopback}, PathStatus::Unsatisfied, {}},
      {{loopback, down, noCarrier, noAddress}, PathStatus::Unsatisfied, {}},
      {{loopback, wired}, PathStatus::Satisfied, {{"eth0", InterfaceType::WiredEthernet}}},
      {{wireless, down}, PathStatus::Satisfied, {{"wlan0", InterfaceType::Wifi}}},
      {{wired, wireless},
       PathStatus::Satisfied,
       {{"eth0", InterfaceType::WiredEthernet}, {"wlan0", InterfaceType::Wifi}}},
  };
  for (const auto& c : cases) {
    const Path path = PathMonitor::pathForHostInterfaces(c.hosts);
    EXPECT_EQ(path.status, c.status);
    EXPECT_EQ(path.availableInterfaces, c.interfaces);
    EXPECT_FALSE(path.isExpensive);
    EXPECT_FALSE(path.usesInterfaceType(InterfaceType::Loopback));
  }
}

TEST_F(PathMonitorTest, OnTheHostAMonitorWatchesUntilCancelledAndStopsWatchingWhenForced) {
  // Undoes the path that SetUp forced; otherwise the first report would be that Wi-Fi path and not
  // the host's.
  PathMonitor::Sandbox::clearForcedPath();
  std::vector<Path> reports;
  std::vector<std::string> labels;
  auto monitor = startRecording(reports, labels);
  ASSERT_TRUE(env.runUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0], PathMonitor::currentHostPath());
  for (const auto& interface : reports[0].availableInterfaces) {
    EXPECT_NE(interface.name, "lo");
  }
  const bool watching = monitor->isWatching();  // false only where netlink is not allowed

  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  EXPECT_FALSE(monitor->isWatching());
  ASSERT_TRUE(env.runUntil([&] { return reports.size() == 2; }));
  EXPECT_EQ(reports[1].status, PathStatus::Unsatisfied);

  // Lifting the forced path brings a third report and puts the monitor back in the watching state
  // it had before. Comparing with the saved value keeps the test valid where watching is not
  // possible.
  PathMonitor::Sandbox::clearForcedPath();
  EXPECT_EQ(monitor->isWatching(), watching);
  ASSERT_TRUE(env.runUntil([&] { return reports.size() == 3; }));
  monitor->cancel();
  EXPECT_FALSE(monitor->isWatching());
}

}  // namespace
}  // namespace orvane::platform

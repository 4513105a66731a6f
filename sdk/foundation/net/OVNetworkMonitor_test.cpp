#include "sdk/foundation/net/OVNetworkMonitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Singletons.h"
#include "platform/system/PathMonitor.h"
#include "sdk/foundation/net/QWNetworkReachabilityManager.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::InterfaceType;
using platform::NetworkInterface;
using platform::Path;
using platform::PathMonitor;
using platform::PathStatus;

class NetworkMonitorTest : public test::OrvaneTest {
 protected:
  QWNetworkReachabilityManager& reachability() {
    return QWNetworkReachabilityManager::sharedManager();
  }
  OVNetworkMonitor& monitor() { return OVNetworkMonitor::sharedManager(); }
};

Path pathOver(PathStatus status, const std::vector<InterfaceType>& types) {
  Path path;
  path.status = status;
  for (auto type : types) path.availableInterfaces.push_back(NetworkInterface{"if", type});
  return path;
}

TEST_F(NetworkMonitorTest, ForcedPathsGiveTheReachabilityAndMonitorStatuses) {
  EXPECT_EQ(reachability().networkReachabilityStatus(), QWReachabilityStatusUnknown);
  EXPECT_FALSE(reachability().isReachable());
  EXPECT_EQ(monitor().currentStatus(), OVNetworkStatusUnknown);

  std::vector<OVNetworkStatus> reported;
  monitor().setNetworkStatusChanged([&](OVNetworkStatus s) { reported.push_back(s); });
  monitor().startMonitoring();

  struct Case {
    const char* name;
    Path path;
    QWReachabilityStatus reachability;
    OVNetworkStatus monitor;
  };
  const Case cases[] = {
      {"wifi", Path::satisfied(InterfaceType::Wifi), 1, OVNetworkStatusWiFi},
      {"cellular", Path::satisfied(InterfaceType::Cellular), 2, OVNetworkStatusCellular},
      {"wifiAndCellular",
       pathOver(PathStatus::Satisfied, {InterfaceType::Cellular, InterfaceType::Wifi}), 1,
       OVNetworkStatusWiFi},
      {"wired", Path::satisfied(InterfaceType::WiredEthernet), 1, OVNetworkStatusWiFi},
      {"other", pathOver(PathStatus::Satisfied, {InterfaceType::Other}), 1, OVNetworkStatusWiFi},
      {"unsatisfied", Path::unsatisfied(), 0, OVNetworkStatusNone},
      {"requiresConnection", pathOver(PathStatus::RequiresConnection, {InterfaceType::Wifi}), 0,
       OVNetworkStatusNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.log().clear();
    PathMonitor::Sandbox::forcePath(c.path);
    env.runUntilIdle();
    EXPECT_EQ(reachability().networkReachabilityStatus(), c.reachability);
    EXPECT_EQ(reachability().isReachable(), c.reachability > 0);
    EXPECT_EQ(reachability().isReachableViaWiFi(), c.reachability == 1);
    EXPECT_EQ(reachability().isReachableViaWWAN(), c.reachability == 2);
    EXPECT_EQ(monitor().currentStatus(), c.monitor);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), c.monitor);
    EXPECT_TRUE(env.log().contains("[Network] 当前网络状态: " + std::to_string(c.monitor)));
  }
}

TEST_F(NetworkMonitorTest, StatusMappingTable) {
  EXPECT_EQ(OVNetworkMonitor::statusForReachability(0), 0);
  EXPECT_EQ(OVNetworkMonitor::statusForReachability(1), 2);
  EXPECT_EQ(OVNetworkMonitor::statusForReachability(2), 1);
  EXPECT_EQ(OVNetworkMonitor::statusForReachability(-1), -1);
  EXPECT_EQ(OVNetworkMonitor::statusForReachability(7), -1);
}

TEST_F(NetworkMonitorTest, RegistrationsAndRepeatedReports) {
  EXPECT_FALSE(reachability().addReachabilityStatusChangeBlock(nullptr).has_value());
  EXPECT_EQ(reachability().registeredBlockCount(), 0u);

  monitor().startMonitoring();
  monitor().startMonitoring();
  EXPECT_EQ(reachability().registeredBlockCount(), 1u) << "a second start never registers twice";

  int calls = 0;
  std::optional<std::string> id;
  id = reachability().addReachabilityStatusChangeBlock([&](QWReachabilityStatus) {
    ++calls;
    // A callback may change the registrations while the others are being called.
    reachability().removeReachabilityStatusChangeBlockWithIdentifier(id);
  });
  ASSERT_TRUE(id.has_value());
  env.runUntilIdle();
  calls = 0;
  id = reachability().addReachabilityStatusChangeBlock([&](QWReachabilityStatus) { ++calls; });
  reachability().updateReachabilityStatusWithPath(Path::satisfied(InterfaceType::Wifi));
  reachability().updateReachabilityStatusWithPath(Path::satisfied(InterfaceType::Wifi));
  EXPECT_EQ(calls, 0) << "callbacks run on the main queue";
  env.runUntilIdle();
  EXPECT_EQ(calls, 2) << "every report, also when nothing changed";

  monitor().stopMonitoring();
  EXPECT_EQ(reachability().pathMonitor(), nullptr);
  EXPECT_EQ(reachability().registeredBlockCount(), 1u);
  EXPECT_EQ(reachability().networkReachabilityStatus(), 1) << "the last status stays";
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  env.runUntilIdle();
  EXPECT_EQ(reachability().networkReachabilityStatus(), 1) << "no reports once stopped";
  EXPECT_EQ(calls, 2);
  reachability().removeReachabilityStatusChangeBlockWithIdentifier(std::nullopt);
  reachability().removeReachabilityStatusChangeBlockWithIdentifier(id);
  EXPECT_EQ(reachability().registeredBlockCount(), 0u);
}

}  // namespace
}  // namespace orvane

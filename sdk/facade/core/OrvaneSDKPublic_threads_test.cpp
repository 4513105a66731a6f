#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "testing/TestEnvironment.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane {
namespace {

class OrvaneSDKPublicThreadsTest : public test::OrvaneTest {};

TEST_F(OrvaneSDKPublicThreadsTest, ManyThreadsGetOneFacadeMadeOnce) {
  test::writeBundleConfig(env.dataDirectory() / "bundle", {{"sdk_app_id", "app-9"}});
  test::CountedMethod prefetch("OVInAppPurchaseManager", "prefetchIAPProductInfoIfNeeded");
  std::atomic<bool> go{false};
  std::vector<const OrvaneSDKPublic*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      seen[i] = &OrvaneSDKPublic::sharedInstance();
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::set<const OrvaneSDKPublic*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen.front(), &OrvaneSDKPublic::sharedInstance());
  EXPECT_EQ(prefetch.calls(), 1) << "creation ran once";
}

}  // namespace
}  // namespace orvane

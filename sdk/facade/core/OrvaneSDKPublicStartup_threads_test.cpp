/*
 * Runs a complete SDK start-up against a local HTTP server on a real scheduler while four worker
 * threads push silent-login notifications and attributions into it. The launch block sits on the
 * main queue and raises `ready` once the facade is configured; the workers hold back until then. A
 * repeating main-queue timer samples the login state and stops the run loop when the expected
 * result is in. The journal and the gate state are checked after the workers and the Adjust
 * threads have been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/Timer.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/net/QWNetworkReachabilityManager.h"
#include "testing/HttpTestServer.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/ConsentTestSupport.h"
#include "testing/support/FacadeTestSupport.h"
#include "testing/support/OVAdjustTestSupport.h"
#include "testing/support/RealSchedulerScope.h"
#include "testing/support/StartupTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
namespace dispatch = platform::dispatch;
using platform::vendors::SandboxDelivery;
using platform::vendors::adjust::AdjustSandbox;

class OrvaneSDKPublicStartupThreadsTest : public test::LocalServersTest {};

// Login answers reach the facade from the network thread, forced silent logins are posted from
// several threads, and attributions arrive from Adjust's threads and others while the gate
// waits: one service starts, once, and the login state is read on the main thread throughout.
TEST_F(OrvaneSDKPublicStartupThreadsTest, LoginAnswersAndAttributionsFromOtherThreads) {
  test::RealSchedulerScope scheduler(env);
  test::writeBundleConfig(env.dataDirectory() / "bundle", {{"sdk_app_id", "app-9"}});
  server.on("POST", "/player/api/v1/auth/login",
            test::Response::json({{"code", 200},
                                  {"message", "ok"},
                                  {"data", {{"uuid", "U-1"}, {"device_uuid", "DEV-1"}}}}));
  // Each strategy answer asks for the gate again, which a gate already entered ignores.
  server.on("POST", "/api/qsdk/adStrategy",
            test::Response::json(test::strategyAnswer({test::enabledSceneJson(
                "SCENE_SDK_CONFIG", {{"sdk_config_sdk_type", "IS&MAX"}})})));
  test::StartupFakes fakes;
  test::ConsentApplication app;

  // The two flags cross threads and are atomic. `stateOnMain` is a plain integer because the poll
  // timer writes it on the main queue and `done` reads it on that same thread.
  std::atomic<bool> ready{false};
  std::atomic<bool> stop{false};
  int64_t stateOnMain = OVLoginStateCodeNone;
  dispatch::mainQueue().async([&] {
    ASSERT_TRUE(app.launch());
    auto& sdk = OrvaneSDKPublic::sharedInstance();
    LXHTTPService::configureWithProductionURL(server.baseURL(), server.baseURL(), "K3y", "1.0",
                                              "1.0");
    LXHTTPService::switchToProduction();
    QWNetworkReachabilityManager::sharedManager().startMonitoring();
    OVAdjustManager::sharedManager().configureWithAppToken(test::kAdjustAppToken);
    sdk.initializeAdPlatformWithSDKType("IS&MAX");
    sdk.executeAutoLoginAndStrategyFlow();
    // Set last: a worker that sees true also sees the configuration done above.
    ready = true;
  });

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is copied because the loop variable changes; the rest is captured by reference, which
    // holds because the threads are joined before these locals go away.
    threads.emplace_back([&, t] {
      while (!ready.load()) std::this_thread::yield();
      auto sdk = OrvaneSDKPublic::sharedUnlessTearingDown();
      for (int i = 0; i < 20 && !stop.load(); ++i) {
        platform::NotificationCenter::defaultCenter().post("KVForceSilentLoginNotification");
        OVAdjustAttributionInfo attribution;
        // Mixes the two networks across workers and rounds: worker 0 sends AppLovin in rounds 0,
        // 3, 6 and so on, worker 1 from round 2, worker 2 from round 1. Over all 80 possible
        // rounds that makes 27 AppLovin attributions.
        attribution.network = (t + i) % 3 == 0 ? "AppLovin" : "Organic";
        if (sdk) {
          sdk->handleAttributionUpdate(attribution, "thread");
          sdk->onAdjustAttributionChanged(attribution);
          sdk->attributionInitState();
          sdk->latestNonAppLovinNetwork();
        }
        AdjustSandbox::fireAttributionChanged(test::adjustAttribution("Organic"),
                                              SandboxDelivery::realThread());
      }
    });
  }

  // Asks for exactly one scene-management start, so a second one turns the result false again and
  // fails the check after the loop.
  auto done = [&] {
    return fakes.journal->count("startSceneManagement") == 1 &&
           stateOnMain == OVLoginStateCodeLoginSuccess &&
           server.requestsTo("/api/qsdk/adStrategy").size() >= 1;
  };
  dispatch::Timer poll = dispatch::Timer::repeating(dispatch::mainQueue(), 5ms, [&] {
    if (auto sdk = OrvaneSDKPublic::sharedUnlessTearingDown()) {
      stateOnMain = sdk->latestLoginStateCode();
    }
    if (done()) dispatch::RunLoop::main().stop();
  });
  dispatch::Timer limit = dispatch::Timer::oneShot(dispatch::mainQueue(), 20s,
                                                   [] { dispatch::RunLoop::main().stop(); });
  dispatch::RunLoop::main().run();
  poll.cancel();
  limit.cancel();
  stop = true;
  // The workers go first: they fire Adjust deliveries on real threads, so once they are joined
  // they can add no more for joinThreads() to miss.
  for (auto& thread : threads) thread.join();
  AdjustSandbox::joinThreads();

  EXPECT_TRUE(done()) << ::testing::PrintToString(fakes.journal->lines());
  // Adding both counts catches one start of each service, 1 + 1 = 2, as well as a repeat of
  // either.
  const int starts = fakes.journal->count("initMAX") + fakes.journal->count("initIronSource");
  EXPECT_EQ(starts, 1) << ::testing::PrintToString(fakes.journal->lines());
  EXPECT_TRUE(fakes.journal->allOnMain());
  // Either end state is accepted, since thread timing decides the order in which the attributions
  // arrive.
  const auto state = OrvaneSDKPublic::sharedInstance().attributionInitState();
  EXPECT_TRUE(state == OVAttributionInitStateMaxInitialized ||
              state == OVAttributionInitStateFallbackInitialized)
      << state;
}

}  // namespace
}  // namespace orvane

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/Bundle.h"
#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"
#include "sdk/analytics/push/KVFCMPushService.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::vendors::SandboxDelivery;
using platform::vendors::firebase::FirebaseMessagingSandbox;

class KVFCMPushServiceThreadsTest : public test::OrvaneTest {};

// Token answers and refreshes that come from Firebase's own threads while the game reads the
// cached token.
TEST_F(KVFCMPushServiceThreadsTest, TokensFromOtherThreadsAreSafeToRead) {
  const auto bundle = env.dataDirectory() / "Game.app";
  std::filesystem::create_directories(bundle);
  std::ofstream(bundle / "GoogleService-Info.plist") << "<plist version=\"1.0\"><dict/></plist>";
  platform::Bundle::setMainBundlePath(bundle);
  FirebaseMessagingSandbox::setTokenDelivery(SandboxDelivery::realThread());

  auto& service = KVFCMPushService::sharedInstance();
  std::atomic<int> answered{0};
  for (int i = 0; i < 3; ++i) {
    service.initializeFirebaseMessagingWithCompletion([&](const KVFCMPushResult& result) {
      EXPECT_TRUE(result.success);
      ++answered;
    });
  }
  ASSERT_TRUE(env.runUntil([&] { return answered.load() == 3; }));
  for (int i = 0; i < 5; ++i) {
    // Each refresh comes from a thread of its own while the game reads; one at a time, so the
    // last one sent is the one kept.
    FirebaseMessagingSandbox::fireTokenRefresh("token-from-thread-" + std::to_string(i),
                                               SandboxDelivery::realThread());
    (void)service.getCurrentFCMToken();
    FirebaseMessagingSandbox::joinThreads();
    env.runUntilIdle();
  }
  EXPECT_EQ(service.getCurrentFCMToken(), "token-from-thread-4");
}

}  // namespace
}  // namespace orvane

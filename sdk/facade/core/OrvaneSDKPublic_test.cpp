#include "sdk/facade/core/OrvaneSDKPublic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/NotificationCenter.h"
#include "sdk/facade/core/FacadeClasses.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane {
namespace {

using test::RecordingDelegateReceiver;

class OrvaneSDKPublicTest : public test::OrvaneTest {
 protected:
  // Written before any test touches the facade, because creation loads this configuration. Version
  // 9.9.9 differs on purpose from the 1.0.0 the facade reports, so the two sources cannot be
  // confused.
  void SetUp() override {
    test::writeBundleConfig(env.dataDirectory() / "bundle",
                            {{"sdk_app_id", "app-9"}, {"sdk_version", "9.9.9"}});
  }

  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  // The facade made, then logging on, as at launch (the utilities' start-up sets the release
  // log level).
  static OrvaneSDKPublic& loggingFacade() {
    OrvaneSDKPublic& made = facade();
    KVLogUtils::enableLog(true);
    return made;
  }

  // The index of the first log line holding `fragment`, or -1.
  int lineOf(std::string_view fragment) {
    // Queued work runs first so that its log lines are counted too. A match on the very first line
    // gives 0, which is why callers test for at least 0 and not for a true value.
    env.runUntilIdle();
    const auto lines = env.log().lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(fragment) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(OrvaneSDKPublicTest, CreationRunsItsStepsInOrder) {
  std::vector<std::string> steps;
  // The consent manager is looked up once the utilities (the release log settings) are in place.
  auto compliance = std::make_shared<RecordingDelegateReceiver>("OVComplianceManager", nullptr);
  // The factory runs when the manager is looked up, so the log level it reads is the level at that
  // step of creation. Warning is the level the utilities set, and finding it proves that they came
  // first.
  platform::ClassRegistry::shared().registerInstance<OVAdDelegateReceiverByName>(
      "OVComplianceManager", [&]() -> std::shared_ptr<OVAdDelegateReceiverByName> {
        steps.push_back(KVLogUtils::currentLogLevel() == KVLogLevelWarning ? "utilities, compliance"
                                                                           : "compliance");
        return compliance;
      });
  // Reads the configuration state at the moment of the call, so the recorded text shows whether
  // loading came before the prefetch.
  test::CountedMethod prefetch("OVInAppPurchaseManager", "prefetchIAPProductInfoIfNeeded", [&] {
    steps.push_back(OVConfigReader::sharedInstance().isConfigLoaded() ? "configuration, prefetch"
                                                                      : "prefetch");
  });

  facade();
  // An exact match, so a swapped, missing or repeated step fails as well as one that ran too
  // early.
  EXPECT_EQ(steps, (std::vector<std::string>{"utilities, compliance", "configuration, prefetch"}));
  EXPECT_EQ(prefetch.calls(), 1);
  EXPECT_EQ(facade().complianceManager(), compliance);
  EXPECT_EQ(lineOf("配置文件加载失败"), -1);

  // The forced-login notification is observed from creation.
  KVLogUtils::enableLog(true);
  platform::NotificationCenter::defaultCenter().post("KVForceSilentLoginNotification", nullptr,
                                                     {{"reason", "token"}});
  EXPECT_GE(lineOf("[OrvaneSDKPublic] 收到强制静默登录通知，开始静默登录"), 0);
}

TEST_F(OrvaneSDKPublicTest, AMissingConfigurationDoesNotStopCreation) {
  test::writeBundleConfig(env.dataDirectory() / "bundle", Json::object());
  // SetUp had already written a configuration, so the file is deleted to make loading fail while
  // the bundle directory remains.
  std::filesystem::remove(env.dataDirectory() / "bundle" / "sdk_config_mediation.json");
  test::CountedMethod prefetch("OVInAppPurchaseManager", "prefetchIAPProductInfoIfNeeded");
  facade();
  EXPECT_GE(lineOf("[OrvaneSDKPublic] ❌ 配置文件加载失败，继续初始化"), 0);
  // The prefetch still happens once although no configuration was loaded: a failed load is logged
  // and creation carries on.
  EXPECT_EQ(prefetch.calls(), 1);
  EXPECT_FALSE(OVConfigReader::sharedInstance().isConfigLoaded());
  EXPECT_FALSE(facade().complianceManager()) << "no consent area in this build";
}

TEST_F(OrvaneSDKPublicTest, WithoutThePurchaseAreaThePrefetchIsSkipped) {
  facade();
  // Nothing registers the purchase manager here, so creation has to log the skip instead of
  // calling it. Logging is not turned on either, so the line must appear at the level creation
  // leaves.
  EXPECT_GE(
      lineOf("[OrvaneSDKPublic] 未找到OVInAppPurchaseManager prefetchIAPProductInfoIfNeeded，跳过"),
      0);
}

TEST_F(OrvaneSDKPublicTest, StateAfterCreation) {
  // Logging is on from here because the debug-mode lines are looked up at the end of the test.
  loggingFacade();
  EXPECT_FALSE(facade().isSDKInitialized());
  EXPECT_FALSE(facade().isComplianceCompleted());
  EXPECT_FALSE(facade().isDebugModeEnabled());
  EXPECT_FALSE(facade().activeSDKType());
  EXPECT_FALSE(facade().adDelegate());
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateIdle);
  EXPECT_EQ(facade().attributionGateTimeoutSeconds(), 5.0);
  EXPECT_EQ(facade().latestLoginStateCode(), -1);
  EXPECT_EQ(facade().sdkVersion(), "1.0.0") << "whatever the configuration says";
  EXPECT_EQ(OVConfigReader::sharedInstance().sdkVersion(), "9.9.9");

  facade().setDebugModeEnabled(true);
  EXPECT_TRUE(facade().isDebugModeEnabled());
  EXPECT_GE(lineOf("[OrvaneSDKPublic] 调试模式: enabled"), 0);
  facade().setDebugModeEnabled(false);
  EXPECT_FALSE(facade().isDebugModeEnabled());
  EXPECT_GE(lineOf("[OrvaneSDKPublic] 调试模式: disabled"), 0);
}

TEST_F(OrvaneSDKPublicTest, AttributionStatesHaveNames) {
  // The states with names run from 0 to 3; 4 and -1 sit just outside on either side and must both
  // give "unknown".
  const std::vector<std::pair<int64_t, std::string>> table = {
      {0, "idle"},    {1, "waiting"}, {2, "fallback_initialized"}, {3, "max_initialized"},
      {4, "unknown"}, {-1, "unknown"}};
  for (const auto& [state, name] : table) {
    EXPECT_EQ(OrvaneSDKPublic::stringFromAttributionState(state), name) << state;
  }
}

TEST_F(OrvaneSDKPublicTest, TheDelegateReachesEveryManagerInOrder) {
  auto order = std::make_shared<std::vector<std::string>>();
  // This list is the expected order of the fan-out, not just a set of names: moving an entry in
  // the facade means moving it here.
  const std::vector<std::string> names = {
      "OVInterstitialManager",    "OrvaneMAXInterstitialManager",
      "OVBannerManager",          "OrvaneMAXBannerManager",
      "OVRewardedVideoManager",   "OrvaneMAXRewardedVideoManager",
      "OrvaneMAXNativeADManager", "OVNativeAdManager",
      "OVInAppPurchaseManager",   "OVProductManager",
      "OVInAppVerifyManager",     "OVComplianceManager"};
  // Registered in another order than the fan-out's.
  std::vector<std::shared_ptr<RecordingDelegateReceiver>> receivers;
  // Registering from last to first means that a fan-out which merely followed registration order
  // would produce the reverse of names and fail.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    receivers.push_back(RecordingDelegateReceiver::install(*it, order));
  }
  auto delegate = std::make_shared<OVAdDelegate>();
  loggingFacade().setAdDelegate(delegate);
  // Each receiver adds its name when it is called, so equality also shows that one set call
  // reaches each manager exactly once.
  EXPECT_EQ(*order, names);
  EXPECT_EQ(facade().adDelegate(), delegate);
  for (const auto& receiver : receivers) EXPECT_EQ(receiver->delegate(), delegate);
  EXPECT_GE(lineOf("[OrvaneSDKPublic] 广告代理已设置"), 0);
  EXPECT_GE(lineOf("[OrvaneSDKPublic] 广告代理已同步到所有管理器"), 0);

  // A later delegate replaces it everywhere; none clears it everywhere.
  auto second = std::make_shared<OVAdDelegate>();
  facade().setAdDelegate(second);
  for (const auto& receiver : receivers) EXPECT_EQ(receiver->delegate(), second);
  facade().setAdDelegate(nullptr);
  EXPECT_FALSE(facade().adDelegate());
  for (const auto& receiver : receivers) {
    EXPECT_FALSE(receiver->delegate());
    // Three calls each: the first delegate, the second, and the null one. Clearing is therefore a
    // real call with null, and creation by itself passes no delegate on.
    EXPECT_EQ(receiver->calls(), 3);
  }
  EXPECT_GE(lineOf("[OrvaneSDKPublic] 广告代理已清除"), 0);
}

TEST_F(OrvaneSDKPublicTest, UnregisteredManagersAreSkippedAndLaterOnesJoin) {
  auto order = std::make_shared<std::vector<std::string>>();
  auto banner = RecordingDelegateReceiver::install("OVBannerManager", order);
  // Creation looks for the consent manager and finds none, so the later set call has to look again
  // for it to join.
  facade();  // made before the consent area registers
  auto delegate = std::make_shared<OVAdDelegate>();
  facade().setAdDelegate(delegate);
  EXPECT_EQ(*order, std::vector<std::string>{"OVBannerManager"});

  auto compliance = RecordingDelegateReceiver::install("OVComplianceManager", order);
  auto product = RecordingDelegateReceiver::install("OVProductManager", order);
  facade().setAdDelegate(delegate);
  // The list keeps growing over both set calls: one name from the first, three from the second.
  // The product manager comes before the consent manager although it registered after it, since
  // the fan-out's own order decides.
  EXPECT_EQ(*order, (std::vector<std::string>{"OVBannerManager", "OVBannerManager",
                                              "OVProductManager", "OVComplianceManager"}));
  EXPECT_EQ(compliance->delegate(), delegate);
  EXPECT_EQ(facade().complianceManager(), compliance) << "kept once found";
  // The delegate is held weakly, by the facade and the managers.
  delegate.reset();
  EXPECT_FALSE(facade().adDelegate());
  EXPECT_FALSE(banner->delegate());
}

TEST_F(OrvaneSDKPublicTest, LowerAreasReachTheFacadeByName) {
  // Making the facade is not enough to be found by name; registerClasses has to run first.
  EXPECT_FALSE(platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic"));
  facade::registerClasses(platform::ClassRegistry::shared());
  auto byName = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic");
  ASSERT_TRUE(byName);
  // The cast converts the facade to the interface type first, since a base part may sit at another
  // address than the whole object. Equality then shows that the lookup returns the shared facade
  // and not a second one.
  EXPECT_EQ(byName.get(), static_cast<OrvaneSDKPublicByName*>(&facade()));
  EXPECT_FALSE(byName->activeSDKType());
  // Selectors are matched as text, with the leading dash and a colon for each argument, so these
  // strings have to agree with the registered ones exactly.
  for (const char* selector : {"-executeStrategyAPIs", "-executeAutoLoginAndStrategyFlow",
                               "-startNetworkMonitoringWithCallback:", "-activeSDKType"}) {
    EXPECT_TRUE(platform::ClassRegistry::shared().responds("OrvaneSDKPublic", selector))
        << selector;
  }
  // What later areas add answers its default until the facade implements it.
  EXPECT_FALSE(byName->isRemoveAd(1));
  EXPECT_EQ(byName->fetchIPGeo(), "");
  // Checks that the key is present and leaves its value open.
  EXPECT_TRUE(byName->getNetworkInfo().contains("network_available"));
  EXPECT_TRUE(platform::ClassRegistry::shared().responds("OrvaneSDKPublic",
                                                         "-reportEventWithName:parameters:"));
}

}  // namespace
}  // namespace orvane

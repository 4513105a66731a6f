#include "sdk/analytics/services/OVAdjustManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Description.h"
#include "platform/base/Json.h"
#include "platform/base/format.h"
#include "platform/system/Bundle.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVAdjustClasses.h"
#include "sdk/analytics/services/OVAppAdjustDelegate.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "testing/support/OVAdjustTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::vendors::adjust::AdjustAttribution;
using platform::vendors::adjust::AdjustEnvironment;
using platform::vendors::adjust::AdjustEventSuccess;
using platform::vendors::adjust::AdjustLogLevel;
using platform::vendors::adjust::AdjustSandbox;
using test::adjustAttribution;
using test::kAdjustAppToken;
using test::kAdjustAppTokenFingerprint;

constexpr int64_t kStart = test::TestEnvironment::kStartWallMillis;

class OVAdjustManagerTest : public test::AdjustTestBase {
 protected:
  // What each waiter heard, by waiter.
  OVAdjustManager::AttributionCallback waiter(std::vector<std::string>& heard) {
    return [&heard](bool hasAttribution) { heard.push_back(hasAttribution ? "YES" : "NO"); };
  }

  void applyEventMapping(const Json& mapping) {
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(
        KVSDKStartupConfig::configFromDictionary(Json{{"sdk_config_adjust_event", mapping}}));
  }

  std::vector<std::string> trackedTokens() {
    std::vector<std::string> tokens;
    for (const auto& event : trackedEvents()) tokens.push_back(event.eventToken);
    return tokens;
  }
};

// Two waiters 30 seconds apart share the second one's deadline and hear NO once each.
TEST_F(OVAdjustManagerTest, WaitersShareTheLatestDeadlineAndHearNoOnceEach) {
  auto& manager = startManager();
  std::vector<std::string> first, second;
  manager.setAttributionCallback(waiter(first));
  EXPECT_EQ(linesContaining(orvane::format(
                "[Adjust][Trace] 开始等待归因 ts_ms=%lld (距 init +0ms) timeout=60.0s", kStart)),
            1u);
  env.advance(30s);
  manager.setAttributionCallback(waiter(second));
  EXPECT_EQ(manager.pendingAttributionCallbackCount(), 2u);

  env.advance(59s);  // 89 s: the first waiter's own deadline has passed, the shared one not
  EXPECT_TRUE(first.empty());
  EXPECT_TRUE(delegate->heard().empty());

  env.advance(1s);
  EXPECT_EQ(first, std::vector<std::string>{"NO"});
  EXPECT_EQ(second, std::vector<std::string>{"NO"});
  EXPECT_EQ(delegate->heard(), std::vector<std::string>{"callBack:NO"});
  EXPECT_TRUE(delegate->allOnMainThread());
  EXPECT_EQ(linesContaining("[Adjust] Attribution callback timeout after 60.0 seconds"), 1u);
  EXPECT_EQ(linesContaining(orvane::format(
                "[Adjust][Trace] 归因等待超时 ts_ms=%lld (等待 +60000ms, 距 init +90000ms)",
                kStart + 90000)),
            1u);
  EXPECT_EQ(manager.pendingAttributionCallbackCount(), 0u);
  EXPECT_FALSE(manager.hasAttributionCallback());

  // Nothing fires twice, and a late attribution reaches only the delegate.
  env.advance(120s);
  AdjustSandbox::fireAttributionChanged(adjustAttribution("Organic"));
  env.runUntilIdle();
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(linesContaining("Attribution callback timeout"), 1u);
}

// An attribution answers every waiter YES on the main queue, then tells the delegate, and the
// time-out can no longer fire.
TEST_F(OVAdjustManagerTest, AttributionAnswersEveryWaiterOnceAndStopsTheTimeout) {
  auto& manager = startManager();
  int extra = 0;
  manager.setAdjustCallBackBlcok([&](bool hasAttribution) { extra += hasAttribution ? 1 : 100; });
  std::vector<std::string> first, second;
  manager.setAttributionCallback(waiter(first));
  env.advance(10s);
  manager.setAttributionCallback(waiter(second));
  env.advance(5s);

  AdjustSandbox::fireAttributionChanged(adjustAttribution("Facebook", "summer", "video-1", "g1"));
  env.runUntilIdle();
  EXPECT_EQ(first, std::vector<std::string>{"YES"});
  EXPECT_EQ(second, std::vector<std::string>{"YES"});
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(delegate->heard(),
            (std::vector<std::string>{"callBack:YES",
                                      "changed:<OVAdjustAttributionInfo: campaign=summer, "
                                      "creative=video-1, network=Facebook, adgroup=g1, "
                                      "isOrganic=NO>"}));
  EXPECT_TRUE(delegate->allOnMainThread());
  EXPECT_FALSE(manager.isAttributionTimeoutTimerActive());
  EXPECT_EQ(linesContaining(orvane::format(
                "[Adjust][Trace] 收到归因回调 ts_ms=%lld (等待 +5000ms, 距 init +15000ms)",
                kStart + 15000)),
            1u);

  env.advance(120s);
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(delegate->heard().size(), 2u);
  EXPECT_EQ(linesContaining("Attribution callback timeout"), 0u);
  ASSERT_TRUE(manager.getCurrentAttribution());
  EXPECT_EQ(manager.getCurrentAttribution()->campaign, "summer");
  EXPECT_EQ(manager.getUserPropertyCampaign(), "summer");
}

// A later attribution without campaign or creative keeps the last ones seen.
TEST_F(OVAdjustManagerTest, CampaignAndCreativeKeepTheLastValuesSeen) {
  auto& manager = startManager();
  AdjustSandbox::fireAttributionChanged(
      adjustAttribution("Facebook", "spring", "creative-abcdefghij-0123"));  // 24 characters
  env.runUntilIdle();
  EXPECT_EQ(manager.getUserPropertyCreative(), "creative-abcdefghij-");
  EXPECT_EQ(manager.adjustCreative(), "creative-abcdefghij-0123");

  AdjustSandbox::fireAttributionChanged(adjustAttribution("Organic"));
  env.runUntilIdle();
  EXPECT_EQ(manager.getUserPropertyCampaign(), "spring");
  EXPECT_EQ(manager.getUserPropertyCreative(), "creative-abcdefghij-0123");
  EXPECT_TRUE(manager.getCurrentAttribution()->isOrganic);
}

TEST_F(OVAdjustManagerTest, CreativeUserPropertyIsCutToTwentyCharacters) {
  struct Case {
    std::string creative;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst"},  // 25
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},       // exactly 20
      {"short", "short"},
      // Characters, not bytes; a character outside the basic plane counts twice and is never cut.
      {"广告素材一二三四五六七八九十甲乙丙丁戊己庚", "广告素材一二三四五六七八九十甲乙丙丁戊己"},
      {"abcdefghijklmnopqrs😀x", "abcdefghijklmnopqrs"},
  };
  auto& manager = startManager();
  for (const auto& c : cases) {
    AdjustSandbox::fireAttributionChanged(adjustAttribution("Facebook", "c", c.creative));
    env.runUntilIdle();
    EXPECT_EQ(manager.getUserPropertyCreative(), c.expected) << c.creative;
  }
}

TEST_F(OVAdjustManagerTest, AttributionRecordForms) {
  struct Case {
    std::optional<std::string> network;
    bool organic;
  };
  const std::vector<Case> cases = {{"Organic", true},   {"organic", false},    {"ORGANIC", false},
                                   {" Organic", false}, {std::nullopt, false}, {"Facebook", false}};
  for (const auto& c : cases) {
    const auto info = OVAdjustAttributionInfo::attributionInfoWithAttribution(
        adjustAttribution(c.network, "camp"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->isOrganic, c.organic) << c.network.value_or("(none)");
  }
  EXPECT_FALSE(OVAdjustAttributionInfo::attributionInfoWithAttribution(std::nullopt));

  const auto info = OVAdjustAttributionInfo::initWithAttribution(adjustAttribution("Organic"));
  EXPECT_EQ(info.toDictionary().dump(),
            R"({"campaign":"","creative":"","network":"Organic","adgroup":"","isOrganic":true})");
  EXPECT_EQ(info.description(),
            "<OVAdjustAttributionInfo: campaign=nil, creative=nil, network=Organic, adgroup=nil, "
            "isOrganic=YES>");
}

TEST_F(OVAdjustManagerTest, MappingTextSkipsMalformedItemsAndTheLastKeyWins) {
  auto& manager = OVAdjustManager::sharedManager();
  manager.updateConfiguredEventMapping(
      "\n  level_win_1 :  tokA  ;noColon;a:b:c; :tokE;level_win_1:tokB ; ;purchase_x:\t");
  EXPECT_EQ(manager.configuredEventMap(),
            (std::map<std::string, std::string>{{"level_win_1", "tokB"}}));
  EXPECT_EQ(linesContaining("[Adjust] 配置化事件映射已更新: 1"), 1u);

  // The same text again (blanks aside) changes nothing and logs nothing.
  manager.updateConfiguredEventMapping(
      "level_win_1 :  tokA  ;noColon;a:b:c; :tokE;level_win_1:tokB ; ;purchase_x:");
  EXPECT_EQ(linesContaining("配置化事件映射已更新"), 1u);

  // Empty and non-string values clear it, logged once.
  manager.updateConfiguredEventMapping(Json("  "));
  manager.updateConfiguredEventMapping(Json(42));
  manager.updateConfiguredEventMapping(Json(nullptr));
  EXPECT_TRUE(manager.configuredEventMap().empty());
  EXPECT_EQ(linesContaining("[Adjust] 配置化事件映射已清空"), 1u);
  EXPECT_EQ(manager.configuredEventRaw(), "");
}

TEST_F(OVAdjustManagerTest, LevelWinAndPurchaseLookUpTheSwitchesMapping) {
  auto& manager = startManager();
  applyEventMapping("level_win_3:tokL3;purchase_gem.pack:tokP1");

  // Below level 1 nothing is looked up, not even the switches.
  EXPECT_FALSE(manager.trackConfiguredLevelWinEvent(0));
  EXPECT_FALSE(manager.trackConfiguredLevelWinEvent(-3));
  EXPECT_EQ(manager.configuredEventRaw(), "");

  struct Case {
    Json productId;
    bool found;
  };
  const std::vector<Case> purchases = {{"gem.pack", true}, {"  gem.pack \n", true},
                                       {"   ", false},     {"gem", false},
                                       {Json(7), false},   {Json::object(), false}};
  for (const auto& c : purchases) {
    EXPECT_EQ(manager.trackConfiguredPurchaseEventWithProductId(c.productId), c.found)
        << c.productId.dump();
  }
  EXPECT_TRUE(manager.trackConfiguredLevelWinEvent(3));
  EXPECT_FALSE(manager.trackConfiguredLevelWinEvent(4));
  EXPECT_EQ(trackedTokens(), (std::vector<std::string>{"tokP1", "tokP1", "tokL3"}));
  EXPECT_EQ(linesContaining("[Adjust] 内购配置事件上报: purchase_gem.pack -> tokP1"), 2u);
  EXPECT_EQ(linesContaining("[Adjust] 关卡胜利配置事件上报: level_win_3 -> tokL3"), 1u);
  EXPECT_EQ(linesContaining("配置化事件映射已更新"), 1u);

  // A changed switch takes effect on the next call.
  applyEventMapping("level_win_4:tokL4");
  EXPECT_TRUE(manager.trackConfiguredLevelWinEvent(4));
  EXPECT_FALSE(manager.trackConfiguredLevelWinEvent(3));
  EXPECT_EQ(trackedTokens().back(), "tokL4");
}

// Without a start the lookups still answer, but nothing reaches Adjust.
TEST_F(OVAdjustManagerTest, TrackingBeforeTheStartIsRefused) {
  auto& manager = OVAdjustManager::sharedManager();
  applyEventMapping("level_win_2:tokL2");
  EXPECT_TRUE(manager.trackConfiguredLevelWinEvent(2));
  manager.trackAdjustEvent("tok1");
  manager.trackAdjustEvent("tok2", Json{{"k", "v"}});
  std::optional<std::pair<bool, std::optional<std::string>>> outcome;
  manager.trackAdjustEvent("tok3", [&](bool success, const std::optional<std::string>& message) {
    outcome.emplace(success, message);
  });
  EXPECT_FALSE(outcome);  // on the main queue, not inline
  env.runUntilIdle();
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->first);
  EXPECT_EQ(outcome->second, "Adjust not initialized");
  EXPECT_EQ(linesContaining("[Adjust] Cannot track event, Adjust not initialized"), 3u);
  EXPECT_EQ(linesContaining("[Adjust] Cannot track event: Adjust not initialized"), 1u);
  EXPECT_EQ(AdjustSandbox::recorder().count("trackEvent"), 0u);
  EXPECT_FALSE(manager.isAdjustInitialized());
}

TEST_F(OVAdjustManagerTest, TrackingSendsPartnerParametersAsTexts) {
  auto& manager = startManager();
  manager.trackAdjustEvent("", Json::object());
  EXPECT_EQ(linesContaining("[Adjust] Event token is required"), 1u);

  manager.trackAdjustEvent("tokX", Json{{"level", 12}, {"vip", true}, {"name", "Ann"}});
  std::optional<bool> success;
  manager.trackAdjustEvent("tokY", [&](bool ok, const std::optional<std::string>& message) {
    success = ok && !message;
  });
  env.runUntilIdle();
  EXPECT_EQ(success, true);
  const auto events = trackedEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].eventToken, "tokX");
  EXPECT_EQ(events[0].partnerParameters["level"], "12");
  EXPECT_EQ(events[0].partnerParameters["vip"], "1");
  EXPECT_EQ(events[0].partnerParameters["name"], "Ann");
  EXPECT_EQ(events[1].eventToken, "tokY");
  EXPECT_EQ(linesContaining("[Adjust] Event tracked asynchronously: tokY"), 1u);
}

TEST_F(OVAdjustManagerTest, StartsOnceWithTheFirstTokenAndTheProductionSettings) {
  loadAdjustConfig();
  auto& manager = OVAdjustManager::sharedManager();
  manager.configureWithAppToken(std::nullopt);
  manager.configureWithAppToken("");
  EXPECT_EQ(linesContaining("[Adjust] App token is required for configuration"), 2u);
  EXPECT_FALSE(AdjustSandbox::isStarted());

  manager.configureWithAppToken(kAdjustAppToken);
  manager.configureWithAppToken("another-token-0123456789");
  env.runUntilIdle();
  EXPECT_TRUE(manager.isAdjustInitialized());
  EXPECT_EQ(manager.appToken(), kAdjustAppToken);
  EXPECT_EQ(manager.adjustInitTimestampMs(), kStart);
  EXPECT_EQ(linesContaining("[Adjust] Already initialized, skipping configuration"), 1u);
  EXPECT_EQ(AdjustSandbox::recorder().count("initSdk"), 1u);
  const auto config = AdjustSandbox::startedConfig();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->appToken, kAdjustAppToken);
  EXPECT_EQ(config->environment, AdjustEnvironment::Production);
  EXPECT_EQ(config->logLevel, AdjustLogLevel::Verbose);
  EXPECT_EQ(config->attConsentWaitingInterval, 10u);
  EXPECT_EQ(config->delegate.lock().get(), &OVAppAdjustDelegate::sharedInstance());

  EXPECT_EQ(linesContaining(orvane::format("[Adjust][Trace] initSdk 完成 ts_ms=%lld", kStart)), 1u);
  EXPECT_EQ(linesContaining(std::string("[Adjust] Configured with app token: ") +
                            kAdjustAppTokenFingerprint),
            1u);
}

TEST_F(OVAdjustManagerTest, MissingAppTokenLeavesAdjustUnstarted) {
  loadAdjustConfig(std::nullopt);
  OVAdjustManager::sharedManager().AdjustConfigInit();
  EXPECT_EQ(linesContaining("[Adjust] App Token 未配置，跳过初始化"), 1u);
  EXPECT_FALSE(AdjustSandbox::isStarted());
  EXPECT_FALSE(OVAdjustManager::sharedManager().isAdjustInitialized());
}

TEST_F(OVAdjustManagerTest, GlobalParametersCarryDigestsOfTheCountryAndTheLoginUUID) {
  startManager();
  const auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  ASSERT_TRUE(uuid);
  EXPECT_EQ(AdjustSandbox::globalPartnerParameters(),
            (Json{{"fb_country", KVEncryptUtils::sha256ForString("US")},
                  {"fb_external_id", KVEncryptUtils::sha256ForString(*uuid)}}));
  // The player profile adds the account binding beside the start's own parameter.
  EXPECT_TRUE(sameJson(AdjustSandbox::globalCallbackParameters(),
                       Json{{"sdk_version_name", "3.1.4"}, {"ta_account_id", *uuid}}))
      << AdjustSandbox::globalCallbackParameters().dump();
  // Lower-case hex.
  EXPECT_EQ(KVEncryptUtils::sha256ForString("US"),
            "9b202ecbc6d45c6d8901d989a918878397a3eb9d00e8f48022fc051b19d21a1d");
}

// The start hands the adid and the attribution to ThinkingData, the event pipeline and the player
// profile; neither the app token nor the adid appears whole in the log.
TEST_F(OVAdjustManagerTest, StartHandsTheAdidAndAttributionOn) {
  AdjustSandbox::setAttribution(adjustAttribution("Facebook", "spring", "cr1", "grp"));
  AdjustSandbox::setAdid("adid-0123456789abcdef");
  std::ofstream(env.dataDirectory() / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleShortVersionString</key><string>2.5.0</string>
<key>CFBundleIdentifier</key><string>com.orvane.demo</string>
</dict></plist>)";
  platform::Bundle::setMainBundlePath(env.dataDirectory());
  startManager();
  auto& manager = OVAdjustManager::sharedManager();

  ASSERT_TRUE(manager.getCurrentAttribution());
  EXPECT_EQ(manager.getCurrentAttribution()->network, "Facebook");
  const auto superProperties = thinkingArguments("setSuperProperties");
  ASSERT_FALSE(superProperties.empty());
  EXPECT_TRUE(
      sameJson(superProperties.front()["properties"], Json{{"version", "2.5.0"},
                                                           {"ditch_name", "com.orvane.demo"},
                                                           {"adjust_id", "adid-0123456789abcdef"}}))
      << superProperties.front().dump();

  // The start's own lines show the adid and the app token only as fingerprints.
  const std::string adidFingerprint = "len=21,prefix=adid-0,suffix=cdef";
  EXPECT_EQ(linesContaining("adjustid----" + adidFingerprint), 2u);  // both fetches
  EXPECT_EQ(linesContaining("主动获取归因----"), 1u);
  EXPECT_EQ(linesContaining("adid-0123456789abcdef"), 0u) << linesWith("adid-0123456789abcdef");
  EXPECT_EQ(linesContaining(kAdjustAppToken), 0u);

  // The event pipeline holds the adid and the attribution for every later event.
  auto& pipeline = KVEventReportManager::sharedManager();
  env.runUntilIdle();
  EXPECT_EQ(pipeline.snapshot().adjustId, "adid-0123456789abcdef");
  pipeline.trackEventWithName("probe", Json::object());
  env.runUntilIdle();
  const auto pending = pipeline.snapshot().pending;
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.back().rawAttributes.value("network", Json()), "Facebook");
  EXPECT_EQ(pending.back().rawAttributes.value("campaign", Json()), "spring");

  // The player profile is bound to the login UUID.
  const auto logins = thinkingArguments("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]["accountId"], KVKeychainUUIDManager::getOrCreateLoginUUID().value_or("?"));
  EXPECT_EQ(linesContaining("[Adjust] 已在初始化后同步账号ID至数数及Adjust"), 1u);
}

// Without an attribution at the start, the adid fetch asks again and hands over none.
TEST_F(OVAdjustManagerTest, AdidFetchAsksForTheAttributionAgainWhenNoneIsKnown) {
  startManager();
  EXPECT_EQ(linesContaining("再次获取归因----(null)"), 1u);
  EXPECT_FALSE(OVAdjustManager::sharedManager().getCurrentAttribution());
  EXPECT_EQ(KVEventReportManager::sharedManager().snapshot().adjustId, AdjustSandbox::kDefaultAdid);
}

// An attribution change reaches the player profile through the relay.
TEST_F(OVAdjustManagerTest, AttributionChangeReachesThePlayerProfile) {
  startManager();
  AdjustSandbox::fireAttributionChanged(adjustAttribution("Facebook", "camp-7"));
  env.runUntilIdle();
  Json profile = Json::object();
  for (const auto& call : thinkingArguments("userSetOnce")) profile.update(call["properties"]);
  EXPECT_EQ(profile.value("w_network", Json()), "Facebook") << profile.dump();
  EXPECT_EQ(profile.value("w_campaign", Json()), "camp-7") << profile.dump();
}

TEST_F(OVAdjustManagerTest, ByNameEntriesStartTheManagerAndRefuseANonStringId) {
  loadAdjustConfig();
  auto& registry = platform::ClassRegistry::shared();
  analytics::services::registerAdjustClasses(registry);
  EXPECT_TRUE(registry.responds("OVAdjustManager", "+sharedManager"));
  EXPECT_TRUE(registry.call("OVAdjustManager", "+sharedManager"));
  EXPECT_TRUE(registry.call("OVAdjustManager", "-AdjustConfigInit"));
  env.runUntilIdle();
  EXPECT_TRUE(AdjustSandbox::isStarted());

  // The commercial policy hands over purchase details; they are refused, the call still answers.
  const Json details = {{"product_id", "gem"}, {"price", 0.99}};
  EXPECT_EQ(registry.call("OVAdjustManager", "-adjustCustomEventWithCustomId:", {details}),
            Json(nullptr));
  EXPECT_EQ(registry.call("OVAdjustManager", "-adjustCustomEventWithCustomId:", {}), Json(nullptr));
  EXPECT_TRUE(trackedEvents().empty());
  EXPECT_EQ(linesContaining("[Adjust] adjustCustomEventWithCustomId is deprecated, use "
                            "trackAdjustEvent: instead"),
            2u);

  registry.call("OVAdjustManager", "-adjustCustomEventWithCustomId:", {Json("player-42")});
  const auto events = trackedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eventToken, kAdjustAppToken);
  EXPECT_EQ(events[0].partnerParameters["custom_id"], "player-42");
  EXPECT_EQ(linesContaining(kAdjustAppToken), 0u);
  EXPECT_EQ(linesContaining(std::string("[Adjust] Event tracked: ") + kAdjustAppTokenFingerprint),
            1u);
}

TEST_F(OVAdjustManagerTest, TrackingOutcomesAreLoggedWithoutTheAdid) {
  startManager();
  AdjustEventSuccess success;
  success.eventToken = "tok1";
  success.adid = "adid-0123456789abcdef";
  AdjustSandbox::fireEventTrackingSucceeded(success);
  env.runUntilIdle();
  EXPECT_EQ(linesContaining("[Adjust] Event tracking succeeded: "), 1u);
  EXPECT_EQ(linesContaining("len=21,prefix=adid-0,suffix=cdef"), 1u);
  EXPECT_EQ(linesContaining("adid-0123456789abcdef"), 0u);
}

// The relay holds observers weakly, adds each once, and calls them on its own queue.
TEST_F(OVAdjustManagerTest, RelayFansOutToLiveObserversOnItsQueue) {
  struct Listener : platform::vendors::adjust::AdjustDelegate {
    void eventTrackingSucceeded(const AdjustEventSuccess&) override {
      heard.push_back(platform::dispatch::currentQueueLabel());
    }
    std::vector<std::string> heard;
  };
  startManager();
  auto& relay = OVAppAdjustDelegate::sharedInstance();
  auto kept = std::make_shared<Listener>();
  auto dropped = std::make_shared<Listener>();
  relay.addObserver(kept);
  relay.addObserver(kept);
  relay.addObserver(dropped);
  relay.addObserver(std::weak_ptr<Listener>());
  env.runUntilIdle();
  std::weak_ptr<Listener> droppedWeak = dropped;
  dropped.reset();

  AdjustSandbox::fireEventTrackingSucceeded(AdjustEventSuccess{});
  env.runUntilIdle();
  EXPECT_EQ(kept->heard, std::vector<std::string>{OVAppAdjustDelegate::kQueueLabel});
  EXPECT_TRUE(droppedWeak.expired());

  int visited = 0;
  relay.enumerateObserversWithBlock([&](auto&) { ++visited; });
  EXPECT_EQ(visited, 2);  // the manager and the kept listener

  relay.removeObserver(kept);
  AdjustSandbox::fireEventTrackingSucceeded(AdjustEventSuccess{});
  env.runUntilIdle();
  EXPECT_EQ(kept->heard.size(), 1u);
}

}  // namespace
}  // namespace orvane

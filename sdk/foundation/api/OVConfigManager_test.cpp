#include "sdk/foundation/api/OVConfigManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/system/NetworkThread.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using std::chrono::seconds;

constexpr const char* kPath = "/ads/config.json";

struct Outcome {
  bool done = false;
  bool success = false;
  std::optional<Error> error;
  bool onMain = false;
};

class OVConfigManagerTest : public test::OrvaneTest {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()); }
  void TearDown() override {
    platform::NetworkThread::shutdown();
    server.stop();
  }

  OVConfigManager& manager() { return OVConfigManager::sharedManager(); }
  std::string url() const { return server.baseURL() + kPath; }

  static OVAdConfig localConfig() {
    OVAdConfig config("app-1");
    config.adUnitIds = {{"banner_main", "unit-banner"}, {"inter_win", "unit-inter"}};
    config.platformConfigs = {{"MAX", {{"sdkKey", "local"}}}};
    return config;
  }

  OVConfigManager::Completion record(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](bool success, const std::optional<Error>& error) {
      outcome->done = true;
      outcome->success = success;
      outcome->error = error;
      outcome->onMain = platform::dispatch::isMainThread();
    };
  }

  Outcome initialize(OVAdConfig config = localConfig()) {
    auto outcome = std::make_shared<Outcome>();
    manager().initializeWithConfig(std::move(config), record(outcome));
    EXPECT_TRUE(env.runUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->onMain);
    return *outcome;
  }

  Outcome fetch() {
    auto outcome = std::make_shared<Outcome>();
    manager().fetchRemoteConfig(record(outcome));
    EXPECT_TRUE(env.runUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->onMain);
    return *outcome;
  }

  bool logged(const std::string& fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  test::HttpTestServer server;
};

TEST_F(OVConfigManagerTest, CreationIsLogged) {
  manager();
  EXPECT_TRUE(logged("INFO [Background] [SDK_INIT] OVConfigManager created."));
}

TEST_F(OVConfigManagerTest, InitialisingWithoutAURLSucceedsWithTheLocalRecord) {
  EXPECT_FALSE(manager().isInitialized());
  const auto outcome = initialize();
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.error, std::nullopt);
  EXPECT_TRUE(manager().isInitialized());
  EXPECT_EQ(manager().getCurrentConfig().adUnitIds, localConfig().adUnitIds);
  EXPECT_TRUE(logged("[SDK_INIT] OVConfigManager initializing with config..."));
  EXPECT_TRUE(logged("[SDK_INIT] Loaded initial config with 2 ad units"));
  EXPECT_TRUE(logged("WARNING [Background] [NETWORK] Remote config URL not set"));
  EXPECT_TRUE(logged(
      "WARNING [Background] [SDK_INIT] Remote config fetch failed, using local config: Remote "
      "config URL not set"));
  EXPECT_TRUE(logged("[SDK_INIT] OVConfigManager initialization completed"));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(OVConfigManagerTest, InitialisingFetchesAndMergesTheRemoteDocument) {
  server.on("GET", kPath, test::Response::json({{"ad_unit_ids", {{"inter_win", "unit-remote"}}}}));
  manager().setRemoteConfigURL(url());
  const auto outcome = initialize();
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(manager().getCurrentConfig().adUnitIds,
            (Json{{"banner_main", "unit-banner"}, {"inter_win", "unit-remote"}}));
  EXPECT_TRUE(logged("[SDK_INIT] Remote config fetched successfully"));
  ASSERT_EQ(server.requestsTo(kPath).size(), 1u);
  const auto request = server.requestsTo(kPath).front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.param("version"), "1.0");
}

TEST_F(OVConfigManagerTest, InitialisingTwiceKeepsTheFirstRecord) {
  initialize();
  OVAdConfig other("app-2");
  other.adUnitIds = {{"x", "y"}};
  const auto second = initialize(other);
  EXPECT_TRUE(second.success);
  EXPECT_EQ(manager().getCurrentConfig().appId, "app-1");
  EXPECT_TRUE(logged("WARNING [Background] [SDK_INIT] OVConfigManager already initialized"));
}

TEST_F(OVConfigManagerTest, ASecondCallWhileTheFirstFetchIsPendingKeepsTheFirstRecord) {
  server.on("GET", kPath, test::Response::json({{"gdpr_enabled", 0}}).held());
  manager().setRemoteConfigURL(url());
  auto first = std::make_shared<Outcome>();
  auto second = std::make_shared<Outcome>();
  manager().initializeWithConfig(localConfig(), record(first));
  ASSERT_TRUE(env.runUntil([&] { return server.heldCount() == 1; }));
  manager().initializeWithConfig(OVAdConfig("app-2"), record(second));
  ASSERT_TRUE(env.runUntil([&] { return second->done; }));
  EXPECT_TRUE(second->success);
  EXPECT_FALSE(first->done);
  EXPECT_EQ(manager().getCurrentConfig().appId, "app-1");

  server.releaseAll();
  ASSERT_TRUE(env.runUntil([&] { return first->done; }));
  EXPECT_TRUE(first->success);
  EXPECT_FALSE(manager().getCurrentConfig().gdprEnabled);
  EXPECT_EQ(server.requestsTo(kPath).size(), 1u);
}

TEST_F(OVConfigManagerTest, FetchWithoutAURLFailsWith1001) {
  const auto outcome = fetch();
  EXPECT_FALSE(outcome.success);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->domain, "OVConfigManager");
  EXPECT_EQ(outcome.error->code, 1001);
  EXPECT_EQ(outcome.error->localizedDescription(), "Remote config URL not set");
  EXPECT_TRUE(logged("[NETWORK] Starting remote config fetch"));
}

TEST_F(OVConfigManagerTest, AnswerShapes) {
  struct Case {
    const char* name;
    test::Response answer;
    bool success;
    std::optional<int64_t> code;  // of the error, when failing
    const char* line;
  };
  const std::vector<Case> cases = {
      {"object", test::Response::json({{"gdpr_enabled", 1}}), true, std::nullopt,
       "INFO [Background] [GENERAL] Remote config merged successfully"},
      {"empty object", test::Response::json(Json::object()), true, std::nullopt,
       "Remote config contains keys: []"},
      {"array", test::Response::json(Json::array({1, 2})), false, 1002,
       "ERROR [Background] [GENERAL] Invalid remote config format"},
      // The session layer takes no bare values for JSON.
      {"number", test::Response::json(Json(7)), false, std::nullopt,
       "Remote config fetch failed: "},
      {"not found", test::Response::empty(404), false, std::nullopt,
       "ERROR [Background] [NETWORK] Remote config fetch failed: "},
  };
  manager().setRemoteConfigURL(url());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("GET", kPath, c.answer);
    env.runUntilIdle();
    env.log().clear();
    const auto outcome = fetch();
    EXPECT_EQ(outcome.success, c.success);
    if (c.success) {
      EXPECT_EQ(outcome.error, std::nullopt);
      EXPECT_TRUE(logged("[NETWORK] Remote config response received, status: 200"));
    } else {
      ASSERT_TRUE(outcome.error);
      if (c.code) {
        EXPECT_EQ(outcome.error->domain, "OVConfigManager");
        EXPECT_EQ(*c.code, outcome.error->code);
        EXPECT_EQ(outcome.error->localizedDescription(), "Invalid config format");
      }
    }
    EXPECT_TRUE(logged(c.line));
  }
}

TEST_F(OVConfigManagerTest, AnAnswerThatIsNoJSONFails) {
  server.on("GET", kPath, test::Response::text("<html>maintenance</html>"));
  manager().setRemoteConfigURL(url());
  const auto outcome = fetch();
  EXPECT_FALSE(outcome.success);
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(manager().remoteConfigData(), Json::object());
}

TEST_F(OVConfigManagerTest, AnAcceptedDocumentIsKeptAndAnInvalidOneLeavesIt) {
  manager().setRemoteConfigURL(url());
  server.on("GET", kPath, test::Response::json({{"ccpa_enabled", 0}}));
  EXPECT_TRUE(fetch().success);
  EXPECT_EQ(manager().remoteConfigData(), (Json{{"ccpa_enabled", 0}}));
  server.on("GET", kPath, test::Response::json(Json::array()));
  EXPECT_FALSE(fetch().success);
  EXPECT_EQ(manager().remoteConfigData(), (Json{{"ccpa_enabled", 0}}));
}

TEST_F(OVConfigManagerTest, MergeRules) {
  struct Expected {
    Json adUnitIds;
    Json platformConfigs;
    std::vector<std::string> enabledPlatforms;
    std::vector<std::string> testDeviceIds;
    bool gdpr;
    bool ccpa;
  };
  const Json localUnits = localConfig().adUnitIds;
  const Json localPlatforms = localConfig().platformConfigs;
  const std::vector<std::string> defaultPlatforms = OVAdConfig::defaultEnabledPlatforms();
  struct Case {
    const char* name;
    Json document;
    Expected expected;
    std::vector<const char*> lines;
  };
  const std::vector<Case> cases = {
      {"ad units merged, remote wins",
       {{"ad_unit_ids", {{"inter_win", "u2"}, {"native_home", "u3"}}}},
       {{{"banner_main", "unit-banner"}, {"inter_win", "u2"}, {"native_home", "u3"}},
        localPlatforms,
        defaultPlatforms,
        {},
        true,
        true},
       {"Updated adUnitIds count: 3", "Config merge completed"}},
      {"platform configs merged",
       {{"platform_configs", {{"MAX", {{"sdkKey", "remote"}}}, {"IS", {{"appKey", "k"}}}}}},
       {localUnits,
        {{"MAX", {{"sdkKey", "remote"}}}, {"IS", {{"appKey", "k"}}}},
        defaultPlatforms,
        {},
        true,
        true},
       {"Updated platform configs count: 2"}},
      {"lists replaced",
       {{"enabled_platforms", {"MAX"}}, {"test_device_ids", {"dev-1", 5, "dev-2"}}},
       {localUnits, localPlatforms, {"MAX"}, {"dev-1", "dev-2"}, true, true},
       {"Enabled platforms: MAX"}},
      {"privacy flags from numbers",
       {{"gdpr_enabled", 0}, {"ccpa_enabled", 0.0}},
       {localUnits, localPlatforms, defaultPlatforms, {}, false, false},
       {"GDPR enabled: NO", "CCPA enabled: NO"}},
      {"privacy flags from booleans",
       {{"gdpr_enabled", false}, {"ccpa_enabled", true}},
       {localUnits, localPlatforms, defaultPlatforms, {}, false, true},
       {"GDPR enabled: NO", "CCPA enabled: YES"}},
      {"an array of ad units changes nothing for them but the rest applies",
       {{"ad_unit_ids", {"u9"}}, {"enabled_platforms", {"IS", "MAX"}}, {"gdpr_enabled", 0}},
       {localUnits, localPlatforms, {"IS", "MAX"}, {}, false, true},
       {"Enabled platforms: IS, MAX"}},
      {"wrong types are ignored",
       {{"platform_configs", "x"},
        {"enabled_platforms", "MAX"},
        {"test_device_ids", Json::object()},
        {"gdpr_enabled", "0"},
        {"ccpa_enabled", nullptr}},
       {localUnits, localPlatforms, defaultPlatforms, {}, true, true},
       {"Config merge completed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.restart();
    ASSERT_TRUE(server.isRunning());
    server.on("GET", kPath, test::Response::json(c.document));
    manager().setRemoteConfigURL(url());
    EXPECT_TRUE(initialize().success);
    const auto config = manager().getCurrentConfig();
    EXPECT_EQ(config.adUnitIds, c.expected.adUnitIds);
    EXPECT_EQ(config.platformConfigs, c.expected.platformConfigs);
    EXPECT_EQ(config.enabledPlatforms, c.expected.enabledPlatforms);
    EXPECT_EQ(config.testDeviceIds, c.expected.testDeviceIds);
    EXPECT_EQ(config.gdprEnabled, c.expected.gdpr);
    EXPECT_EQ(config.ccpaEnabled, c.expected.ccpa);
    for (const char* line : c.lines) EXPECT_TRUE(logged(line)) << line;
  }
}

TEST_F(OVConfigManagerTest, AMergeStartsFromAnEmptyDictionaryWhenTheLocalOneIsMissing) {
  OVAdConfig config;
  config.adUnitIds = Json();
  server.on("GET", kPath, test::Response::json({{"ad_unit_ids", {{"a", "1"}}}}));
  manager().setRemoteConfigURL(url());
  initialize(config);
  EXPECT_EQ(manager().getCurrentConfig().adUnitIds, (Json{{"a", "1"}}));
}

TEST_F(OVConfigManagerTest, PlacementLookUps) {
  OVAdConfig config = localConfig();
  config.adUnitIds["inter_lose"] = "unit-inter";  // one unit, two placements
  config.adUnitIds["odd"] = 42;
  initialize(config);

  EXPECT_EQ(manager().getAdUnitIdForPlacement("banner_main"), "unit-banner");
  EXPECT_EQ(manager().getAdUnitIdForPlacement("missing"), std::nullopt);
  EXPECT_TRUE(logged("WARNING [Background] [GENERAL] AdUnit ID not found for placement: missing"));
  EXPECT_EQ(manager().getAdUnitIdForPlacement("odd"), std::nullopt);
  EXPECT_EQ(manager().getAdUnitIdForPlacement(std::nullopt), std::nullopt);
  EXPECT_TRUE(logged("WARNING [Background] [GENERAL] Placement ID is nil"));

  EXPECT_EQ(manager().getPlacementConfig("inter_win"),
            (Json{{"adUnitId", "unit-inter"},
                  {"placementId", "inter_win"},
                  {"platformConfigs", {{"MAX", {{"sdkKey", "local"}}}}}}));
  EXPECT_EQ(manager().getPlacementConfig("missing"), std::nullopt);
  EXPECT_TRUE(logged("WARNING [Background] [GENERAL] Placement config not found for ID: missing"));
  EXPECT_EQ(manager().getPlacementConfig(std::nullopt), std::nullopt);

  EXPECT_EQ(manager().getAdUnitForId("unit-inter"), "unit-inter");
  EXPECT_EQ(manager().getAdUnitForId("unit-unknown"), std::nullopt);
  EXPECT_TRUE(logged("WARNING [Background] [GENERAL] AdUnit not found: unit-unknown"));
  EXPECT_EQ(manager().getAdUnitForId(std::nullopt), std::nullopt);
  EXPECT_TRUE(logged("WARNING [Background] [GENERAL] AdUnit ID is nil"));
}

TEST_F(OVConfigManagerTest, APlacementWithoutPlatformConfigsGetsAnEmptyDictionary) {
  OVAdConfig config = localConfig();
  config.platformConfigs = Json();
  initialize(config);
  EXPECT_EQ((*manager().getPlacementConfig("banner_main"))["platformConfigs"], Json::object());
}

TEST_F(OVConfigManagerTest, TheURLIsStoredOnTheQueue) {
  EXPECT_EQ(manager().remoteConfigURL(), std::nullopt);
  manager().setRemoteConfigURL(url());
  EXPECT_EQ(manager().remoteConfigURL(), url());
  EXPECT_TRUE(logged("INFO [Background] [GENERAL] Setting remote config URL: " + url()));
}

TEST_F(OVConfigManagerTest, TheDelegateIsOnlyKept) {
  auto delegate = std::make_shared<OVConfigDelegate>();
  manager().setDelegate(delegate);
  EXPECT_EQ(manager().delegate().lock(), delegate);
  delegate.reset();
  EXPECT_EQ(manager().delegate().lock(), nullptr);
}

TEST_F(OVConfigManagerTest, TheAutomaticUpdateFetchesOncePerInterval) {
  server.on("GET", kPath, test::Response::json(Json::object()));
  manager().setRemoteConfigURL(url());
  manager().setAutoUpdateEnabled(true, 60);
  EXPECT_TRUE(logged("INFO [Background] [GENERAL] Setting auto update: enabled (interval: 60.0s)"));
  env.advance(seconds(59));
  EXPECT_TRUE(server.requests().empty());
  env.advance(seconds(1));
  ASSERT_TRUE(env.runUntil([&] { return server.requests().size() == 1; }));
  env.advance(seconds(60));
  ASSERT_TRUE(env.runUntil([&] { return server.requests().size() == 2; }));

  manager().setAutoUpdateEnabled(false, 60);
  EXPECT_TRUE(logged("Setting auto update: disabled (interval: 60.0s)"));
  env.advance(seconds(600));
  env.runUntilIdle();
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(OVConfigManagerTest, EnablingTwiceLeavesOneTimer) {
  server.on("GET", kPath, test::Response::json(Json::object()));
  manager().setRemoteConfigURL(url());
  manager().setAutoUpdateEnabled(true, 30);
  env.advance(seconds(10));
  manager().setAutoUpdateEnabled(true, 30);  // restarts the period
  env.advance(seconds(25));
  env.runUntilIdle();
  EXPECT_TRUE(server.requests().empty());
  env.advance(seconds(5));
  ASSERT_TRUE(env.runUntil([&] { return server.requests().size() == 1; }));
  env.advance(seconds(30));
  ASSERT_TRUE(env.runUntil([&] { return server.requests().size() == 2; }));
  env.runUntilIdle();
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(OVConfigManagerTest, AnIntervalThatIsNotPositiveStartsNoTimer) {
  server.on("GET", kPath, test::Response::json(Json::object()));
  manager().setRemoteConfigURL(url());
  for (double interval : {0.0, -5.0}) {
    manager().setAutoUpdateEnabled(true, interval);
    env.advance(seconds(3600));
    env.runUntilIdle();
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST_F(OVConfigManagerTest, PerformAutoUpdateFetchesWithoutACompletion) {
  server.on("GET", kPath, test::Response::json({{"gdpr_enabled", 0}}));
  manager().setRemoteConfigURL(url());
  manager().performAutoUpdate();
  ASSERT_TRUE(env.runUntil([&] { return !manager().getCurrentConfig().gdprEnabled; }));
}

TEST_F(OVConfigManagerTest, Validation) {
  struct Case {
    const char* name;
    Json config;
    bool valid;
    std::optional<int64_t> code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"not a dictionary", Json::array(), false, 2001, "Config must be a valid NSDictionary"},
      {"a string", Json("x"), false, 2001, "Config must be a valid NSDictionary"},
      {"no keys", Json::object(), false, 2002, "Missing required key: adUnitIds"},
      {"ad units only",
       {{"adUnitIds", Json::object()}},
       false,
       2002,
       "Missing required key: platformConfigs"},
      {"platforms only",
       {{"platformConfigs", Json::object()}},
       false,
       2002,
       "Missing required key: adUnitIds"},
      // Types and values are not checked.
      {"both, of any type",
       {{"adUnitIds", 1}, {"platformConfigs", nullptr}, {"refreshInterval", 5}},
       true,
       std::nullopt,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Error> error;
    EXPECT_EQ(manager().validateConfig(c.config, &error), c.valid);
    EXPECT_EQ(manager().validateConfig(c.config), c.valid);
    if (c.code) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain, "OVConfigManager");
      EXPECT_EQ(error->code, *c.code);
      EXPECT_EQ(error->localizedDescription(), c.message);
    } else {
      EXPECT_EQ(error, std::nullopt);
    }
  }
}

TEST_F(OVConfigManagerTest, TheValidationRules) {
  EXPECT_EQ(manager().getConfigValidationRules(),
            (Json{{"required_keys", {"adUnitIds", "platformConfigs"}},
                  {"optional_keys", {"debugMode", "refreshInterval", "fallbackConfig"}},
                  {"type_validation",
                   {{"adUnitIds", "NSDictionary"},
                    {"debugMode", "NSNumber"},
                    {"platformConfigs", "NSDictionary"},
                    {"refreshInterval", "NSNumber"}}},
                  {"value_constraints", {{"refreshInterval", {{"min", 30}, {"max", 3600}}}}}}));
}

}  // namespace
}  // namespace orvane

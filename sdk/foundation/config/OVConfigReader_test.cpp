#include "sdk/foundation/config/OVConfigReader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/ProcessInfo.h"
#include "platform/base/UUID.h"
#include "platform/system/Bundle.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>CFBundleShortVersionString</key><string>2.4.1</string>
  <key>CFBundleVersion</key><string>241</string>
  <key>KRTName</key><string>krt-demo</string>
</dict>
</plist>
)";

Json fullDocument() {
  return Json::parse(R"({
    "sdk_version": "1.2.3",
    "app_name": "Orvane Demo",
    "package_name": "com.orvane.demo",
    "sdk_app_id": "app-77",
    "AppstoreId": "1234567890",
    "event_auth_token": "evt-token-secret-value",
    "ta_config": {"server_url": "https://ta.example.invalid", "app_id": "ta-1"},
    "adjust_config": {"app_token": "adj-token", "sdk_iap_revenue_token": "iap-rev"},
    "fb_config": {"facebook_AppId": "fb-1", "facebook_client_token": "fb-client"},
    "ad_config": {
      "default_sdk_type": "IS",
      "IS_AppKey": "is-key",
      "GADApplicationIdentifier": "gad-id",
      "Max_AppKey": "max-key",
      "max_review_api_key": "review-key",
      "BannerIds": [
        {"ad_type": "IS", "primaryad_unitID": "is-banner-low"},
        {"ad_type": "IS", "primaryad_unitID": "is-banner", "secondad_unitID": "is-banner-2", "is_low": false},
        {"ad_type": "MAX", "primaryad_unitID": "max-banner", "secondad_unitID": "max-banner-2", "is_low": true}
      ],
      "InterIds": [
        {"ad_type": "IS", "primaryad_unitID": "is-inter-low", "secondad_unitID": "x", "is_low": true},
        {"ad_type": "IS", "primaryad_unitID": "is-inter", "is_low": "no"},
        {"ad_type": "MAX", "primaryad_unitID": "max-inter", "secondad_unitID": "max-inter-2"}
      ],
      "RewardIds": [
        "not an entry",
        {"ad_type": "IS"},
        {"primaryad_unitID": "no-type"},
        {"ad_type": "IS", "primaryad_unitID": "is-reward", "secondad_unitID": "is-reward-2", "is_low": 0},
        {"ad_type": "MAX", "primaryad_unitID": "max-reward", "is_low": false}
      ],
      "SplashIds": [{"ad_type": "MAX", "primaryad_unitID": "max-splash"}],
      "NativeIds": [],
      "odeeoConfig": {"app_id": "odeeo-1", "audio_icon_placement_id": "icon"}
    },
    "IAP_Config": {
      "consumableIds": [
        {"productId": "coins_100", "dollar_price": "0.99"},
        {"productId": "shared", "dollar_price": "1.99"},
        {"productId": "", "dollar_price": "0"},
        {"productId": "no_price"}
      ],
      "nonConsumableIds": [
        {"productId": "remove_ads", "dollar_price": "4.99"},
        {"productId": "shared", "dollar_price": "9.99"}
      ],
      "subscribeIds": [
        {"productId": "vip_week", "dollar_price": 2.99},
        {"productId": "coins_100", "dollar_price": "7"}
      ]
    }
  })");
}

class OVConfigReaderTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    bundle_ = env.dataDirectory() / "bundle";
    fs::create_directories(bundle_);
    write(bundle_ / "Info.plist", kInfoPlist);
    platform::Bundle::setMainBundlePath(bundle_);
  }

  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  void writeConfig(const Json& document) { writeConfigText(document.dump()); }
  void writeConfigText(const std::string& text) {
    write(bundle_ / "sdk_config_mediation.json", text);
  }
  OVConfigReader& reader() { return OVConfigReader::sharedInstance(); }
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  fs::path bundle_;
};

TEST_F(OVConfigReaderTest, LoadsTheBundleDocumentAndValidatesIt) {
  writeConfig(fullDocument());
  EXPECT_FALSE(reader().isConfigLoaded());

  EXPECT_TRUE(reader().loadConfig());

  EXPECT_TRUE(reader().isConfigLoaded());
  EXPECT_EQ(reader().configFilePath(), (bundle_ / "sdk_config_mediation.json").string());
  EXPECT_EQ(reader().configLoadTime(), test::TestEnvironment::kStartWallMillis);
  EXPECT_TRUE(logged("[OVConfigReader] 开始从默认路径加载配置"));
  EXPECT_TRUE(logged("[OVConfigReader] 配置加载成功，版本: 1.2.3"));
  EXPECT_TRUE(logged("[OVConfigReader] 配置验证完成，结果: 通过"));
}

TEST_F(OVConfigReaderTest, CreatingTheReaderLoadsNothing) {
  writeConfig(fullDocument());
  EXPECT_FALSE(reader().isConfigLoaded());
  EXPECT_EQ(reader().sdkVersion(), std::nullopt);
  EXPECT_EQ(reader().configFilePath(), std::nullopt);
  EXPECT_EQ(OVConfigReader::primaryBannerAdUnitId(), "");
  EXPECT_TRUE(logged("[OVConfigReader] 配置未加载，无法获取广告位ID: BannerIds"));
}

TEST_F(OVConfigReaderTest, MissingDocumentInBothBundles) {
  EXPECT_FALSE(reader().loadConfig());
  EXPECT_FALSE(reader().isConfigLoaded());
  EXPECT_TRUE(
      logged("[OVConfigReader] Bundle与SDK资源中均未找到配置文件: sdk_config_mediation.json"));
  EXPECT_TRUE(logged("[OVConfigReader] 未找到可用配置文件"));
}

TEST_F(OVConfigReaderTest, FallsBackToTheSDKBundle) {
  fs::path sdkBundle = env.dataDirectory() / "sdk_bundle";
  fs::create_directories(sdkBundle);
  write(sdkBundle / "custom.json", fullDocument().dump());
  platform::Bundle::setSDKBundlePath(sdkBundle);

  EXPECT_TRUE(reader().loadConfigFromBundle("custom"));
  EXPECT_EQ(reader().configFilePath(), (sdkBundle / "custom.json").string());
  EXPECT_EQ(reader().appName(), "Orvane Demo");
}

TEST_F(OVConfigReaderTest, RefusesDocumentsThatAreNotObjects) {
  struct Case {
    std::string text;
    std::string line;
  } cases[] = {
      {"", "[OVConfigReader] 配置文件内容为空"},
      {"[1, 2]", "[OVConfigReader] 配置文件JSON解析失败"},
      {"{\"sdk_version\": ", "[OVConfigReader] 配置文件JSON解析失败"},
      {"\"text\"", "[OVConfigReader] 配置文件JSON解析失败"},
      {"{\"a\": \"\xff\xfe\"}", "[OVConfigReader] 配置文件JSON解析失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    env.log().clear();
    writeConfigText(c.text);
    EXPECT_FALSE(reader().loadConfig());
    EXPECT_FALSE(reader().isConfigLoaded());
    EXPECT_TRUE(logged(c.line));
    EXPECT_TRUE(logged("[OVConfigReader] 未找到可用配置文件"));
  }
}

TEST_F(OVConfigReaderTest, RefusesAnOversizedFile) {
  writeConfig(fullDocument());
  fs::resize_file(bundle_ / "sdk_config_mediation.json", 64u << 20);
  EXPECT_FALSE(reader().loadConfig());
  EXPECT_TRUE(logged("[OVConfigReader] 配置文件过大"));
}

TEST_F(OVConfigReaderTest, AFailedLoadKeepsThePreviousDocument) {
  writeConfig(fullDocument());
  ASSERT_TRUE(reader().loadConfig());
  writeConfigText("not json");
  EXPECT_FALSE(reader().reloadConfig());
  EXPECT_TRUE(reader().isConfigLoaded());
  EXPECT_EQ(reader().sdkAppId(), "app-77");
}

TEST_F(OVConfigReaderTest, ValidationOnlyLogs) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::vector<std::string> lines;
    bool passes;
  } cases[] = {
      {"version 0",
       [](Json& d) { d["sdk_version"] = "0"; },
       {"[OVConfigReader] 配置版本无效"},
       false},
      {"version empty",
       [](Json& d) { d["sdk_version"] = ""; },
       {"[OVConfigReader] 配置版本无效"},
       false},
      {"no app name",
       [](Json& d) { d.erase("app_name"); },
       {"[OVConfigReader] 应用名称缺失"},
       false},
      {"no package",
       [](Json& d) { d.erase("package_name"); },
       {"[OVConfigReader] 包名缺失"},
       false},
      {"no app id",
       [](Json& d) { d.erase("sdk_app_id"); },
       {"[OVConfigReader] SDK应用ID缺失"},
       false},
      {"no ad config",
       [](Json& d) { d.erase("ad_config"); },
       {"[OVConfigReader] 广告配置缺失"},
       false},
      {"ad config not an object",
       [](Json& d) { d["ad_config"] = "x"; },
       {"[OVConfigReader] 广告配置缺失"},
       false},
      {"no default type",
       [](Json& d) { d["ad_config"].erase("default_sdk_type"); },
       {"[OVConfigReader] 默认SDK类型缺失"},
       false},
      {"no IS key",
       [](Json& d) { d["ad_config"].erase("IS_AppKey"); },
       {"[OVConfigReader] IronSource AppKey缺失"},
       true},
      {"no MAX key",
       [](Json& d) { d["ad_config"].erase("Max_AppKey"); },
       {"[OVConfigReader] MAX AppKey缺失"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.log().clear();
    Json document = fullDocument();
    c.change(document);
    writeConfig(document);
    // The document stays loaded whatever validation says.
    EXPECT_TRUE(reader().loadConfig());
    EXPECT_TRUE(reader().isConfigLoaded());
    for (const std::string& line : c.lines) EXPECT_TRUE(logged(line)) << line;
    EXPECT_TRUE(logged(c.passes ? "配置验证完成，结果: 通过" : "配置验证完成，结果: 失败"));
  }

  // An empty document is loaded but stops validation at once.
  env.log().clear();
  writeConfigText("{}");
  EXPECT_TRUE(reader().loadConfig());
  EXPECT_TRUE(logged("[OVConfigReader] 配置数据为空"));
  EXPECT_FALSE(logged("配置验证完成"));
}

TEST_F(OVConfigReaderTest, PlainValues) {
  writeConfig(fullDocument());
  ASSERT_TRUE(reader().loadConfig());
  EXPECT_EQ(reader().sdkVersion(), "1.2.3");
  EXPECT_EQ(reader().appName(), "Orvane Demo");
  EXPECT_EQ(reader().packageName(), "com.orvane.demo");
  EXPECT_EQ(reader().sdkAppId(), "app-77");
  EXPECT_EQ(reader().appstoreId(), "1234567890");
  EXPECT_EQ(reader().appVersion(), "2.4.1");
  EXPECT_EQ(reader().krtName(), "krt-demo");
  EXPECT_EQ(reader().ironSourceAppKey(), "is-key");
  EXPECT_EQ(reader().googleAdApplicationIdentifier(), "gad-id");
  EXPECT_EQ(reader().maxAppKey(), "max-key");
  EXPECT_EQ(reader().maxReviewApiKey(), "review-key");
}

TEST_F(OVConfigReaderTest, ValuesReadLoosely) {
  Json document = fullDocument();
  document["sdk_app_id"] = 77;
  document["AppstoreId"] = nullptr;
  document.erase("app_name");
  writeConfig(document);
  ASSERT_TRUE(reader().loadConfig());
  EXPECT_EQ(reader().sdkAppId(), "77");
  EXPECT_EQ(reader().appstoreId(), std::nullopt);
  EXPECT_EQ(reader().appName(), std::nullopt);
}

TEST_F(OVConfigReaderTest, AppVersionFallsBackToTheBuildNumber) {
  write(bundle_ / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleVersion</key><string>241</string></dict></plist>)");
  platform::Bundle::setMainBundlePath(bundle_);
  EXPECT_EQ(reader().appVersion(), "241");
  EXPECT_EQ(reader().krtName(), std::nullopt);
}

TEST_F(OVConfigReaderTest, EventAuthTokenNeverReachesTheLog) {
  Json document = fullDocument();
  writeConfig(document);
  ASSERT_TRUE(reader().loadConfig());
  EXPECT_EQ(reader().eventAuthToken(), "evt-token-secret-value");
  EXPECT_TRUE(logged("[OVConfigReader] 事件授权Token: 已配置"));

  document.erase("event_auth_token");
  document["eventAuthToken"] = "camel-token-secret";
  writeConfig(document);
  ASSERT_TRUE(reader().reloadConfig());
  EXPECT_EQ(reader().eventAuthToken(), "camel-token-secret");

  document.erase("eventAuthToken");
  writeConfig(document);
  ASSERT_TRUE(reader().reloadConfig());
  EXPECT_EQ(reader().eventAuthToken(), std::nullopt);
  EXPECT_TRUE(logged("[OVConfigReader] 事件授权Token: 未配置"));

  EXPECT_FALSE(logged("evt-token-secret-value"));
  EXPECT_FALSE(logged("camel-token-secret"));
}

TEST_F(OVConfigReaderTest, EventSignKeyComesFromTheDeploymentAndIsNotLogged) {
  // Compared without printing: a failure must not show a key.
  EXPECT_TRUE(reader().eventSignKey() == DeploymentSettings::builtIn().eventSignKey)
      << "not the built-in event sign key";
  platform::ProcessInfo::setEnvironment({{"ORVANE_EVENT_SIGN_KEY", "TestSignKey12345"}});
  EXPECT_TRUE(reader().eventSignKey() == "TestSignKey12345") << "not the deployment's sign key";
  EXPECT_TRUE(logged("[OVConfigReader] 使用内置事件签名Key"));
  EXPECT_FALSE(logged("TestSignKey12345"));
  EXPECT_FALSE(logged(DeploymentSettings::builtIn().eventSignKey));
}

TEST_F(OVConfigReaderTest, Records) {
  writeConfig(fullDocument());
  ASSERT_TRUE(reader().loadConfig());

  auto ta = reader().taConfig();
  ASSERT_TRUE(ta);
  EXPECT_EQ(ta->server_url, "https://ta.example.invalid");
  EXPECT_EQ(ta->app_id, "ta-1");
  auto adjust = reader().adjustConfig();
  ASSERT_TRUE(adjust);
  EXPECT_EQ(adjust->app_token, "adj-token");
  EXPECT_EQ(adjust->sdk_iap_revenue_token, "iap-rev");
  auto fb = reader().fbConfig();
  ASSERT_TRUE(fb);
  EXPECT_EQ(fb->facebook_AppId, "fb-1");
  EXPECT_EQ(fb->facebook_client_token, "fb-client");
  auto ad = reader().adConfig();
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->default_sdk_type, "IS");
  ASSERT_TRUE(ad->odeeoConfig);
  EXPECT_EQ(ad->odeeoConfig->app_id, "odeeo-1");
  EXPECT_EQ(ad->odeeoConfig->audio_icon_placement_id, "icon");
  EXPECT_EQ(ad->odeeoConfig->audio_banner_placement_id, std::nullopt);
  ASSERT_TRUE(reader().iapConfig());
}

TEST_F(OVConfigReaderTest, AbsentEntriesLogEveryTime) {
  Json document = fullDocument();
  for (const char* key : {"ta_config", "adjust_config", "fb_config", "ad_config", "IAP_Config"}) {
    document.erase(key);
  }
  document["fb_config"] = "not an object";
  writeConfig(document);
  ASSERT_TRUE(reader().loadConfig());

  struct Case {
    std::function<bool()> absent;
    const char* line;
  } cases[] = {
      {[&] { return !reader().taConfig(); }, "[OVConfigReader] TA配置不存在"},
      {[&] { return !reader().adjustConfig(); }, "[OVConfigReader] Adjust配置不存在"},
      {[&] { return !reader().fbConfig(); }, "[OVConfigReader] Facebook配置不存在"},
      {[&] { return !reader().adConfig(); }, "[OVConfigReader] 广告配置不存在"},
      {[&] { return !reader().iapConfig(); }, "[OVConfigReader] IAP配置不存在"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (int round = 0; round < 2; ++round) {
      env.log().clear();
      EXPECT_TRUE(c.absent());
      EXPECT_TRUE(logged(c.line));
    }
  }
  EXPECT_TRUE(reader().bannerAdConfigs().empty());
  EXPECT_TRUE(reader().allIAPProductIds().empty());
  EXPECT_EQ(reader().productConfigForId("coins_100"), std::nullopt);
}

std::vector<std::string> unitIds(const std::vector<OVAdUnitConfig>& units) {
  std::vector<std::string> ids;
  for (const auto& unit : units) ids.push_back(unit.ad_type + "/" + unit.ad_unitID);
  return ids;
}

TEST_F(OVConfigReaderTest, AdUnitListsKeepFileOrderAndSkipMalformedEntries) {
  writeConfig(fullDocument());
  ASSERT_TRUE(reader().loadConfig());

  using Ids = std::vector<std::string>;
  EXPECT_EQ(unitIds(reader().bannerAdConfigs()),
            (Ids{"IS/is-banner-low", "IS/is-banner", "MAX/max-banner"}));
  EXPECT_EQ(unitIds(reader().interstitialAdConfigs()),
            (Ids{"IS/is-inter-low", "IS/is-inter", "MAX/max-inter"}));
  EXPECT_EQ(unitIds(reader().rewardedAdConfigs()), (Ids{"IS/is-reward", "MAX/max-reward"}));
  EXPECT_EQ(unitIds(reader().splashAdConfigs()), (Ids{"MAX/max-splash"}));
  EXPECT_TRUE(reader().nativeAdConfigs().empty());
  EXPECT_TRUE(logged("[OVConfigReader] 广告位配置格式无效，已跳过: RewardIds[0]"));
  EXPECT_TRUE(logged("[OVConfigReader] 广告位配置格式无效，已跳过: RewardIds[1]"));
  EXPECT_TRUE(logged("[OVConfigReader] 广告位配置格式无效，已跳过: RewardIds[2]"));

  // is_low defaults to NO in the records.
  EXPECT_FALSE(reader().bannerAdConfigs()[0].is_low);
  EXPECT_TRUE(reader().bannerAdConfigs()[2].is_low);
}

TEST_F(OVConfigReaderTest, AdUnitForTypeNetworkAndLowFlag) {
  writeConfig(fullDocument());
  ASSERT_TRUE(reader().loadConfig());
  struct Case {
    const char* type;
    const char* network;
    bool isLow;
    std::optional<std::string> unit;
  } cases[] = {
      {"Banner", "IS", false, "is-banner-low"},  // no is_low reads as NO here
      {"Banner", "MAX", true, "max-banner"},    {"Banner", "MAX", false, std::nullopt},
      {"Inter", "IS", true, "is-inter-low"},    {"Inter", "IS", false, "is-inter"},
      {"Reward", "MAX", false, "max-reward"},   {"Splash", "MAX", false, "max-splash"},
      {"Native", "MAX", false, std::nullopt},   {"Video", "IS", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.network);
    auto unit = reader().adUnitConfigForType(c.type, c.network, c.isLow);
    EXPECT_EQ(unit ? std::optional<std::string>(unit->ad_unitID) : std::nullopt, c.unit);
  }
  EXPECT_TRUE(logged("[OVConfigReader] 不支持的广告类型: Video"));
}

TEST_F(OVConfigReaderTest, PrimaryAndSecondaryUnitIds) {
  writeConfig(fullDocument());
  ASSERT_TRUE(reader().loadConfig());
  struct Case {
    std::function<std::string()> get;
    const char* expected;
  } cases[] = {
      // An IronSource entry without is_low counts as low: the second banner entry is primary.
      {OVConfigReader::primaryBannerAdUnitId, "is-banner"},
      {OVConfigReader::secondaryBannerAdUnitId, "is-banner-2"},
      // "no" is not a yes: the second inter entry is not low.
      {OVConfigReader::primaryInterAdUnitId, "is-inter"},
      {OVConfigReader::secondaryInterAdUnitId, ""},
      {OVConfigReader::primaryRewardAdUnitId, "is-reward"},
      {OVConfigReader::secondaryRewardAdUnitId, "is-reward-2"},
      // MAX takes its first entry whatever is_low says.
      {OVConfigReader::primaryBannerAdUnitIdForMAX, "max-banner"},
      {OVConfigReader::secondaryBannerAdUnitIdForMAX, "max-banner-2"},
      {OVConfigReader::primaryInterAdUnitIdForMAX, "max-inter"},
      {OVConfigReader::secondaryInterAdUnitIdForMAX, "max-inter-2"},
      {OVConfigReader::primaryRewardAdUnitIdForMAX, "max-reward"},
      {OVConfigReader::secondaryRewardAdUnitIdForMAX, ""},
      {OVConfigReader::primaryBannerForSDKConfigFile, "is-banner"},
      {OVConfigReader::secondaryRewardForSDKConfigFile, "is-reward-2"},
      {OVConfigReader::primaryRewardAdUnitIdForSDKConfigFile, "is-reward"},
      {OVConfigReader::secondaryInterForSDKConfigFileMAX, "max-inter-2"},
      {OVConfigReader::primaryBannerForSDKConfigFileMAX, "max-banner"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].get(), cases[i].expected);
  }
  EXPECT_TRUE(OVConfigReader::hasDualBannerAdConfiguration());
  EXPECT_FALSE(OVConfigReader::hasDualInterAdConfiguration());
  EXPECT_TRUE(OVConfigReader::hasDualRewardAdConfiguration());
  EXPECT_TRUE(OVConfigReader::hasDualAdConfiguration());
  EXPECT_TRUE(OVConfigReader::hasDualInterAdConfigurationForMAX());
  EXPECT_FALSE(OVConfigReader::hasDualRewardAdConfigurationForMAX());
  EXPECT_TRUE(OVConfigReader::isDualAdConfigEnabled());
}

TEST_F(OVConfigReaderTest, NoDualUnitsWithoutSecondaryIds) {
  Json document = fullDocument();
  for (const char* list : {"BannerIds", "InterIds", "RewardIds"}) {
    for (Json& entry : document["ad_config"][list]) {
      if (entry.is_object()) entry.erase("secondad_unitID");
    }
  }
  document["ad_config"]["InterIds"] = Json::array();
  writeConfig(document);
  ASSERT_TRUE(reader().loadConfig());
  EXPECT_FALSE(OVConfigReader::hasDualAdConfiguration());
  EXPECT_FALSE(OVConfigReader::hasDualAdConfigurationForMAX());
  EXPECT_FALSE(OVConfigReader::isDualAdConfigEnabled());
  EXPECT_TRUE(logged("[OVConfigReader] 广告位列表为空: InterIds"));

  document.erase("ad_config");
  writeConfig(document);
  ASSERT_TRUE(reader().reloadConfig());
  EXPECT_EQ(OVConfigReader::primaryRewardAdUnitIdForMAX(), "");
  EXPECT_TRUE(logged("[OVConfigReader] 广告配置缺失，无法获取广告位ID: RewardIds"));
}

std::vector<std::string> productIds(const std::vector<OVIAPProductConfig>& products) {
  std::vector<std::string> ids;
  for (const auto& product : products) ids.push_back(product.productId);
  return ids;
}

TEST_F(OVConfigReaderTest, ProductsInSearchOrderWithoutDuplicates) {
  writeConfig(fullDocument());
  ASSERT_TRUE(reader().loadConfig());
  using Ids = std::vector<std::string>;
  EXPECT_EQ(productIds(reader().consumableProducts()), (Ids{"coins_100", "shared", ""}));
  EXPECT_EQ(productIds(reader().nonConsumableProducts()), (Ids{"remove_ads", "shared"}));
  EXPECT_EQ(productIds(reader().subscriptionProducts()), (Ids{"vip_week", "coins_100"}));
  EXPECT_TRUE(logged("[OVConfigReader] 商品配置格式无效，已跳过: consumableIds[3]"));

  EXPECT_EQ(reader().allIAPProductIds(), (Ids{"coins_100", "shared", "remove_ads", "vip_week"}));
  struct Case {
    const char* id;
    std::optional<std::string> price;
  } cases[] = {
      {"shared", "1.99"},  // the consumable wins over the non-consumable
      {"coins_100", "0.99"},      {"remove_ads", "4.99"},
      {"vip_week", "2.99"},  // a number price reads as its text
      {"no_price", std::nullopt}, {"unknown", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto product = reader().productConfigForId(c.id);
    EXPECT_EQ(product ? std::optional<std::string>(product->dollar_price) : std::nullopt, c.price);
  }
}

TEST_F(OVConfigReaderTest, ReloadReadsTheCurrentPathAgain) {
  EXPECT_FALSE(reader().reloadConfig());
  EXPECT_TRUE(logged("[OVConfigReader] 没有当前配置文件路径，使用默认加载方式"));
  EXPECT_TRUE(logged("[OVConfigReader] 开始从默认路径加载配置"));

  fs::path other = env.dataDirectory() / "other.json";
  Json document = fullDocument();
  write(other, document.dump());
  ASSERT_TRUE(reader().loadConfigFromPath(other));
  auto banner = reader().bannerAdConfigs();
  ASSERT_EQ(banner.size(), 3u);

  document["sdk_version"] = "2.0.0";
  document["ad_config"]["BannerIds"] = Json::array();
  write(other, document.dump());
  env.advance(std::chrono::seconds(5));
  ASSERT_TRUE(reader().reloadConfig());
  EXPECT_EQ(reader().configFilePath(), other.string());
  EXPECT_EQ(reader().configLoadTime(), test::TestEnvironment::kStartWallMillis + 5000);
  EXPECT_EQ(reader().sdkVersion(), "2.0.0");
  // The records of the old document are gone with it.
  EXPECT_TRUE(reader().bannerAdConfigs().empty());
}

TEST_F(OVConfigReaderTest, ClearCacheBuildsTheRecordsAgain) {
  writeConfig(fullDocument());
  ASSERT_TRUE(reader().loadConfig());
  reader().rewardedAdConfigs();
  reader().rewardedAdConfigs();
  env.runUntilIdle();
  auto skipped = [&] {
    env.runUntilIdle();
    size_t count = 0;
    for (const auto& line : env.log().lines()) {
      if (line.find("已跳过: RewardIds[0]") != std::string::npos) ++count;
    }
    return count;
  };
  EXPECT_EQ(skipped(), 1u);  // built once
  reader().clearCache();
  EXPECT_TRUE(reader().isConfigLoaded());
  reader().rewardedAdConfigs();
  EXPECT_EQ(skipped(), 2u);
}

TEST_F(OVConfigReaderTest, AuctionIdIsAUUIDAndTheTime) {
  std::string first = OVConfigReader::auctionId();
  std::string second = OVConfigReader::auctionId();
  EXPECT_NE(first, second);
  size_t underscore = first.find('_');
  ASSERT_EQ(underscore, 36u) << first;
  EXPECT_TRUE(platform::UUID::isValid(first.substr(0, underscore))) << first;
  EXPECT_EQ(first.substr(underscore + 1), "1767225600000");
}

}  // namespace
}  // namespace orvane

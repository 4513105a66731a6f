#include "sdk/analytics/events/KVEventSystemProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

KVEventSystemFacts fullFacts() {
  KVEventSystemFacts facts;
  facts.serverTime = 1767225600123;
  facts.appName = "Demo";
  facts.appId = "app-1";
  facts.krtId = "krt-1";
  facts.bundleId = "com.orvane.demo";
  facts.appVersion = "2.4.1";
  facts.sdkVersion = "1.2.3";
  facts.sdkType = "IS&MAX";
  facts.uuid = "user-1";
  facts.distinctId = "ta-1";
  facts.adjustId = "adj-1";
  facts.installTime = 1700000000000;
  facts.attribution = {{"network", "Facebook"}, {"campaign", "c"}, {"adgroup", "g"}};
  facts.gaid = "gaid-1";
  facts.iosUUID = "ios-1";
  facts.idfv = "idfv-1";
  facts.idfa = "idfa-1";
  facts.os = "iOS";
  facts.osVersion = "17.2";
  facts.deviceModel = "iPhone15,2";
  facts.screenWidth = 1179;
  facts.screenHeight = 2556;
  facts.preferredLanguage = "zh-Hans-CN";
  facts.secondsFromGMT = 8 * 3600;
  facts.ip = "10.0.0.2";
  facts.ipCountry = "中国";
  facts.countryCode = "US";
  facts.countryName = "United States";
  return facts;
}

TEST(KVEventSystemPropertiesTest, EveryFactInItsPropertyInTheServersOrder) {
  const Json properties = KVEventSystemProperties::propertiesFrom(fullFacts());
  const Json expected = {{"serverTime", 1767225600123},
                         {"app_name", "Demo"},
                         {"app_id", "app-1"},
                         {"krt_id", "krt-1"},
                         {"bundle_id", "com.orvane.demo"},
                         {"app_version", "2.4.1"},
                         {"sdk_version", "1.2.3"},
                         {"sdk_type", "双聚合"},
                         {"ad_sdk", "MAX"},
                         {"uuid", "user-1"},
                         {"distinct_id", "ta-1"},
                         {"adjust_id", "adj-1"},
                         {"install_time", 1700000000000},
                         {"network", "Facebook"},
                         {"campaign", "c"},
                         {"adgroup", "g"},
                         {"creative", ""},
                         {"gaid", "gaid-1"},
                         {"ios_uuid", "ios-1"},
                         {"idfv", "idfv-1"},
                         {"idfa", "idfa-1"},
                         {"device_id", "idfv-1"},
                         {"os", "iOS"},
                         {"os_version", "17.2"},
                         {"manufacturer", "Apple"},
                         {"device_model", "iPhone15,2"},
                         {"screen_width", 1179},
                         {"screen_height", 2556},
                         {"language", "zh"},
                         {"timezone", "UTC+8"},
                         {"ip", "10.0.0.2"},
                         {"country", "中国"}};
  EXPECT_EQ(properties.dump(), expected.dump());
}

TEST(KVEventSystemPropertiesTest, EmptyFactsLeaveTheirPropertiesOutButTheFixedOnesStay) {
  KVEventSystemFacts facts;
  facts.os = "iOS";
  const Json expected = {{"sdk_type", "单聚合-IS"},
                         {"ad_sdk", "IS"},
                         {"network", "Organic"},
                         {"campaign", ""},
                         {"adgroup", ""},
                         {"creative", ""},
                         {"os", "iOS"},
                         {"manufacturer", "Apple"},
                         {"screen_width", 0},
                         {"screen_height", 0},
                         {"timezone", "UTC+0"}};
  EXPECT_EQ(KVEventSystemProperties::propertiesFrom(facts).dump(), expected.dump());
}

TEST(KVEventSystemPropertiesTest, ChoicesBetweenFacts) {
  struct Case {
    const char* name;
    void (*change)(KVEventSystemFacts&);
    const char* key;
    Json expected;  // null: absent
  };
  const std::vector<Case> cases = {
      {"device id falls back to the keychain identity",
       [](KVEventSystemFacts& f) { f.idfv.clear(); }, "device_id", "ios-1"},
      {"no device id without either", [](KVEventSystemFacts& f) { f.idfv = f.iosUUID = ""; },
       "device_id", nullptr},
      {"country from the device without the IP lookup",
       [](KVEventSystemFacts& f) { f.ipCountry.clear(); }, "country", "United States"},
      {"country code with the device's country", [](KVEventSystemFacts& f) { f.ipCountry = ""; },
       "country_code", "US"},
      {"no country code with the IP's country", [](KVEventSystemFacts&) {}, "country_code",
       nullptr},
      {"no server time before an answer", [](KVEventSystemFacts& f) { f.serverTime = 0; },
       "serverTime", nullptr},
      {"no install time at zero", [](KVEventSystemFacts& f) { f.installTime = 0; }, "install_time",
       nullptr},
      {"organic without a network", [](KVEventSystemFacts& f) { f.attribution = nullptr; },
       "network", "Organic"},
      {"organic for an empty network",
       [](KVEventSystemFacts& f) {
         f.attribution = {{"network", ""}};
       },
       "network", "Organic"},
      {"a network that is not text counts as none",
       [](KVEventSystemFacts& f) {
         f.attribution = {{"network", 5}};
       },
       "network", "Organic"},
      {"single MAX", [](KVEventSystemFacts& f) { f.sdkType = "MAX"; }, "sdk_type", "单聚合-MAX"},
      {"MAX ad SDK", [](KVEventSystemFacts& f) { f.sdkType = "MAX"; }, "ad_sdk", "MAX"},
      {"single IS", [](KVEventSystemFacts& f) { f.sdkType = "IS"; }, "sdk_type", "单聚合-IS"},
      {"IS ad SDK", [](KVEventSystemFacts& f) { f.sdkType = "IS"; }, "ad_sdk", "IS"},
      {"language in lower case", [](KVEventSystemFacts& f) { f.preferredLanguage = "EN-us"; },
       "language", "en"},
      {"language without a region", [](KVEventSystemFacts& f) { f.preferredLanguage = "fr"; },
       "language", "fr"},
      {"no language", [](KVEventSystemFacts& f) { f.preferredLanguage = ""; }, "language", nullptr},
      {"zone west of GMT", [](KVEventSystemFacts& f) { f.secondsFromGMT = -(3 * 3600 + 1800); },
       "timezone", "UTC-3:30"},
  };
  for (const auto& c : cases) {
    KVEventSystemFacts facts = fullFacts();
    c.change(facts);
    const Json properties = KVEventSystemProperties::propertiesFrom(facts);
    if (c.expected.is_null()) {
      EXPECT_FALSE(properties.contains(c.key)) << c.name;
    } else {
      ASSERT_TRUE(properties.contains(c.key)) << c.name;
      EXPECT_EQ(properties[c.key], c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace orvane

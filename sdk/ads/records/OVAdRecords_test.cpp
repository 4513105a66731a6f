/*
 * Checks the defaults and the setters of the three ad records, one pair of tests for each. The
 * default tests pin what a reader sees before anything is set, above all which optionals are
 * empty. The setter tests give each field a value different from its default, so a setter that
 * stored nothing would show. The consent header is included because the records only declare that
 * type, while the status test creates one.
 */
#include "sdk/ads/records/OVAdRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/account/consent/OVComplianceResult.h"

namespace orvane {
namespace {

TEST(OVAdRecordsTest, RequestTakesItsTwoArgumentsAndStartsWithoutExtras) {
  OVAdRequest request(3, "unit-a");
  EXPECT_EQ(request.adType(), 3u);
  EXPECT_EQ(request.adUnitId(), "unit-a");
  EXPECT_FALSE(request.placement().has_value());
  EXPECT_FALSE(request.extraParameters().has_value());
  EXPECT_FALSE(request.testMode());
}

TEST(OVAdRecordsTest, RequestFieldsAreSettable) {
  // Starts from 0 and an empty unit so that the later values can come only from the setters.
  OVAdRequest request(0, "");
  request.setAdType(7);
  request.setAdUnitId("unit-b");
  request.setPlacement("home");
  request.setExtraParameters(Json{{"k", "v"}});
  request.setTestMode(true);
  EXPECT_EQ(request.adType(), 7u);
  EXPECT_EQ(request.adUnitId(), "unit-b");
  EXPECT_EQ(request.placement(), "home");
  // The parentheses keep the commas and braces of the initialiser inside one macro argument.
  EXPECT_EQ(request.extraParameters(), (Json{{"k", "v"}}));
  EXPECT_TRUE(request.testMode());
}

TEST(OVAdRecordsTest, ResponseTakesItsTwoArgumentsAndStartsEmpty) {
  OVAdResponse response("MAX", "unit-c");
  EXPECT_EQ(response.platform(), "MAX");
  EXPECT_EQ(response.adUnitId(), "unit-c");
  EXPECT_EQ(response.eCPM(), 0);
  EXPECT_FALSE(response.success());
  EXPECT_FALSE(response.error().has_value());
  EXPECT_FALSE(response.adData().has_value());
  EXPECT_EQ(response.responseTime(), 0);
}

TEST(OVAdRecordsTest, ResponseFieldsAreSettable) {
  OVAdResponse response("", "");
  response.setPlatform("IS");
  response.setAdUnitId("unit-d");
  response.setECPM(1.25);
  // Success and an error are set together only to reach both fields; the record accepts the
  // combination.
  response.setSuccess(true);
  response.setError(Error("AdDomain", 9, "failed"));
  response.setAdData(Json{{"id", 1}});
  response.setResponseTime(0.5);
  EXPECT_EQ(response.platform(), "IS");
  EXPECT_EQ(response.adUnitId(), "unit-d");
  EXPECT_EQ(response.eCPM(), 1.25);
  EXPECT_TRUE(response.success());
  // ASSERT rather than EXPECT, since the next lines dereference the optional.
  ASSERT_TRUE(response.error().has_value());
  EXPECT_EQ(response.error()->domain, "AdDomain");
  EXPECT_EQ(response.error()->code, 9);
  EXPECT_EQ(response.adData(), (Json{{"id", 1}}));
  EXPECT_EQ(response.responseTime(), 0.5);
}

TEST(OVAdRecordsTest, StatusStartsUninitialisedWithVersionOneAndNoConsentState) {
  OVSDKStatus status;
  EXPECT_FALSE(status.isInitialized());
  EXPECT_TRUE(status.enabledPlatforms().empty());
  EXPECT_EQ(status.version(), "1.0.0");
  // A fresh status holds a null pointer, not an empty consent state, so readers have to test it
  // first.
  EXPECT_EQ(status.complianceStatus(), nullptr);
}

TEST(OVAdRecordsTest, StatusFieldsAreSettable) {
  OVSDKStatus status;
  status.setIsInitialized(true);
  status.setEnabledPlatforms({"IS", "MAX"});
  status.setVersion("2.0.0");
  auto compliance = std::make_shared<OVComplianceStatus>();
  compliance->region = "EU";
  status.setComplianceStatus(compliance);
  EXPECT_TRUE(status.isInitialized());
  EXPECT_EQ(status.enabledPlatforms(), (std::vector<std::string>{"IS", "MAX"}));
  EXPECT_EQ(status.version(), "2.0.0");
  // Stops the test on null before the region is read through the pointer.
  ASSERT_NE(status.complianceStatus(), nullptr);
  EXPECT_EQ(status.complianceStatus()->region, "EU");
}

}  // namespace
}  // namespace orvane

#include "sdk/account/login/KVLoginFlowUserInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

constexpr double kNow = test::TestEnvironment::kStartWallMillis / 1000.0;

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

using KVLoginFlowUserInfoTest = test::OrvaneTest;

TEST_F(KVLoginFlowUserInfoTest, KeysAreTheRecordsOwn) {
  EXPECT_STREQ(OVLoginFlowStatusKey, "loginFlowStatus");
  EXPECT_STREQ(OVLoginFlowTimestampKey, "timestamp");
  EXPECT_STREQ(OVLoginFlowUserIdKey, "userId");
  EXPECT_STREQ(OVLoginFlowRegisterTimestampKey, "regTs");
  EXPECT_STREQ(OVLoginFlowMessageKey, "message");
  EXPECT_STREQ(OVLoginFlowAccessTokenKey, "access_token");
  EXPECT_STREQ(OVLoginFlowOpenIdKey, "open_id");
  EXPECT_STREQ(OVLoginFlowDeviceUUIDKey, "device_uuid");
  EXPECT_STREQ(OVLoginFlowResponseCodeKey, "code");
  EXPECT_STREQ(OVLoginFlowErrorCodeKey, "errorCode");
  EXPECT_STREQ(OVLoginFlowOldDeviceUUIDKey, "old_device_uuid");
  EXPECT_STREQ(OVLoginFlowNewDeviceUUIDKey, "new_device_uuid");
}

TEST_F(KVLoginFlowUserInfoTest, BuildSetsTheFiveFixedKeysAndTheNonEmptyOptionalOnes) {
  const Json full = KVBuildLoginFlowUserInfo(1, "U", "1700000000", "ok", "tok", "apple", "DEV");
  EXPECT_TRUE(sameJson(full, {{"loginFlowStatus", 1},
                              {"timestamp", kNow},
                              {"userId", "U"},
                              {"regTs", "1700000000"},
                              {"message", "ok"},
                              {"access_token", "tok"},
                              {"open_id", "apple"},
                              {"device_uuid", "DEV"}}));
  EXPECT_TRUE(full["timestamp"].is_number_float() || full["timestamp"].is_number());

  const Json bare =
      KVBuildLoginFlowUserInfo(4, std::nullopt, std::nullopt, std::nullopt, "", "", std::nullopt);
  EXPECT_EQ(keysOf(bare), (std::vector<std::string>{"loginFlowStatus", "timestamp", "userId",
                                                    "regTs", "message"}));
  EXPECT_EQ(bare["userId"], "");
  EXPECT_EQ(bare["regTs"], "");
  EXPECT_EQ(bare["message"], "");
}

TEST_F(KVLoginFlowUserInfoTest, AppendingACodeKeepsAnExistingTimestampAndAddsAMissingOne) {
  struct Case {
    const char* name;
    Json info;
    Json expected;
  };
  const Case cases[] = {
      {"none", Json(), {{"code", 5003}, {"timestamp", kNow}}},
      {"not a dictionary", Json::array(), {{"code", 5003}, {"timestamp", kNow}}},
      {"with a timestamp",
       {{"timestamp", 12.5}, {"code", 1}},
       {{"timestamp", 12.5}, {"code", 5003}}},
      {"without", {{"message", "m"}}, {{"message", "m"}, {"code", 5003}, {"timestamp", kNow}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(sameJson(KVLoginFlowUserInfoByAppendingResponseCode(c.info, 5003), c.expected));
    Json withError = c.expected;
    withError.erase("code");
    if (c.info.is_object() && c.info.contains("code")) withError["code"] = c.info["code"];
    withError["errorCode"] = 5003;
    EXPECT_TRUE(sameJson(KVLoginFlowUserInfoByAppendingErrorCode(c.info, 5003), withError));
  }
}

TEST_F(KVLoginFlowUserInfoTest, ConflictIdsFillOnlyWhatIsNotAlreadyANonEmptyString) {
  struct Case {
    const char* name;
    Json info;
    std::optional<std::string> oldUuid, newUuid;
    Json expected;
  };
  const Case cases[] = {
      {"empty record",
       Json::object(),
       "OLD",
       "NEW",
       {{"old_device_uuid", "OLD"}, {"new_device_uuid", "NEW"}, {"device_uuid", "NEW"}}},
      {"none given", {{"message", "m"}}, std::nullopt, "", {{"message", "m"}}},
      {"kept",
       {{"old_device_uuid", "A"}, {"new_device_uuid", "B"}, {"device_uuid", "C"}},
       "OLD",
       "NEW",
       {{"old_device_uuid", "A"}, {"new_device_uuid", "B"}, {"device_uuid", "C"}}},
      {"empty or other kinds are replaced",
       {{"old_device_uuid", ""}, {"new_device_uuid", 7}, {"device_uuid", nullptr}},
       "OLD",
       "NEW",
       {{"old_device_uuid", "OLD"}, {"new_device_uuid", "NEW"}, {"device_uuid", "NEW"}}},
      {"only the old", Json(), "OLD", std::nullopt, {{"old_device_uuid", "OLD"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(sameJson(KVLoginFlowUserInfoByAppendingConflictUUIDs(c.info, c.oldUuid, c.newUuid),
                         c.expected));
  }
}

}  // namespace
}  // namespace orvane

#include "sdk/account/login/KVLoginResponse.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Description.h"

namespace orvane {
namespace {

constexpr const char* kToken = "tok_ABCDEFGHIJKLMNOPQRSTUVWXYZ_1234";

TEST(KVLoginResponseTest, ParsesCodeMessageAndDataDefensively) {
  struct Case {
    const char* json;
    bool parsed;
    int64_t code;
    const char* message;
    bool success;
    bool hasData;
  };
  const Case cases[] = {
      {R"({"code":200,"message":"ok","data":{}})", true, 200, "ok", true, true},
      {R"({"code":0})", true, 0, "", true, false},
      {R"({"message":"ok"})", true, 0, "ok", true, false},
      {R"({"code":401,"message":"expired"})", true, 401, "expired", false, false},
      {R"({"code":"2001","data":[1]})", true, 2001, "", false, false},
      {R"({"code":500,"message":null,"data":"x"})", true, 500, "", false, false},
      {R"({"code":199})", true, 199, "", false, false},
      {R"({"code":201})", true, 201, "", false, false},
      {R"([{"code":200}])", false, 0, "", false, false},
      {R"("text")", false, 0, "", false, false},
      {R"(null)", false, 0, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto response = KVLoginResponse::responseFromDictionary(Json::parse(c.json));
    ASSERT_EQ(response.has_value(), c.parsed);
    if (!response) continue;
    EXPECT_EQ(response->code, c.code);
    EXPECT_EQ(response->message, c.message);
    EXPECT_EQ(response->isSuccess(), c.success);
    EXPECT_EQ(response->data.has_value(), c.hasData);
  }
}

TEST(KVLoginResponseTest, DataTakesTextFieldsAndRegistrationTimesAsText) {
  auto data = KVLoginResponseData::dataFromDictionary(Json::parse(R"({
    "uuid": "U-1", "reg_ts": 1700000000, "reg_time": 1.5, "access_token": "t",
    "app_id": 7, "is_guest": true, "device_uuid": "D", "device_model": null,
    "os_version": "17", "ver": "1", "sdk_ver": "2", "ts": 1767225600000, "tz": "UTC",
    "sign": "s"})"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->uuid, "U-1");
  EXPECT_EQ(data->reg_ts, "1700000000") << "a number is read as its decimal text";
  EXPECT_EQ(data->reg_time, "1.5");
  EXPECT_EQ(data->access_token, "t");
  EXPECT_EQ(data->app_id, std::nullopt) << "a number is no app id";
  EXPECT_EQ(data->is_guest, Json(true));
  EXPECT_EQ(data->device_uuid, "D");
  EXPECT_EQ(data->device_model, std::nullopt);
  EXPECT_EQ(data->ts, Json(1767225600000));
  EXPECT_EQ(data->sign, "s");
  EXPECT_FALSE(KVLoginResponseData::dataFromDictionary(Json::array()));

  auto odd = KVLoginResponseData::dataFromDictionary(
      Json::parse(R"({"reg_ts":[1],"reg_time":{"a":1},"is_guest":"yes","ts":"1"})"));
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd->reg_ts);
  EXPECT_FALSE(odd->reg_time);
  EXPECT_FALSE(odd->is_guest);
  EXPECT_FALSE(odd->ts);
}

TEST(KVLoginResponseTest, TheRegistrationTimeIsRegTsThenRegTime) {
  struct Case {
    const char* json;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {R"({"reg_ts":"1","reg_time":"2"})", "1"},
      {R"({"reg_ts":"","reg_time":"2"})", "2"},
      {R"({"reg_time":"2"})", "2"},
      {R"({"reg_ts":"","reg_time":""})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    auto data = KVLoginResponseData::dataFromDictionary(Json::parse(c.json));
    EXPECT_EQ(data->registerTimestamp(), c.expected) << c.json;
  }
}

TEST(KVLoginResponseTest, DescriptionsShowTheTokenOnlyAsItsFingerprint) {
  auto response = KVLoginResponse::responseFromDictionary(
      {{"code", 200},
       {"message", "ok"},
       {"data", {{"uuid", "U-1"}, {"access_token", kToken}, {"is_guest", false}}}});
  ASSERT_TRUE(response && response->data);
  const std::string text = response->description();
  EXPECT_EQ(text.find(kToken), std::string::npos) << text;
  EXPECT_EQ(text.rfind("<KVLoginResponse: 0x", 0), 0u) << text;
  EXPECT_NE(text.find("> code:200 message:ok data:<KVLoginResponseData: 0x"), std::string::npos)
      << text;
  EXPECT_NE(text.find("> uuid:len=3,prefix=,suffix= reg_ts:(null) reg_time:(null) "
                      "access_token:len=35,prefix=tok_AB,suffix=1234 app_id:(null) is_guest:0 "),
            std::string::npos)
      << text;
  EXPECT_NE(KVLoginResponse{}.description().find("code:0 message: data:(null)"), std::string::npos);
}

TEST(KVLoginResponseTest, TheDictionaryFormCarriesTheSetFields) {
  auto response = KVLoginResponse::responseFromDictionary(
      {{"code", 2001}, {"message", "m"}, {"data", {{"uuid", "U"}, {"device_uuid", "D"}}}});
  EXPECT_TRUE(sameJson(
      response->toDictionary(),
      {{"code", 2001}, {"message", "m"}, {"data", {{"uuid", "U"}, {"device_uuid", "D"}}}}));
  EXPECT_TRUE(sameJson(KVLoginResponse{}.toDictionary(), {{"code", 0}, {"message", ""}}));
}

}  // namespace
}  // namespace orvane

#include "sdk/foundation/api/LXHTTPSignatureManager.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Description.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using Sig = LXHTTPSignatureManager;

// The test clock's now, 2026-01-01T00:00:00Z, in whole seconds.
constexpr int64_t kNowSeconds = test::TestEnvironment::kStartWallMillis / 1000;

class LXHTTPSignatureManagerTest : public test::OrvaneTest {
 protected:
  static Json build(const Json& parameters, const std::optional<std::string>& key = "K3y",
                    const std::string& gameVersion = "1.5") {
    return Sig::buildRequestParameters(parameters, key, gameVersion, "2.0", "Asia/Shanghai");
  }
  static std::string md5Of(const std::string& pairs, const std::string& key = "K3y") {
    return KVEncryptUtils::md5(pairs + "&key=" + key);
  }
};

TEST_F(LXHTTPSignatureManagerTest, CommonParametersSortInAmongTheCallersAndEmptyValuesStay) {
  Json parameters = {{"b", "2"}, {"a", 1}, {"c", nullptr}};
  Json result = build(parameters);

  const std::string pairs =
      "a=1&b=2&c=&sdk_ver=2.0&ts=" + std::to_string(kNowSeconds) + "&tz=Asia/Shanghai&ver=1.5";
  EXPECT_EQ(Sig::signingString(build(parameters, std::nullopt)), pairs);
  EXPECT_EQ(result["sign"], md5Of(pairs));
  EXPECT_EQ(result["ts"], kNowSeconds);
  EXPECT_TRUE(result["ts"].is_number_integer());
  EXPECT_EQ(result["sign"].get<std::string>().size(), 32u);
}

TEST_F(LXHTTPSignatureManagerTest, SignatureDoesNotDependOnTheCallersOrder) {
  Json forward = {{"level", 3}, {"name", "x"}, {"Zone", "eu"}};
  Json backward = {{"Zone", "eu"}, {"name", "x"}, {"level", 3}};
  EXPECT_EQ(build(forward)["sign"], build(backward)["sign"]);
  // Upper case sorts before every lower-case key.
  EXPECT_EQ(Sig::signingString(forward), "Zone=eu&level=3&name=x");
}

TEST_F(LXHTTPSignatureManagerTest, ValueTextsInTheSignedString) {
  struct Case {
    Json value;
    std::string text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {42, "42"},
      {-7, "-7"},
      {2.5, "2.5"},
      {3.0, "3"},
      {true, "1"},
      {false, "0"},
      {nullptr, ""},
      {Json::array({1, "a"}), "[1,\"a\"]"},
      {{{"k", 1}}, "{\"k\":1}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sig::signingString(Json{{"v", c.value}}), "v=" + c.text) << c.value.dump();
  }
}

TEST_F(LXHTTPSignatureManagerTest, CallerEntriesOfCommonNamesAreReplaced) {
  Json parameters = {
      {"ts", 1}, {"ver", "old"}, {"sdk_ver", "old"}, {"tz", "UTC"}, {"sign", "forged"}};
  Json result = build(parameters);
  EXPECT_EQ(result["ts"], kNowSeconds);
  EXPECT_EQ(result["ver"], "1.5");
  EXPECT_EQ(result["sdk_ver"], "2.0");
  EXPECT_EQ(result["tz"], "Asia/Shanghai");
  // The caller's "sign" is part of what is signed, then replaced by the signature.
  const std::string pairs =
      "sdk_ver=2.0&sign=forged&ts=" + std::to_string(kNowSeconds) + "&tz=Asia/Shanghai&ver=1.5";
  EXPECT_EQ(result["sign"], md5Of(pairs));
  EXPECT_EQ(result.size(), 5u);
}

TEST_F(LXHTTPSignatureManagerTest, MissingKeyOrVersionsLeaveThemOut) {
  for (const std::optional<std::string>& key :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    Json result = build({{"a", 1}}, key);
    EXPECT_FALSE(result.contains("sign"));
    EXPECT_TRUE(result.contains("ts"));
    EXPECT_EQ(result["ver"], "1.5");
  }

  Json noVersion = build({{"a", 1}}, "K3y", "");
  EXPECT_FALSE(noVersion.contains("ver"));
  EXPECT_EQ(noVersion["sign"],
            md5Of("a=1&sdk_ver=2.0&ts=" + std::to_string(kNowSeconds) + "&tz=Asia/Shanghai"));

  Json bare = Sig::addCommonParameters(Json(), "", "", "");
  EXPECT_TRUE(sameJson(bare, {{"ts", kNowSeconds}}));
}

TEST_F(LXHTTPSignatureManagerTest, NoParametersComeBackAsAnEmptyDictionaryWithoutSign) {
  for (const Json& odd : {Json(), Json::array({1, 2}), Json("text"), Json(5)}) {
    for (const std::optional<std::string>& key :
         {std::optional<std::string>(), std::optional<std::string>("k")}) {
      const Json result = Sig::signParameters(odd, key);
      EXPECT_TRUE(result.is_object()) << odd.dump();
      EXPECT_TRUE(result.empty()) << odd.dump() << " -> " << result.dump();
    }
  }
  // An empty dictionary is a parameter set: it is signed over the key alone.
  EXPECT_TRUE(sameJson(Sig::signParameters(Json::object(), "k"),
                       {{"sign", KVEncryptUtils::md5("&key=k")}}));
}

TEST_F(LXHTTPSignatureManagerTest, TestToolTextFollowsTheDictionaryOrder) {
  std::string text = Sig::generatePostmanParametersWithOriginalParams(
      {{"z", "last"}, {"a", nullptr}}, "K3y", "1.5", "2.0", "Asia/Shanghai");
  Json finalParameters = build({{"z", "last"}, {"a", nullptr}});
  std::string expected = "z:last\na:\nts:" + std::to_string(kNowSeconds) +
                         "\nver:1.5\nsdk_ver:2.0\ntz:Asia/Shanghai\nsign:" +
                         finalParameters["sign"].get<std::string>();
  EXPECT_EQ(text, expected);
}

TEST_F(LXHTTPSignatureManagerTest, StringFromValueForms) {
  EXPECT_EQ(Sig::kv_stringFromValue(std::nullopt), "");
  EXPECT_EQ(Sig::kv_stringFromValue(Json(nullptr)), "");
  EXPECT_EQ(Sig::kv_stringFromValue(Json("a b")), "a b");
  EXPECT_EQ(Sig::kv_stringFromValue(Json(12)), "12");
  EXPECT_EQ(Sig::kv_stringFromValue(Json(true)), "1");
  EXPECT_EQ(Sig::stringFromValue(std::nullopt), "");
  EXPECT_EQ(Sig::stringFromValue(Json(nullptr)), "<null>");
  EXPECT_EQ(Sig::stringFromValue(Json("中文")), "中文");
  EXPECT_EQ(Sig::stringFromValue(Json(0.25)), "0.25");
  EXPECT_EQ(Sig::stringFromValue(Json{{"k", "v"}, {"n", Json::array({1})}}),
            "{\"k\":\"v\",\"n\":[1]}");
}

TEST_F(LXHTTPSignatureManagerTest, SigningKeyNeverReachesTheLog) {
  build({{"a", 1}}, "S3cretSigningKey");
  env.runUntilIdle();
  EXPECT_FALSE(env.log().contains("S3cretSigningKey"));
}

}  // namespace
}  // namespace orvane

/*
 * Checks the plain records in which the SDK hands results to the application: Facebook errors,
 * user info, share results, login responses and purchases. Each test builds a record through its
 * factory or by setting fields, then compares single fields, the dictionary form or the
 * description text. Where many inputs share one rule, a table runs through one loop and
 * SCOPED_TRACE names the failing row. Creation times are compared exactly with the clock, so the
 * tests need a test clock that stands still between building a record and checking it.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/format.h"
#include "sdk/foundation/util/OVFacebookRecords.h"
#include "sdk/foundation/util/OVLoginResponse.h"
#include "sdk/foundation/util/OVPurchaseInfo.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class ResultRecordsTest : public test::OrvaneTest {
 protected:
  // Reads the platform clock at the moment of the check. Comparing it with a record's time by
  // EXPECT_EQ works only because test time does not run by itself.
  static double now() { return platform::Clock::nowSeconds(); }
};

TEST_F(ResultRecordsTest, FacebookErrorCodesAndTheirDefaultMessages) {
  struct Case {
    int64_t code;
    const char* message;
  };
  // Codes 1000 to 1009 have texts of their own. 999, 1010 and -1 lie outside that range and share
  // the text of 1005, which shows the fallback, while the error still carries the code as it was
  // given.
  const std::vector<Case> cases = {
      {1000, "未知错误"},         {1001, "Facebook SDK未初始化"}, {1002, "用户取消登录"},
      {1003, "Facebook登录失败"}, {1004, "Facebook分享失败"},     {1005, "Facebook操作失败"},
      {1006, "获取用户信息失败"}, {1007, "网络连接错误"},         {1008, "权限被拒绝"},
      {1009, "无有效访问令牌"},   {999, "Facebook操作失败"},      {1010, "Facebook操作失败"},
      {-1, "Facebook操作失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const Error error = OVFacebookError(c.code);
    EXPECT_EQ(error.domain, "com.orvanesdk.facebook");
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.userInfo[NSLocalizedDescriptionKey], c.message);
    // With no message given, the default fills both keys, so a caller reading the failure reason
    // gets the same text as one reading the description.
    EXPECT_EQ(error.userInfo[NSLocalizedFailureReasonErrorKey], c.message);
    EXPECT_EQ(error.localizedDescription(), c.message);
  }
}

// The default is used only when no message is passed. Code 1004 has a default text, and it must
// not show up here under either key.
TEST_F(ResultRecordsTest, AGivenFacebookErrorMessageStandsUnderBothKeys) {
  const Error error = OVFacebookError(1004, "分享内容为空");
  EXPECT_EQ(error.userInfo[NSLocalizedDescriptionKey], "分享内容为空");
  EXPECT_EQ(error.userInfo[NSLocalizedFailureReasonErrorKey], "分享内容为空");
  // An empty message is still a given one.
  EXPECT_EQ(OVFacebookError(1003, "").userInfo[NSLocalizedDescriptionKey], "");
}

TEST_F(ResultRecordsTest, UserInfoFromADictionary) {
  struct Case {
    const char* name;
    Json dictionary;
    std::string userId;
    std::string userName;
    // Unset and empty are different results here: a missing id or name becomes an empty string,
    // while a missing email or picture stays without a value.
    std::optional<std::string> email;
    std::optional<std::string> picture;
  };
  // The first row has both "id" and "userId" and expects 42, so "id" wins; the cached form shows
  // "userId" and "userName" serving when the other keys are absent. A "picture" key of the wrong
  // shape blocks "pictureURL" instead of falling back to it. Values of the wrong type count as
  // missing: the number 42 does not become the text "42".
  const std::vector<Case> cases = {
      {"profile answer",
       {{"id", "42"},
        {"userId", "7"},
        {"name", "Ann"},
        {"email", "ann@example.test"},
        {"picture", {{"data", {{"url", "https://img.test/a.png"}}}}}},
       "42",
       "Ann",
       "ann@example.test",
       "https://img.test/a.png"},
      {"cached form",
       {{"userId", "7"}, {"userName", "Bo"}, {"pictureURL", "https://img.test/b.png"}},
       "7",
       "Bo",
       std::nullopt,
       "https://img.test/b.png"},
      {"picture not a dictionary wins over pictureURL",
       {{"id", "1"}, {"picture", "https://img.test/c.png"}, {"pictureURL", "https://img.test/d"}},
       "1",
       "",
       std::nullopt,
       std::nullopt},
      {"data not a dictionary", {{"picture", {{"data", "x"}}}}, "", "", std::nullopt, std::nullopt},
      {"url not a string",
       {{"picture", {{"data", {{"url", 5}}}}}},
       "",
       "",
       std::nullopt,
       std::nullopt},
      {"wrong types",
       {{"id", 42}, {"name", true}, {"email", 3}},
       "",
       "",
       std::nullopt,
       std::nullopt},
      {"not a dictionary", Json::array({1, 2}), "", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = OVFacebookUserInfo::userInfoWithDictionary(c.dictionary);
    EXPECT_EQ(info.userId, c.userId);
    EXPECT_EQ(info.name, c.userName);
    EXPECT_EQ(info.email, c.email);
    EXPECT_EQ(info.pictureURL, c.picture);
    // The time is stamped even when the input was an array or held nothing usable, so it says when
    // the record was built, not that a login was valid.
    EXPECT_EQ(info.loginTime, now());
  }
}

TEST_F(ResultRecordsTest, UserInfoDictionaryAndDescription) {
  auto info = OVFacebookUserInfo::userInfoWithDictionary(
      {{"id", "42"}, {"name", "Ann"}, {"email", "ann@example.test"}});
  // The keys differ from the profile answer that was read: the id goes out as "userId", a key the
  // factory also accepts. The unset picture is left out, and loginTime is the test clock's time in
  // seconds.
  EXPECT_EQ(info.toDictionary(), (Json{{"userId", "42"},
                                       {"name", "Ann"},
                                       {"email", "ann@example.test"},
                                       {"loginTime", 1767225600.0}}));
  EXPECT_EQ(info.description(),
            "<OVFacebookUserInfo: userId=42, name=Ann, email=ann@example.test>");

  // Filled by hand, so no factory has stamped a login time, and the dictionary leaves that key out
  // along with the email. The name is a plain string and is therefore written even when empty.
  OVFacebookUserInfo bare;
  bare.userId = "9";
  bare.pictureURL = "https://img.test/p";
  EXPECT_EQ(bare.toDictionary(),
            (Json{{"userId", "9"}, {"name", ""}, {"pictureURL", "https://img.test/p"}}));
  // The description shows the same difference: an empty name prints as nothing, an unset email as
  // (null).
  EXPECT_EQ(bare.description(), "<OVFacebookUserInfo: userId=9, name=, email=(null)>");
}

TEST_F(ResultRecordsTest, ShareResultBuilders) {
  struct Case {
    const char* name;
    OVFacebookShareResult result;
    bool success;
    std::string message;
  };
  // The message comes from the caller's text or from the error's description if there is one; only
  // without either does the success flag choose the default. The row with code 1004 carries its
  // own message, so that text is expected and not the code's default.
  const std::vector<Case> cases = {
      {"success without message", OVFacebookShareResult::resultWithSuccess(true, std::nullopt),
       true, "分享成功"},
      {"failure without message", OVFacebookShareResult::resultWithSuccess(false, std::nullopt),
       false, "分享失败"},
      {"given message", OVFacebookShareResult::resultWithSuccess(false, "用户取消分享"), false,
       "用户取消分享"},
      {"error's description",
       OVFacebookShareResult::initWithSuccess(false, OVFacebookError(1004, "无法显示分享对话框")),
       false, "无法显示分享对话框"},
      {"no error", OVFacebookShareResult::initWithSuccess(true, std::nullopt), true, "分享成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.success, c.success);
    EXPECT_EQ(c.result.message, c.message);
    // No builder sets a share id, not even for a success; whoever learns the id has to assign it
    // afterwards.
    EXPECT_EQ(c.result.shareId, std::nullopt);
    EXPECT_EQ(c.result.shareTime, now());
  }
}

TEST_F(ResultRecordsTest, ShareResultDescription) {
  auto result = OVFacebookShareResult::resultWithSuccess(true, std::nullopt);
  EXPECT_EQ(result.description(),
            "<OVFacebookShareResult: success=1, message=分享成功, shareId=(null)>");
  // The description reads the fields when it is called, but the message was settled when the
  // result was built. Changing success to false therefore prints success=0 next to the success
  // text.
  result.shareId = "post_1";
  result.success = false;
  EXPECT_EQ(result.description(),
            "<OVFacebookShareResult: success=0, message=分享成功, shareId=post_1>");
}

TEST_F(ResultRecordsTest, LoginResponses) {
  // A response that was only constructed already reads as a failure with no message, but it does
  // carry a creation time.
  const OVLoginResponse fresh;
  EXPECT_FALSE(fresh.success);
  EXPECT_EQ(fresh.message, "");
  EXPECT_EQ(fresh.loginTime, now());
  EXPECT_TRUE(fresh.userInfo.is_null());

  const auto success =
      OVLoginResponse::successResponseWithUserInfo({{"userId", "42"}}, "secret-token-123");
  EXPECT_TRUE(success.success);
  EXPECT_EQ(success.message, "登录成功");
  EXPECT_EQ(success.userInfo, (Json{{"userId", "42"}}));
  EXPECT_EQ(success.accessToken, "secret-token-123");
  EXPECT_EQ(success.error, std::nullopt);
  EXPECT_EQ(success.loginTime, now());

  // The response takes its message from the error, so code 1003's default text appears here
  // without being passed in.
  const auto failure = OVLoginResponse::failureResponseWithError(OVFacebookError(1003));
  EXPECT_FALSE(failure.success);
  EXPECT_EQ(failure.message, "Facebook登录失败");
  // ASSERT and not EXPECT, because the next line dereferences the optional and must not run when
  // it is empty.
  ASSERT_TRUE(failure.error);
  EXPECT_EQ(failure.error->code, 1003);

  // With no error to quote, the general failure text steps in and the error stays unset.
  const auto bare = OVLoginResponse::failureResponseWithError(std::nullopt);
  EXPECT_EQ(bare.message, "登录失败");
  EXPECT_EQ(bare.error, std::nullopt);
}

TEST_F(ResultRecordsTest, LoginResponseDescriptionLeavesTheTokenOut) {
  const auto success =
      OVLoginResponse::successResponseWithUserInfo({{"userId", "42"}}, "secret-token-123");
  EXPECT_EQ(success.description(),
            R"(<OVLoginResponse: success=1, message=登录成功, userInfo={"userId":"42"}>)");
  // Searches for part of the token as well as comparing the whole text, so the rule that tokens
  // stay out of descriptions is still checked if the expected format above is changed one day.
  EXPECT_EQ(success.description().find("secret"), std::string::npos);
  EXPECT_EQ(OVLoginResponse().description(),
            "<OVLoginResponse: success=0, message=, userInfo=(null)>");
}

// Builds a record with just the two ids that decide equality; either may be left unset, and the
// other fields keep their defaults.
OVPurchaseInfo purchase(std::optional<std::string> product, std::optional<std::string> order) {
  OVPurchaseInfo info;
  info.productId = std::move(product);
  info.purchaseId = std::move(order);
  return info;
}

TEST_F(ResultRecordsTest, PurchaseInfoEqualityAndHash) {
  const OVPurchaseInfo fresh;
  EXPECT_FALSE(fresh.isRestored);
  EXPECT_EQ(fresh.productType, 0);

  auto a = purchase("gems_100", "order-1");
  auto b = purchase("gems_100", "order-1");
  // These four fields now differ from those of a, yet the records must stay equal: the same
  // product and purchase are one purchase, whatever else was learned about it.
  b.isRestored = true;
  b.productType = 2;
  b.price = "0.99";
  b.receiptData = {1, 2, 3};
  EXPECT_EQ(a, b);
  // Equal records must hash alike, or a hash set could miss one of them. The std::hash
  // specialisation has to agree with the member function for the same reason.
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_EQ(std::hash<OVPurchaseInfo>()(a), b.hash());

  struct Case {
    const char* name;
    OVPurchaseInfo other;
  };
  // Each row changes or drops just one id. An id missing on one side is a difference, not a
  // wildcard.
  const std::vector<Case> unequal = {
      {"other product", purchase("gems_200", "order-1")},
      {"other purchase", purchase("gems_100", "order-2")},
      {"no product", purchase(std::nullopt, "order-1")},
      {"no purchase", purchase("gems_100", std::nullopt)},
  };
  for (const auto& c : unequal) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(a == c.other);
    // Compared in both directions, because equality has to be symmetric even when only one side
    // lacks an id.
    EXPECT_FALSE(c.other == a);
  }

  // Without ids a record equals only itself.
  const auto lone = purchase(std::nullopt, std::nullopt);
  const auto twin = purchase(std::nullopt, std::nullopt);
  EXPECT_TRUE(lone == lone);
  EXPECT_FALSE(lone == twin);
  // Two records without ids share the hash 0 although they are unequal. That is allowed: unequal
  // values may collide, and equality then tells them apart.
  EXPECT_EQ(lone.hash(), 0u);

  std::unordered_set<OVPurchaseInfo> set{a};
  // The lookup goes through both the hash and the equality operator, so b is found although its
  // price and receipt differ from those of the stored a.
  EXPECT_TRUE(set.contains(b));
  EXPECT_FALSE(set.contains(purchase("gems_100", "order-2")));
}

TEST_F(ResultRecordsTest, PurchaseInfoDescription) {
  auto info = purchase("gems_100", std::nullopt);
  info.productType = 3;
  info.isRestored = true;
  // The text contains the object's own address, so the expected value is built from &info; a copy
  // of the record would print a different one.
  EXPECT_EQ(info.description(),
            format("<OVPurchaseInfo: %p> productId=gems_100, purchaseId=(null), productType=3, "
                   "isRestored=YES",
                   static_cast<const void*>(&info)));
  info.isRestored = false;
  EXPECT_NE(info.description().find("isRestored=NO"), std::string::npos);
}

}  // namespace
}  // namespace orvane

#include "sdk/account/login/KVLoginRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/ThreadContext.h"
#include "testing/support/LoginTestSupport.h"

namespace orvane {
namespace {

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

class KVLoginRequestTest : public test::OrvaneTest {
 protected:
  // The four-argument constructor as a caller off the main thread makes it.
  std::shared_ptr<KVLoginRequest> buildOffMain(const Json& isGuest,
                                               const std::optional<std::string>& openId) {
    std::shared_ptr<KVLoginRequest> request;
    platform::dispatch::globalQueue().async(
        [&] { request = KVLoginRequest::requestWithAppId("app-1", isGuest, "DEV-1", openId); });
    env.runUntilIdle();
    return request;
  }

  std::string logText() {
    env.runUntilIdle();
    std::string text;
    for (const auto& line : env.log().lines()) text += line + "\n";
    return text;
  }
};

TEST_F(KVLoginRequestTest, TheGuestConstructorSetsTheNumberOneAndMirrorsTheDeviceId) {
  auto request = KVLoginRequest::requestWithAppId("app-1", "DEV-1", "CN");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->app_id, "app-1");
  EXPECT_EQ(request->ios_uuid, "DEV-1");
  EXPECT_EQ(request->device_uuid, "DEV-1");
  EXPECT_EQ(request->country_code, "CN");
  ASSERT_TRUE(request->is_guest);
  EXPECT_TRUE(request->is_guest->is_number_integer());
  EXPECT_EQ(*request->is_guest, 1);
  EXPECT_FALSE(request->open_id);
}

TEST_F(KVLoginRequestTest, TheAccountConstructorAsksTheFacadeForTheCountryOffTheMainThread) {
  test::FakeSlice<test::CountingFacade> facade;
  facade->setCountry("BR");
  auto request = buildOffMain(Json(false), "apple.1");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->country_code, "BR");
  EXPECT_EQ(request->open_id, "apple.1");
  EXPECT_EQ(request->device_uuid, "DEV-1");
  EXPECT_EQ(request->ios_uuid, "DEV-1");
  EXPECT_TRUE(request->is_guest->is_boolean());
  EXPECT_EQ(facade->lookupsOnMain(), (std::vector<bool>{false}));
}

TEST_F(KVLoginRequestTest, TheCountryIsEmptyWhenItCannotBeAskedFor) {
  struct Case {
    const char* name;
    bool facade;
    std::vector<std::string> answered;
    bool onMain;
  };
  const Case cases[] = {
      {"no facade", false, {}, false},
      {"facade without the lookup", true, {"-executeStrategyAPIs"}, false},
      {"on the main thread", true, {"-fetchIPGeo"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<test::FakeSlice<test::CountingFacade>> facade;
    if (c.facade) facade.emplace(c.answered);
    std::shared_ptr<KVLoginRequest> request =
        c.onMain ? KVLoginRequest::requestWithAppId("app-1", Json(true), "DEV-1", std::nullopt)
                 : buildOffMain(Json(true), std::nullopt);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->country_code, "");
    if (facade) {
      EXPECT_EQ((*facade)->lookups(), 0);
    }
  }
  EXPECT_NE(logText().find("[KVLoginModels] IP country lookup skipped on the main thread"),
            std::string::npos);
}

TEST_F(KVLoginRequestTest, TheBuildingEntryLooksUpOffTheMainThreadAndAnswersOnIt) {
  test::FakeSlice<test::CountingFacade> facade;
  std::shared_ptr<KVLoginRequest> request;
  bool onMain = false;
  KVLoginRequest::requestWithAppId("app-1", Json(false), "DEV-1", "apple.1",
                                   [&](std::shared_ptr<KVLoginRequest> built) {
                                     request = std::move(built);
                                     onMain = platform::dispatch::isMainThread();
                                   });
  EXPECT_FALSE(request) << "never inline";
  env.runUntilIdle();
  ASSERT_TRUE(request);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(request->country_code, "JP");
  EXPECT_EQ(facade->lookupsOnMain(), (std::vector<bool>{false}));
}

TEST_F(KVLoginRequestTest, AGuestFlagOfAnotherKindIsLeftUnset) {
  auto request = buildOffMain(Json("yes"), std::nullopt);
  EXPECT_FALSE(request->is_guest);
  EXPECT_FALSE(request->toNewDictionary().contains("is_guest"));
}

TEST_F(KVLoginRequestTest, TheBodyKeepsTheWireOrderAndLeavesUnsetFieldsOut) {
  KVLoginRequest request;
  request.sign = "s";
  request.tz = "Asia/Shanghai";
  request.ts = 1767225600000;
  request.os_version = "17.5";
  request.device_model = "iPhone 14";
  request.sdk_ver = "1.2.3";
  request.ver = "2.4.1";
  request.open_id = "o";
  request.country_code = "";
  request.device_uuid = "d";
  request.ios_uuid = "d";
  request.is_guest = Json(false);
  request.app_id = "a";
  const Json body = request.toNewDictionary();
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{
                              "app_id", "is_guest", "device_uuid", "country_code", "open_id", "ver",
                              "sdk_ver", "device_model", "os_version", "ts", "tz", "sign"}));
  EXPECT_TRUE(body["ts"].is_number_integer());
  EXPECT_TRUE(body["is_guest"].is_boolean());
  EXPECT_EQ(body["country_code"], "") << "an empty country is still sent";

  KVLoginRequest sparse;
  sparse.app_id = "a";
  sparse.ver = "v";
  EXPECT_EQ(keysOf(sparse.toNewDictionary()), (std::vector<std::string>{"app_id", "ver"}));
  EXPECT_EQ(keysOf(request.toDictionary()),
            (std::vector<std::string>{"app_id", "ios_uuid", "country_code"}));
  EXPECT_TRUE(KVLoginRequest().toDictionary().empty());
}

TEST_F(KVLoginRequestTest, DescriptionNamesEveryField) {
  auto request = KVLoginRequest::requestWithAppId("app-1", "DEV-1", "CN");
  const std::string text = request->description();
  EXPECT_EQ(text.rfind("<KVLoginRequest: 0x", 0), 0u) << text;
  EXPECT_NE(text.find("> app_id:app-1 ios_uuid:len=5,prefix=,suffix= "
                      "device_uuid:len=5,prefix=,suffix= is_guest:1 open_id:(null) "
                      "country_code:CN ver:(null) sdk_ver:(null) device_model:(null) "
                      "os_version:(null) ts:(null) tz:(null) sign:(null)"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace orvane

#include "tools/devserver/DevServerWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/account/login/KVLoginService.h"
#include "sdk/analytics/events/KVEventAddRequest.h"
#include "sdk/foundation/api/LXHTTPSignatureManager.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane::devserver {
namespace {

class DevServerWireTest : public test::OrvaneTest {};

TEST_F(DevServerWireTest, FormBodiesDecodeStrictly) {
  struct Case {
    std::string body;
    std::optional<Json> fields;
  };
  const std::vector<Case> cases = {
      {"", Json::object()},
      {"a=1&b=x%20y&c=&d", Json{{"a", "1"}, {"b", "x y"}, {"c", ""}, {"d", ""}}},
      {"plus=a+b&pct=a%2Bb", Json{{"plus", "a b"}, {"pct", "a+b"}}},
      {"&&a=1&", Json{{"a", "1"}}},
      {"a=%ZZ", std::nullopt},
      {"a=%C3", std::nullopt},  // half a UTF-8 character
      {"=1", std::nullopt},
      {"a=1&a=2", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto fields = DevServerWire::decodeForm(c.body, error);
    EXPECT_EQ(fields, c.fields) << c.body;
    EXPECT_EQ(error.empty(), c.fields.has_value()) << c.body;
  }
}

// What the API client sends, as the server reads it: every value a text.
Json asReceived(const Json& sent) {
  std::string error;
  return *DevServerWire::decodeForm(QWNetworkUtils::queryStringFromParameters(sent), error);
}

TEST_F(DevServerWireTest, TheApiClientsSignatureHoldsOverTheTextsReceived) {
  const Json sent = LXHTTPSignatureManager::buildRequestParameters(
      {{"app_id", "app-77"}, {"uuid", "U 1/ü"}, {"level", 3}, {"empty", ""}, {"Zone", "eu"}},
      std::string("K3y"), "1.5", "2.0", "Asia/Shanghai");
  const Json received = asReceived(sent);
  EXPECT_TRUE(DevServerWire::formSignatureValid(received, "K3y"));
  EXPECT_FALSE(DevServerWire::formSignatureValid(received, "K3y2"));
  EXPECT_FALSE(DevServerWire::formSignatureValid(received, ""));
  for (const char* changed : {"uuid", "ts", "empty"}) {
    Json tampered = received;
    tampered[changed] = "9";
    EXPECT_FALSE(DevServerWire::formSignatureValid(tampered, "K3y")) << changed;
  }
  Json unsignedForm = received;
  unsignedForm.erase("sign");
  EXPECT_FALSE(DevServerWire::formSignatureValid(unsignedForm, "K3y"));
  Json extra = received;
  extra["added"] = "1";
  EXPECT_FALSE(DevServerWire::formSignatureValid(extra, "K3y"));
}

TEST_F(DevServerWireTest, LoginAndEventSignaturesHoldForWhatTheClientsSign) {
  Json login = {{"app_id", "app-77"}, {"is_guest", 1},  {"device_uuid", "D"},
                {"country_code", ""}, {"ts", 17672256}, {"tz", "UTC"}};
  login["sign"] = KVLoginService::signatureForParameters(login, "K");
  EXPECT_TRUE(DevServerWire::loginSignatureValid(login, "K"));
  EXPECT_FALSE(DevServerWire::loginSignatureValid(login, "other"));
  Json guestChanged = login;
  guestChanged["is_guest"] = 0;
  EXPECT_FALSE(DevServerWire::loginSignatureValid(guestChanged, "K"));
  Json sameTruth = login;
  sameTruth["is_guest"] = true;
  EXPECT_TRUE(DevServerWire::loginSignatureValid(sameTruth, "K")) << "signed as the text true";
  Json noSign = login;
  noSign.erase("sign");
  EXPECT_FALSE(DevServerWire::loginSignatureValid(noSign, "K"));

  KVEventAddRequest batch;
  batch.appName = "";
  batch.uuid = "P";
  batch.ts = 5;
  batch.signKey = "K";
  batch.events.push_back(*KVEventPayload::payloadWithName("e", 1, Json::object()));
  Json body = batch.toDictionary();
  EXPECT_TRUE(DevServerWire::eventSignatureValid(body, "K"));
  EXPECT_FALSE(DevServerWire::eventSignatureValid(body, "L"));
  body["events"] = Json::array();
  EXPECT_TRUE(DevServerWire::eventSignatureValid(body, "K")) << "the events are not signed";
  body["uuid"] = "Q";
  EXPECT_FALSE(DevServerWire::eventSignatureValid(body, "K"));
}

TEST_F(DevServerWireTest, PaymentBodiesDecipherOnlyWithTheirKey) {
  const std::string key = "PayKey-0123456789";
  const std::string iv = "PayIV-0123456789";
  const std::string plain = R"({"app_id":"app-77","original_transaction_id":"1001"})";
  const auto sent = KVEncryptUtils::aesEncryptToBase64(plain, key, iv);
  ASSERT_TRUE(sent);
  EXPECT_EQ(DevServerWire::decipherPayment(*sent, key, iv), plain);
  EXPECT_EQ(DevServerWire::decipherPayment(*sent, key + "-longer", iv), plain)
      << "the first 16 bytes count";
  EXPECT_FALSE(DevServerWire::decipherPayment(*sent, "PayKey-9999999999", iv));
  EXPECT_FALSE(DevServerWire::decipherPayment(*sent, "short", iv));
  EXPECT_FALSE(DevServerWire::decipherPayment(*sent, key, "short"));
  EXPECT_FALSE(DevServerWire::decipherPayment("not base64!", key, iv));
  EXPECT_FALSE(DevServerWire::decipherPayment("", key, iv));
  EXPECT_FALSE(DevServerWire::decipherPayment(KVEncryptUtils::base64EncodeString("12345"), key, iv))
      << "not a whole number of blocks";
}

}  // namespace
}  // namespace orvane::devserver

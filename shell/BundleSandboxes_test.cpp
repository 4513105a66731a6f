#include "shell/BundleSandboxes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/system/Application.h"
#include "platform/system/AudioSession.h"
#include "platform/system/Device.h"
#include "platform/system/PaymentQueue.h"
#include "platform/system/ProductsRequest.h"
#include "platform/system/RemoteNotifications.h"
#include "testing/TestEnvironment.h"
#include "testing/support/DeepJson.h"

namespace orvane::shell {
namespace {

class BundleSandboxesTest : public orvane::test::OrvaneTest {};

TEST_F(BundleSandboxesTest, SetsTheStandInsItNames) {
  const auto problems = applySandboxes(Json::parse(R"({
      "device": {"profile": "pad", "systemVersion": "16.4"},
      "application": {"opensURLs": false},
      "remoteNotifications": {"deviceToken": "demo-token", "delayMs": 250,
                              "failure": {"domain": "NSCocoaErrorDomain", "code": 3010}},
      "audioSession": {"categoryError": {"domain": "NSOSStatusErrorDomain", "code": 1,
                                         "message": "busy"}}})"));
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(platform::Device::Sandbox::profile().userInterfaceIdiom,
            platform::UserInterfaceIdiom::Pad);
  EXPECT_EQ(platform::Device::Sandbox::profile().systemVersion, "16.4");

  bool opened = true;
  platform::Application::sharedApplication().openURL(
      *platform::URL::withString("https://x.invalid"), Json::object(),
      [&](bool success) { opened = success; });
  env.runUntilIdle();
  EXPECT_FALSE(opened);

  EXPECT_TRUE(platform::AudioSession::sharedInstance()
                  .setCategory(platform::AudioSession::kCategoryAmbient,
                               platform::AudioSession::kModeDefault, 1)
                  .has_value());
}

TEST_F(BundleSandboxesTest, WrongMembersAreProblemsAndTheRestStillApplies) {
  const auto problems = applySandboxes(Json::parse(R"({
      "device": "phone",
      "application": {"opensURLs": "no"},
      "remoteNotifications": {"deviceToken": 7, "failure": {"code": "x"}, "delayMs": -1},
      "audioSession": [],
      "max": {"loadError": 204},
      "audioSession2": {}})"));
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "device is not an object", "application.opensURLs is not a boolean",
                "remoteNotifications.deviceToken is not a string",
                "remoteNotifications.failure is not an error record",
                std::string("remoteNotifications.delayMs is not a number of milliseconds") +
                    " up to an hour",
                "audioSession is not an object", "max has no stand-in in this build",
                "audioSession2 has no stand-in in this build"}));
  EXPECT_EQ(applySandboxes(Json::array()),
            (std::vector<std::string>{"sandbox.json is not a JSON object"}));
}

struct ProductsHeard : platform::ProductsRequestDelegate {
  std::vector<platform::ProductsResponse> responses;
  void didReceiveResponse(platform::ProductsRequest&,
                          const platform::ProductsResponse& response) override {
    responses.push_back(response);
  }
};

TEST_F(BundleSandboxesTest, TheStoreSellsWhatItLists) {
  const auto problems = applySandboxes(Json::parse(R"({"store": {
      "products": [{"productId": "gems", "title": "Gems", "price": 0.99},
                   {"productId": "vip", "price": 5, "currencyCode": "EUR",
                    "locale": "de_DE@currency=EUR", "introductoryPrice": 0},
                   {"title": "no id"}],
      "canMakePayments": false, "outcome": "defer", "delayMs": 300}})"));
  EXPECT_EQ(problems, std::vector<std::string>{"store.products[2] has no productId"});
  EXPECT_FALSE(platform::PaymentQueue::canMakePayments());

  auto heard = std::make_shared<ProductsHeard>();
  auto request = std::make_shared<platform::ProductsRequest>(std::set<std::string>{"gems", "vip"});
  request->setDelegate(heard);
  request->start();
  env.advance(std::chrono::milliseconds(299));
  EXPECT_TRUE(heard->responses.empty());
  env.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(heard->responses.size(), 1u);
  const auto& products = heard->responses[0].products;
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].localizedTitle, "Gems");
  EXPECT_EQ(products[0].currencyCode, "USD");
  EXPECT_EQ(products[1].currencyCode, "EUR");
  EXPECT_EQ(products[1].introductoryPrice, 0.0);

  platform::PaymentQueue::defaultQueue().addPayment({"gems", 1});
  env.advance(std::chrono::milliseconds(300));
  EXPECT_EQ(platform::PaymentQueue::defaultQueue().transactions().at(0).transactionState,
            platform::PaymentTransactionState::Deferred);

  EXPECT_EQ(applySandboxes(Json::parse(
                R"({"store": {"products": {}, "canMakePayments": 1, "outcome": "x"}})")),
            (std::vector<std::string>{
                "store.products is not an array", "store.canMakePayments is not a boolean",
                "store.outcome is not one of purchase, cancel, fail, defer"}));
}

TEST_F(BundleSandboxesTest, TheBundleFileIsOptional) {
  const auto bundle = env.dataDirectory() / "Game.app";
  std::filesystem::create_directories(bundle);
  EXPECT_TRUE(applyBundleSandboxes(bundle).empty());
  std::ofstream(bundle / "sandbox.json") << "{not json";
  const auto problems = applyBundleSandboxes(bundle);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("sandbox.json is not JSON: ", 0), 0u);
  // 512 levels are read; one more is refused before it is parsed.
  std::ofstream(bundle / "sandbox.json") << "{\"device\": " << test::deepArrayText(511) << "}";
  EXPECT_EQ(applyBundleSandboxes(bundle), (std::vector<std::string>{"device is not an object"}));
  std::ofstream(bundle / "sandbox.json") << "{\"device\": " << test::deepArrayText(512) << "}";
  EXPECT_EQ(applyBundleSandboxes(bundle),
            (std::vector<std::string>{"sandbox.json nests more than 512 levels deep"}));
  std::ofstream(bundle / "sandbox.json") << R"({"device": {"profile": "shortPhone"}})";
  EXPECT_TRUE(applyBundleSandboxes(bundle).empty());
  EXPECT_EQ(platform::Device::Sandbox::profile().screenWidth, 320);
}

}  // namespace
}  // namespace orvane::shell

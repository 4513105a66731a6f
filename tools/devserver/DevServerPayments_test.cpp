// The devserver's payment API as the SDK's verify client meets it: enciphered bodies, the
// unacknowledged orders of the seed, and acknowledgements that take an order off that list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/purchases/verify/OVInAppVerifyManager.h"
#include "testing/support/DevServerTestSupport.h"

namespace orvane {
namespace {

using devserver::DevServerSeed;

class DevServerPaymentsTest : public test::DevServerTest {
 protected:
  static OVInAppVerifyManager& manager() { return OVInAppVerifyManager::sharedManager(); }

  struct Outcome {
    std::vector<std::string> acknowledged;
    std::vector<Json> orders;
    std::vector<Error> failures;
  };

  Outcome acknowledge(const std::string& id) {
    Outcome outcome;
    manager().acknowledgeInAppPurchaseWithOriginal_transaction_id(
        id, [&](const std::string& acked) { outcome.acknowledged.push_back(acked); },
        [&](const Error& error) { outcome.failures.push_back(error); });
    settle();
    return outcome;
  }

  Outcome fetchOrders() {
    Outcome outcome;
    manager().fetchUnacknowledgedOrdersWithSuccess(
        [&](const Json& orders) { outcome.orders.push_back(orders); },
        [&](const Error& error) { outcome.failures.push_back(error); });
    settle();
    return outcome;
  }

  static DevServerSeed twoOrders() {
    DevServerSeed seed = DevServerSeed::defaults();
    seed.unacknowledgedOrders =
        Json::array({{{"original_transaction_id", "1001"}, {"w_product_name", "gems"}},
                     {{"original_transaction_id", "1002"}, {"w_product_name", "noads"}},
                     "not an order"});
    return seed;
  }
};

TEST_F(DevServerPaymentsTest, AcknowledgedOrdersLeaveTheUnacknowledgedList) {
  start(twoOrders());
  const auto before = fetchOrders();
  ASSERT_EQ(before.orders.size(), 1u);
  EXPECT_EQ(before.orders[0], twoOrders().unacknowledgedOrders) << "handed out as seeded";

  const auto acked = acknowledge("1001");
  EXPECT_EQ(acked.acknowledged, (std::vector<std::string>{"1001"}));
  const auto after = fetchOrders();
  ASSERT_EQ(after.orders.size(), 1u);
  ASSERT_EQ(after.orders[0].size(), 2u);
  EXPECT_EQ(after.orders[0][0]["original_transaction_id"], "1002");

  // An order the server never listed (a fresh store purchase) is acknowledged too, once.
  EXPECT_EQ(acknowledge("3003").acknowledged.size(), 1u);
  EXPECT_EQ(acknowledge("3003").acknowledged.size(), 1u);
  const Json state = server->state();
  EXPECT_EQ(state["acknowledgedOrders"], Json::array({"1001", "3003"}));
  EXPECT_EQ(state["unacknowledgedOrders"].size(), 2u);

  const Json seen = requestsTo("/api/inappios/ack");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0]["received"]["body"]["app_id"], test::kDevAppId);
  EXPECT_EQ(seen[0]["received"]["wasUnacknowledged"], true);
  EXPECT_EQ(seen[1]["received"]["wasUnacknowledged"], false);
  const Json listed = requestsTo("/api/inappios/unAckOrder");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_FALSE(listed[0]["received"]["body"]["uuid"].get<std::string>().empty())
      << "the login device identity";
}

TEST_F(DevServerPaymentsTest, ABodyEncipheredWithAnotherKeyIsRefusedWithAClearError) {
  auto keys = sdkKeys();
  keys.paymentKey = "ServerPayKey-16c";
  start(twoOrders(), keys);
  const auto acked = acknowledge("1001");
  ASSERT_EQ(acked.failures.size(), 1u);
  EXPECT_EQ(acked.failures[0].domain, OVInAppVerifyManager::kErrorDomain);
  EXPECT_EQ(acked.failures[0].code, 400);
  EXPECT_NE(acked.failures[0].localizedDescription().find("payment key"), std::string::npos);
  const auto listed = fetchOrders();
  ASSERT_EQ(listed.failures.size(), 1u);
  EXPECT_EQ(listed.failures[0].code, 400);
  EXPECT_EQ(server->state()["unacknowledgedOrders"].size(), 3u) << "nothing acknowledged";
}

}  // namespace
}  // namespace orvane

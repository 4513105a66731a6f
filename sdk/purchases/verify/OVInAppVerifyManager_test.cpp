/*
 * Checks the two payment requests of the verify manager: what they send, how each kind of answer
 * reaches the callbacks, and what is tracked for an acknowledgement. A test scripts the server's
 * answer for a path, then calls a fixture helper that runs the event loop until a callback has
 * fired and returns what it received. Request bodies and events are read back afterwards and add
 * up within a test, so the checks pick them by position. The stored list and its timed retries are
 * not exercised here.
 */
#include "sdk/purchases/verify/OVInAppVerifyManager.h"

#include <gtest/gtest.h>

#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "testing/support/PurchasesTestSupport.h"

namespace orvane {
namespace {

class OVInAppVerifyManagerTest : public test::PurchasesTest {
 protected:
  static OVInAppVerifyManager& manager() { return OVInAppVerifyManager::sharedManager(); }

  // Collects what the callbacks deliver. It is shared with them through a shared_ptr, so a
  // callback that runs after the helper has returned still writes to live memory.
  struct Outcome {
    std::vector<std::string> successes;
    std::vector<Json> orders;
    std::vector<Error> failures;
    // Counts results of all three kinds, so the wait ends on a failure as well as on a success.
    size_t calls() const { return successes.size() + orders.size() + failures.size(); }
  };

  std::shared_ptr<Outcome> acknowledge(const std::string& id) {
    auto outcome = std::make_shared<Outcome>();
    manager().acknowledgeInAppPurchaseWithOriginal_transaction_id(
        id, [outcome](const std::string& acked) { outcome->successes.push_back(acked); },
        [outcome](const Error& error) { outcome->failures.push_back(error); });
    // An empty id is refused inside the call itself, so its outcome is already filled and there is
    // nothing to wait for.
    if (!id.empty()) {
      EXPECT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
    }
    return outcome;
  }

  std::shared_ptr<Outcome> fetchOrders() {
    auto outcome = std::make_shared<Outcome>();
    manager().fetchUnacknowledgedOrdersWithSuccess(
        [outcome](const Json& orders) { outcome->orders.push_back(orders); },
        [outcome](const Error& error) { outcome->failures.push_back(error); });
    EXPECT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
    return outcome;
  }
};

TEST_F(OVInAppVerifyManagerTest, AnEmptyIdFailsAtOnceWithoutARequest) {
  auto outcome = acknowledge("");
  ASSERT_EQ(outcome->failures.size(), 1u);
  EXPECT_EQ(outcome->failures[0].domain, "OVInAppPurchaseError");
  EXPECT_EQ(outcome->failures[0].code, -1001);
  EXPECT_EQ(outcome->failures[0].localizedDescription(), "原始交易ID不能为空");
  // The refusal has to come before any network use, not from the server.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(OVInAppVerifyManagerTest, AcknowledgementBodyAndAcceptance) {
  server.on("POST", OVInAppVerifyManager::kAckPath, test::Response::json({{"code", 200}}));
  auto outcome = acknowledge("1000000000000042");
  EXPECT_EQ(outcome->successes, std::vector<std::string>{"1000000000000042"});
  EXPECT_TRUE(manager().isVerified("1000000000000042"));
  const auto bodies = paymentBodies(OVInAppVerifyManager::kAckPath);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0],
            (Json{{"app_id", "app-77"}, {"original_transaction_id", "1000000000000042"}}));
  // Acceptance leaves the code and message empty; they are filled for failures.
  const auto issued = events("Billing_props_issued");
  ASSERT_EQ(issued.size(), 1u);
  EXPECT_TRUE(sameJson(issued[0], {{"w_is_success", true},
                                   {"w_purchase_token", "1000000000000042"},
                                   {"w_error_code", ""},
                                   {"w_error_msg", ""}}));
}

TEST_F(OVInAppVerifyManagerTest, RefusalsAndTransportFailures) {
  // The code is expected twice: as a number in the error and as text in the event.
  struct Case {
    const char* name;
    test::Response answer;
    int64_t code;
    const char* message;
    const char* eventCode;
  };
  // The first row passes the server's message through, the second gets the fixed text because it
  // has none, and the third has no JSON to read, so the HTTP status 502 stands in for the code.
  const Case cases[] = {
      {"refused with a message", test::Response::json({{"code", 409}, {"message", "已核销"}}), 409,
       "已核销", "409"},
      {"refused without one", test::Response::json({{"code", 5001}}), 5001, "核销失败", "5001"},
      {"not JSON", test::Response::text("oops", 502), 502, "核销失败", "502"},
  };
  // Each row adds one event, so the index moves along the growing list in step with the rows.
  size_t index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Answers for the same path are set anew for each row, before the request is made.
    server.on("POST", OVInAppVerifyManager::kAckPath, c.answer);
    auto outcome = acknowledge("T1");
    ASSERT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(outcome->failures[0].domain, "OVInAppPurchaseError");
    EXPECT_EQ(outcome->failures[0].code, c.code);
    EXPECT_EQ(outcome->failures[0].localizedDescription(), c.message);
    const auto issued = events("Billing_props_issued").at(index++);
    EXPECT_EQ(issued["w_is_success"], false);
    EXPECT_EQ(issued["w_error_code"], c.eventCode);
    EXPECT_EQ(issued["w_error_msg"], c.message);
  }
  // T1 was refused three times, and none of those attempts may mark it as verified.
  EXPECT_FALSE(manager().isVerified("T1"));

  // A dropped connection gives no answer at all and takes the other callback, where the
  // transport's error is handed over unchanged.
  server.on("POST", OVInAppVerifyManager::kAckPath, test::Response::dropped());
  auto outcome = acknowledge("T2");
  ASSERT_EQ(outcome->failures.size(), 1u);
  EXPECT_NE(outcome->failures[0].domain, "OVInAppPurchaseError") << "the transport's own error";
  const auto issued = events("Billing_props_issued").back();
  // The code depends on the transport, so the event is compared with the error received and not
  // with a fixed number.
  EXPECT_EQ(issued["w_error_code"], std::to_string(outcome->failures[0].code));
}

TEST_F(OVInAppVerifyManagerTest, UnacknowledgedOrdersBodyAndEveryDataShape) {
  // Fetched before the requests, so the id they send can be compared with the same stored one.
  const std::string uuid = KVKeychainUUIDManager::getOrCreateLoginUUID().value();
  struct Case {
    Json data;
    Json orders;
  };
  const Json order = {{"order_id", "o1"}};
  // In order: a bare list, a list under "orders", a single order that gets wrapped, a null
  // "orders", an object without it, plain text and null. The last four are successes with an empty
  // list.
  const Case cases[] = {
      {Json::array({order, order}), Json::array({order, order})},
      {{{"orders", Json::array({order})}}, Json::array({order})},
      {{{"orders", order}}, Json::array({order})},
      {{{"orders", nullptr}}, Json::array()},
      {Json::object(), Json::array()},
      {"text", Json::array()},
      {nullptr, Json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.dump());
    server.on("POST", OVInAppVerifyManager::kUnAckOrderPath,
              test::Response::json({{"code", 200}, {"data", c.data}}));
    auto outcome = fetchOrders();
    ASSERT_EQ(outcome->orders.size(), 1u);
    EXPECT_EQ(outcome->orders[0], c.orders);
  }
  const auto bodies = paymentBodies(OVInAppVerifyManager::kUnAckOrderPath);
  // Guards the index below. The body does not depend on the answer, so looking at the first
  // request is enough.
  ASSERT_FALSE(bodies.empty());
  EXPECT_EQ(bodies[0], (Json{{"app_id", "app-77"}, {"uuid", uuid}}));

  // The code in the body turns the answer into a failure, and without a message the query's own
  // fallback text is used, which differs from that of an acknowledgement.
  server.on("POST", OVInAppVerifyManager::kUnAckOrderPath, test::Response::json({{"code", 401}}));
  auto refused = fetchOrders();
  ASSERT_EQ(refused->failures.size(), 1u);
  EXPECT_EQ(refused->failures[0].code, 401);
  EXPECT_EQ(refused->failures[0].localizedDescription(), "查询失败");
  server.on("POST", OVInAppVerifyManager::kUnAckOrderPath,
            test::Response::json({{"code", 403}, {"message", "denied"}}));
  EXPECT_EQ(fetchOrders()->failures.at(0).localizedDescription(), "denied");
  // A lost connection has to reach the failure callback too, or the helper's wait would not end
  // with a result.
  server.on("POST", OVInAppVerifyManager::kUnAckOrderPath, test::Response::dropped());
  EXPECT_EQ(fetchOrders()->failures.size(), 1u);
}

}  // namespace
}  // namespace orvane

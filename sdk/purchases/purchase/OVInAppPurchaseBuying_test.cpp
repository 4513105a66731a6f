/*
 * Tests buying from launch to finished transaction with sandboxed product requests and a sandboxed
 * payment queue. A purchase asks the store for the product, adds a payment and then handles the
 * transaction; along the way the tests check what the delegate hears, which events are sent, what
 * is recorded as owned and whether the transaction is finished. Refusals, failures, deferred
 * payments and a restart in the middle each leave this path at a different point. Held answers and
 * delayed deliveries let a test step in between two stages.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/base/ClassRegistry.h"
#include "platform/system/UserDefaults.h"
#include "sdk/purchases/catalogue/OVInAppPurchaseHandleManager.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "sdk/purchases/purchase/OVOrderManager.h"
#include "testing/support/PurchasesTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::PaymentQueue;
using platform::ProductsRequest;
using Outcome = PaymentQueue::Sandbox::Outcome;
using Strings = std::vector<std::string>;

class BuyingTest : public test::PurchasesTest {
 protected:
  void SetUp() override {
    test::PurchasesTest::SetUp();
    // Owned by the fixture for the whole test, so the recorder is still there when late store
    // callbacks arrive.
    delegate = std::make_shared<test::RecordingPurchaseDelegate>();
    manager().setDelegate(delegate);
  }
  static OVInAppPurchaseManager& manager() {
    return OVInAppPurchaseManager::shareInAppPurchaseManager();
  }
  // Reads a stored id list from the user defaults; a key that was never written gives an empty
  // list, the same as nothing recorded.
  static Strings stored(const char* key) {
    Strings ids;
    if (auto list = platform::UserDefaults::standardUserDefaults().arrayForKey(key)) {
      for (const auto& id : *list) ids.push_back(id.get<std::string>());
    }
    return ids;
  }
  // Runs a purchase to its end. Tests that need to act between the product answer and the payment
  // call launchInAppPurchase themselves.
  void buy(const std::string& id) {
    manager().launchInAppPurchase(id);
    env.runUntilIdle();
  }

  std::shared_ptr<test::RecordingPurchaseDelegate> delegate;
};

TEST_F(BuyingTest, ProductTypesStringsAndEventCodes) {
  struct Case {
    const char* id;
    int64_t type;
    const char* text;
    const char* code;
  };
  // An unlisted id counts as a consumable. "shared" shows that type and event code are decided
  // separately: its type is 1, non-consumable, yet its event code is "3", the same as for
  // vip_week.
  for (const Case& c :
       {Case{"coins_100", 0, "consumable", "1"}, Case{"unlisted", 0, "consumable", "1"},
        Case{"remove_ads", 1, "non_consumable", "2"}, Case{"vip_week", 2, "subscription", "3"},
        Case{"shared", 1, "non_consumable", "3"}}) {
    EXPECT_EQ(manager().getProductType(c.id), c.type) << c.id;
    EXPECT_EQ(OVInAppPurchaseManager::getProductTypeString(manager().getProductType(c.id)), c.text);
    EXPECT_EQ(manager().eventCodeForProduct(c.id), c.code) << c.id;
  }
  EXPECT_EQ(OVInAppPurchaseManager::getProductTypeString(7), "unknown");
  EXPECT_TRUE(manager().isSubscriptionProduct("vip_week"));
  // Here the answer follows the product type, so "shared" is not a subscription, although the
  // configured subscription list contains it.
  EXPECT_FALSE(manager().isSubscriptionProduct("shared"));
}

TEST_F(BuyingTest, PrefetchStoresTheAnswerOnceAndLaterAnswersReplaceIt) {
  manager().prefetchIAPProductInfoIfNeeded();
  // The second call comes while the first is still waiting and must not start another request.
  manager().prefetchIAPProductInfoIfNeeded();
  EXPECT_TRUE(manager().isPrefetching());
  env.runUntilIdle();
  ASSERT_EQ(ProductsRequest::Sandbox::requests().size(), 1u) << "one prefetch at a time";
  // All configured products go into one request, each id once; the set also makes the comparison
  // independent of configuration order.
  EXPECT_EQ(ProductsRequest::Sandbox::requests()[0],
            (std::set<std::string>{"coins_100", "no_price", "remove_ads", "shared", "vip_week"}));
  EXPECT_FALSE(manager().isPrefetching());
  EXPECT_EQ(OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager().productIds().size(),
            5u);
  EXPECT_TRUE(delegate->heard.empty()) << "no delegate is told of a prefetch";
  EXPECT_TRUE(manager().skproductInfo("remove_ads"));

  buy("coins_100");
  EXPECT_TRUE(manager().skproductInfo("coins_100"));
  // The purchase asked only for coins_100, and its answer took the place of the five prefetched
  // products.
  EXPECT_FALSE(manager().skproductInfo("remove_ads")) << "the purchase's answer replaced the list";
}

TEST_F(BuyingTest, PrefetchFailureOrNoProductsLeavesNoRequest) {
  ProductsRequest::Sandbox::failRequests(Error("SKErrorDomain", 0, "offline"));
  manager().prefetchIAPProductInfoIfNeeded();
  env.runUntilIdle();
  // A failure must clear the prefetching state too, or later prefetches would be taken for
  // repeats.
  EXPECT_FALSE(manager().isPrefetching());
  EXPECT_TRUE(logged("预取商品失败: offline"));

  // This configuration has no products to ask for, so the call must end without a request. The
  // count below stays at the one request that failed.
  loadConfig(test::taDocument());
  manager().prefetchIAPProductInfoIfNeeded();
  EXPECT_FALSE(manager().isPrefetching());
  EXPECT_EQ(ProductsRequest::Sandbox::requests().size(), 1u);
}

TEST_F(BuyingTest, AConsumablePurchaseIsDeliveredReportedOnceAndFinished) {
  buy("coins_100");
  const auto finished = PaymentQueue::Sandbox::finished();
  ASSERT_EQ(finished.size(), 1u);
  // The sandbox chooses the transaction id, so it is read back and used in the expected texts.
  const std::string tx = *finished[0].transactionIdentifier;
  EXPECT_EQ(delegate->heard, (Strings{"begin coins_100", "success coins_100 " + tx}));
  EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());

  const auto request = events("Billing_purchase_request");
  ASSERT_EQ(request.size(), 1u);
  EXPECT_TRUE(sameJson(request[0], {{"w_product_id", "coins_100"}, {"w_is_restore", 0}}));
  const auto created = events("Billing_order_create_status");
  ASSERT_EQ(created.size(), 1u);
  // When the order is created there is no transaction yet, so the product id stands in as the
  // order id. The payment event further down carries the transaction id in both fields.
  EXPECT_TRUE(sameJson(created[0], {{"w_product_id", "coins_100"},
                                    {"w_is_success", true},
                                    {"w_order_p_id", "coins_100"},
                                    {"w_is_restore", 0},
                                    {"w_error_code", ""},
                                    {"w_error_msg", ""}}));
  const auto paid = events("Billing_payment_success");
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_TRUE(sameJson(paid[0], {{"w_product_id", "coins_100"},
                                 {"w_order_p_id", tx},
                                 {"w_transaction_id", tx},
                                 {"w_product_type", "consumable"},
                                 {"w_is_restore", 0}}));
  EXPECT_EQ(events("SDK_iap_success").size(), 1u);
  EXPECT_EQ(events("Billing_purchase_success").size(), 1u);
  EXPECT_EQ(events("Billing_Revenue").size(), 1u);
  EXPECT_TRUE(stored(OVInAppPurchaseManager::kPurchasedProductsKey).empty())
      << "consumables are not recorded";

  // The same transaction reported again sends no second payment event.
  manager().updatedTransactions(PaymentQueue::defaultQueue(), {finished[0]});
  EXPECT_EQ(events("Billing_payment_success").size(), 1u);
}

TEST_F(BuyingTest, ANonConsumableIsRecordedAndThenOwned) {
  buy("remove_ads");
  // Unlike a consumable, this purchase is recorded, and the record is what the second attempt
  // below relies on.
  EXPECT_EQ(stored(OVInAppPurchaseManager::kPurchasedProductsKey), Strings{"remove_ads"});
  EXPECT_TRUE(manager().isProductPurchased("remove_ads"));
  delegate->heard.clear();

  buy("remove_ads");
  // The second attempt still begins and succeeds, but with "restored" in place of a transaction
  // id, because it is answered from the record without a payment.
  EXPECT_EQ(delegate->heard, (Strings{"begin remove_ads", "success remove_ads restored"}));
  EXPECT_EQ(PaymentQueue::Sandbox::payments().size(), 1u) << "no second payment";
}

TEST_F(BuyingTest, RefusalsBeforeThePayment) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* product;
    int64_t code;
    const char* message;
    // No value means that no order event is expected at all: when payments are not allowed, the
    // purchase ends before any order is attempted.
    std::optional<const char*> eventCode;
  };
  // Each row stops the purchase before a payment is added. Two codes are the SDK's own, -1 and -7;
  // a failed store request passes on the store's code and text, here 0 and "offline".
  const Case cases[] = {
      {"payments not allowed", [] { PaymentQueue::Sandbox::setCanMakePayments(false); },
       "coins_100", -1, "不允许程序内付费", std::nullopt},
      {"no product", [] { ProductsRequest::Sandbox::setProducts({}); }, "coins_100", -7, "没有商品",
       "-7"},
      {"store request failed",
       [] { ProductsRequest::Sandbox::failRequests(Error("SKErrorDomain", 0, "offline")); },
       "coins_100", 0, "offline", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts from a clean process, since sandbox settings and events would otherwise
    // leak into the next one. SetUp then loads the fixture again and attaches a new delegate.
    env.restart();
    platform::ProcessState::resetAll();
    SetUp();
    c.arrange();
    buy(c.product);
    // Two calls, begin and then fail: a refused purchase is still announced first.
    ASSERT_EQ(delegate->heard.size(), 2u);
    EXPECT_EQ(delegate->heard[1], std::string("fail ") + c.product + " " + std::to_string(c.code));
    EXPECT_EQ(delegate->errors.at(0).domain, "OVInAppPurchase");
    EXPECT_EQ(delegate->errors.at(0).localizedDescription(), c.message);
    EXPECT_TRUE(PaymentQueue::Sandbox::payments().empty());
    const auto created = events("Billing_order_create_status");
    if (!c.eventCode) {
      EXPECT_TRUE(created.empty());
      continue;
    }
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["w_is_success"], false);
    EXPECT_EQ(created[0]["w_error_code"], *c.eventCode);
    EXPECT_EQ(created[0]["w_error_msg"], c.message);
  }
}

TEST_F(BuyingTest, AnAnswerWithoutTheAskedProductIsRefused) {
  ProductsRequest::Sandbox::holdAnswers(true);
  manager().launchInAppPurchase("coins_100");
  // The answer is not empty but holds another product, which is a different refusal from "no
  // product": code -9 and not -7.
  ProductsRequest::Sandbox::answerHeld(
      platform::ProductsResponse{{test::storeProduct("remove_ads", 1)}, {}});
  env.runUntilIdle();
  EXPECT_EQ(delegate->heard.back(), "fail coins_100 -9");
  EXPECT_EQ(delegate->errors.at(0).localizedDescription(), "商品信息获取失败");
  EXPECT_EQ(delegate->errors.at(0).userInfo["type"], "product_info_failed");
  const auto created = events("Billing_order_create_status");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["w_error_code"], "-9");
  EXPECT_EQ(created[0]["w_error_msg"], "商品信息获取失败");
  EXPECT_TRUE(PaymentQueue::Sandbox::payments().empty());
}

TEST_F(BuyingTest, AnOwnedNonConsumableInTheAnswerIsRefused) {
  manager().savePurchaseRecord("remove_ads");
  // Taking the record back leaves the product unowned at launch. If it were still owned, the
  // purchase would end at once as restored and never reach the check made on the answer.
  manager().clearPurchaseRecord("remove_ads");
  // Owned meanwhile: recorded after the request went out.
  ProductsRequest::Sandbox::holdAnswers(true);
  manager().launchInAppPurchase("remove_ads");
  // Recorded while the answer is held back, so only the second ownership check, made when the
  // product arrives, can catch it.
  manager().savePurchaseRecord("remove_ads");
  ProductsRequest::Sandbox::answerHeld();
  env.runUntilIdle();
  EXPECT_EQ(delegate->heard.back(), "fail remove_ads -8");
  EXPECT_EQ(delegate->errors.at(0).userInfo["type"], "already_purchased");
  EXPECT_EQ(events("Billing_order_create_status").at(0)["w_error_code"], "-8");
}

TEST_F(BuyingTest, FailedTransactionsByStoreCode) {
  struct Case {
    int64_t code;
    const char* type;
    const char* message;
  };
  // There is no restart between rows, so events pile up; index picks out this row's event and
  // gives the expected total, index + 1.
  int index = 0;
  // Each store code has its own type text, but only code 2, the user's cancellation, has its own
  // message. Code 0 gives the type "unknown".
  for (const Case& c :
       {Case{1, "client_invalid", "交易失败"}, Case{2, "user_cancelled", "用户取消交易"},
        Case{3, "payment_invalid", "交易失败"}, Case{4, "payment_not_allowed", "交易失败"},
        Case{0, "unknown", "交易失败"}}) {
    SCOPED_TRACE(c.type);
    PaymentQueue::Sandbox::setOutcome(Outcome::fail(c.code));
    // Cleared so that errors.at(0) belongs to this row. The heard list keeps growing, which is why
    // only its last entry is checked.
    delegate->errors.clear();
    buy("coins_100");
    EXPECT_EQ(delegate->heard.back(), "fail coins_100 " + std::to_string(c.code));
    EXPECT_EQ(delegate->errors.at(0).localizedDescription(), c.message);
    const auto failed = events("Billing_purchase_failed");
    ASSERT_EQ(failed.size(), static_cast<size_t>(index + 1));
    EXPECT_TRUE(sameJson(failed[index], {{"w_product_id", "coins_100"},
                                         {"w_error_type", c.type},
                                         {"w_error_code", std::to_string(c.code)},
                                         {"w_error_msg", c.message}}));
    const auto sdkFail = events("SDK_iap_fail").at(index);
    // This event carries the code as a number, while Billing_purchase_failed above carries the
    // same code as text.
    EXPECT_EQ(sdkFail["w_error_code"], c.code);
    EXPECT_EQ(sdkFail["w_product_type"], "consumable");
    EXPECT_EQ(sdkFail["w_error_message"], c.message);
    ++index;
  }
  EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty()) << "failures are finished";
}

TEST_F(BuyingTest, ADeferredPurchaseEndsForNowAndIsDeliveredWhenApproved) {
  PaymentQueue::Sandbox::setOutcome(Outcome::defer());
  buy("remove_ads");
  // The delegate gets an ending at once, code -6, although the purchase may still go through
  // later.
  EXPECT_EQ(delegate->heard.back(), "fail remove_ads -6");
  // A deferred transaction must stay in the queue; finishing it would lose the later approval.
  EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1u);

  ASSERT_TRUE(PaymentQueue::Sandbox::approve("remove_ads"));
  env.runUntilIdle();
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // transaction id open.
  EXPECT_EQ(delegate->heard.back().rfind("success remove_ads ", 0), 0u);
  EXPECT_TRUE(manager().isProductPurchased("remove_ads"));
  EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
}

TEST_F(BuyingTest, APurchaseInterruptedByAKillIsDeliveredInTheNextRun) {
  // The delay opens a gap between the payment and the store's answer in which the app can be
  // stopped.
  PaymentQueue::Sandbox::setDelivery(platform::StoreDelivery::onMain(5s));
  manager().launchInAppPurchase("remove_ads");
  env.runUntilIdle();  // the product answer and the payment; the store's answer is 5 s away
  ASSERT_EQ(PaymentQueue::Sandbox::payments().size(), 1u);
  // The payment outlives the restart on the store's side, while the managers and the delegate have
  // to be set up again.
  env.restart();

  PaymentQueue::Sandbox::setDelivery(platform::StoreDelivery{});
  loadConfig(test::purchaseDocument());
  delegate = std::make_shared<test::RecordingPurchaseDelegate>();
  manager().setDelegate(delegate);
  env.runUntilIdle();
  // A single entry and no "begin", because nothing was launched in this run: the success comes
  // from the transaction the store still had open.
  ASSERT_EQ(delegate->heard.size(), 1u);
  EXPECT_EQ(delegate->heard[0].rfind("success remove_ads ", 0), 0u);
  EXPECT_TRUE(manager().isProductPurchased("remove_ads"));
  // Reported in this run, since the first one ended before the transaction arrived.
  EXPECT_EQ(events("Billing_payment_success").size(), 1u);
  EXPECT_EQ(events("Billing_purchase_success").size(), 1u);
  EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
}

TEST_F(BuyingTest, StoreCallbacksOffTheMainThreadAreHandledOnIt) {
  PaymentQueue::Sandbox::setDelivery(platform::StoreDelivery::offMain(1s));
  ProductsRequest::Sandbox::setDelivery(platform::StoreDelivery::offMain(1s));
  manager().launchInAppPurchase("coins_100");
  // The product answer and the transaction each take one second, one after the other, so three
  // seconds cover both.
  env.advance(3s);
  EXPECT_EQ(delegate->heard.back().rfind("success coins_100 ", 0), 0u);
}

TEST_F(BuyingTest, TheAppLovinPurchaseEventGoesToTheMAXManagerByName) {
  buy("coins_100");  // without the MAX manager: skipped
  std::vector<Json> sent;
  platform::ClassRegistry::shared().registerClass(
      "OrvaneMAXManager", {{"+trackAppLovinEvent:parameters:", [&](const std::vector<Json>& args) {
                              sent.push_back(Json::array({args.at(0), args.at(1)}));
                              return Json(nullptr);
                            }}});
  buy("coins_100");
  const std::string tx = *PaymentQueue::Sandbox::finished().back().transactionIdentifier;
  // One event for two purchases: the one skipped earlier is not sent later.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], "purchase");
  EXPECT_TRUE(sameJson(sent[0][1],
                       {{"product_id", "coins_100"}, {"transaction_id", tx}, {"is_restore", 0}}));
}

TEST_F(BuyingTest, TheOrderManagerHandsOverNonEmptyIds) {
  // An empty id is dropped before the purchase manager is reached, so not even a "begin" is heard.
  OVOrderManager::startPurchaseWithProductId("");
  EXPECT_TRUE(delegate->heard.empty());
  OVOrderManager::startPurchaseWithProductId("coins_100");
  env.runUntilIdle();
  EXPECT_EQ(delegate->heard.front(), "begin coins_100");
}

}  // namespace
}  // namespace orvane

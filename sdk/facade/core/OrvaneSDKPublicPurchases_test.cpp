/*
 * Drives the facade's purchase calls and checks that they reach the product, purchase and verify
 * managers, with sandboxes in place of the payment queue and the product requests. Results are
 * read from the recording delegate, the log, the sandbox lists and the server's recorded requests.
 * Much of the work is queued, so a check placed before env.runUntilIdle() covers what a call does
 * at once, and one placed after it covers the queued part.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/purchases/PurchasesClasses.h"
#include "sdk/purchases/products/OVProductManager.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "sdk/purchases/verify/OVInAppVerifyManager.h"
#include "testing/support/FacadeTestSupport.h"
#include "testing/support/PurchasesTestSupport.h"

namespace orvane {
namespace {

using platform::PaymentQueue;
using platform::ProductsRequest;
using Strings = std::vector<std::string>;

class OrvaneSDKPublicPurchasesTest : public test::PurchasesTest {
 protected:
  // The bundle configuration and the class registry are filled here, before a test body first asks
  // for facade(), because creating the facade already starts a product prefetch.
  void SetUp() override {
    test::PurchasesTest::SetUp();
    test::writeBundleConfig(env.dataDirectory() / "bundle", test::purchaseDocument());
    purchases::registerClasses(platform::ClassRegistry::shared());
    delegate = std::make_shared<test::RecordingPurchaseDelegate>();
  }
  static OrvaneSDKPublic& facade() {
    OrvaneSDKPublic& made = OrvaneSDKPublic::sharedInstance();
    KVLogUtils::enableLog(true);
    return made;
  }
  static OVInAppPurchaseManager& purchases() {
    return OVInAppPurchaseManager::shareInAppPurchaseManager();
  }

  std::shared_ptr<test::RecordingPurchaseDelegate> delegate;
};

// Nothing is run before the delegate checks, so setAdDelegate has to reach all three managers
// within the call.
TEST_F(OrvaneSDKPublicPurchasesTest, TheThreeManagersTakeTheAdDelegate) {
  facade().setAdDelegate(delegate);
  EXPECT_EQ(purchases().delegate(), delegate);
  EXPECT_EQ(OVProductManager::sharedManager().delegate(), delegate);
  EXPECT_EQ(OVInAppVerifyManager::sharedManager().delegate(), delegate);
  env.runUntilIdle();
  EXPECT_EQ(ProductsRequest::Sandbox::requests().size(), 1u) << "the creation's prefetch";
}

// The facade keeps its own ad delegate and hands it over again on each of these operations. Every
// case first points the manager at `other`, then calls the facade, and the manager must be back on
// `delegate` before any queued work runs; otherwise the callbacks would go to the wrong listener.
TEST_F(OrvaneSDKPublicPurchasesTest, EachOperationMovesItsManagerToTheCurrentAdDelegate) {
  auto other = std::make_shared<test::RecordingPurchaseDelegate>();
  facade().setAdDelegate(delegate);
  struct Case {
    const char* name;
    std::function<void()> setOther;
    std::function<void()> operation;
    std::function<std::shared_ptr<OVAdDelegate>()> current;
  };
  const Case cases[] = {
      {"buy", [&] { purchases().setDelegate(other); },
       [] { facade().launchInAppPurchase("coins_100"); }, [] { return purchases().delegate(); }},
      {"restore", [&] { purchases().setDelegate(other); },
       [] { facade().restoreInAppPurchase(""); }, [] { return purchases().delegate(); }},
      {"products", [&] { OVProductManager::sharedManager().setDelegate(other); },
       [] { facade().requestProductsList(); },
       [] { return OVProductManager::sharedManager().delegate(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setOther();
    c.operation();
    EXPECT_EQ(c.current(), delegate);
    env.runUntilIdle();
  }
  // The handover comes ahead of the first callback, so `other` hears nothing at all. The purchase
  // case runs first, which is why its begin message leads the delegate's list.
  EXPECT_TRUE(other->heard.empty());
  EXPECT_EQ(delegate->heard.front(), "begin coins_100");
}

// A missing delegate costs only the callbacks: the payment still enters the queue, and buying and
// restoring each log their own notice.
TEST_F(OrvaneSDKPublicPurchasesTest, WithoutAnAdDelegateBuyingGoesOnAndSaysSo) {
  facade().launchInAppPurchase("coins_100");
  env.runUntilIdle();
  EXPECT_TRUE(
      logged("ℹ️ IAP委托为空，内购开始回调可能无法触达外部监听者"));
  EXPECT_EQ(PaymentQueue::Sandbox::payments().size(), 1u);
  facade().restoreInAppPurchase("");
  EXPECT_TRUE(
      logged("ℹ️ IAP委托为空，恢复购买回调可能无法触达外部监听者"));
}

TEST_F(OrvaneSDKPublicPurchasesTest, AnEmptyProductIdEndsThePurchaseAtTheDelegate) {
  facade().setAdDelegate(delegate);
  facade().launchInAppPurchase("");
  EXPECT_TRUE(logged("❌ 内购失败: 商品ID为空"));
  // The delegate hears the failure and nothing else, not even a begin. The refusal comes before
  // the store and the analytics: no payment is queued and no request event is recorded.
  ASSERT_EQ(delegate->heard, Strings{"fail  1002"});
  EXPECT_EQ(delegate->errors[0].domain, "OVInAppPurchase");
  EXPECT_TRUE(PaymentQueue::Sandbox::payments().empty());
  EXPECT_TRUE(events("Billing_purchase_request").empty());
}

TEST_F(OrvaneSDKPublicPurchasesTest, TheProductListNeedsConfiguredProducts) {
  facade().setAdDelegate(delegate);
  // The creation's prefetch is left to finish first, so that back() below is the request made by
  // requestProductsList(). The delegate then hears a single entry, which shows that the prefetch
  // itself reports nothing to it.
  env.runUntilIdle();
  facade().requestProductsList();
  env.runUntilIdle();
  EXPECT_EQ(ProductsRequest::Sandbox::requests().back().size(), 5u);
  EXPECT_EQ(delegate->heard, Strings{"products 5"});

  loadConfig(test::taDocument());
  // Counted after the second configuration is loaded, so the comparison covers just the refused
  // call, which must add no request.
  const size_t requests = ProductsRequest::Sandbox::requests().size();
  facade().requestProductsList();
  EXPECT_TRUE(logged("❌ 获取商品列表失败: 商品ID数组为空"));
  EXPECT_EQ(ProductsRequest::Sandbox::requests().size(), requests);
}

TEST_F(OrvaneSDKPublicPurchasesTest, SubscriptionOffersAreEmptyUntilThePrefetchAnswers) {
  // Answers are held from the start, so the prefetch goes out but stays unanswered through the
  // first runUntilIdle(). answerHeld() then releases the one held request, and the offers are read
  // after the queue has run again.
  ProductsRequest::Sandbox::holdAnswers(true);
  EXPECT_EQ(facade().prefetchedSubscriptionProductsJSON(), "[]");
  env.runUntilIdle();
  EXPECT_EQ(facade().prefetchedSubscriptionProductsJSON(), "[]");
  EXPECT_EQ(ProductsRequest::Sandbox::answerHeld(), 1);
  env.runUntilIdle();
  const auto offers = Json::parse(facade().prefetchedSubscriptionProductsJSON());
  ASSERT_FALSE(offers.empty());
  EXPECT_EQ(offers[0]["productId"], "vip_week");
}

TEST_F(OrvaneSDKPublicPurchasesTest, AcknowledgementRefusesAnEmptyIdAtOnce) {
  int successes = 0;
  std::vector<Error> failures;
  facade().acknowledgeInAppPurchaseWithOriginalTransactionId(
      "", [&](const std::string&) { ++successes; },
      [&](const Error& error) { failures.push_back(error); });
  ASSERT_EQ(failures.size(), 1u) << "before it returns";
  EXPECT_EQ(failures[0].domain, "OVInAppPurchase");
  EXPECT_EQ(failures[0].code, 1001);
  EXPECT_EQ(failures[0].localizedDescription(), "原始交易ID不能为空");
  // The same refusal with both callbacks null must not try to call them.
  facade().acknowledgeInAppPurchaseWithOriginalTransactionId("", nullptr, nullptr);
  EXPECT_TRUE(logged("❌ 核销失败: 原始交易ID为空"));
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(server.requests().empty());

  // With an id that is not empty the request goes to the server. Success receives the id the
  // caller passed and nothing from the reply, whose body holds only a code.
  server.on("POST", OVInAppVerifyManager::kAckPath, test::Response::json({{"code", 200}}));
  std::vector<std::string> acked;
  facade().acknowledgeInAppPurchaseWithOriginalTransactionId(
      "T9", [&](const std::string& id) { acked.push_back(id); }, nullptr);
  ASSERT_TRUE(env.runUntil([&] { return !acked.empty(); }));
  EXPECT_EQ(acked, Strings{"T9"});

  // The list handed to success is the reply's data member, unchanged.
  server.on("POST", OVInAppVerifyManager::kUnAckOrderPath,
            test::Response::json({{"code", 200}, {"data", Json::array({"o"})}}));
  std::vector<Json> orders;
  facade().fetchUnacknowledgedOrdersWithSuccessCallback(
      [&](const Json& list) { orders.push_back(list); }, nullptr);
  ASSERT_TRUE(env.runUntil([&] { return !orders.empty(); }));
  EXPECT_EQ(orders[0], Json::array({"o"}));
}

// The static and instance forms work on one identity, kept in the keychain: what one creates the
// other returns, and what one clears the other no longer finds.
TEST_F(OrvaneSDKPublicPurchasesTest, LoginUUIDClassAndInstanceForms) {
  const auto made = OrvaneSDKPublic::getOrCreateLoginUUIDStatic();
  ASSERT_TRUE(made && !made->empty());
  EXPECT_EQ(facade().getOrCreateLoginUUID(), made);
  EXPECT_TRUE(OrvaneSDKPublic::hasLoginUUIDStatic());
  EXPECT_TRUE(logged(KVLogUtils::tokenFingerprintForLogging(made)));
  EXPECT_FALSE(logged(*made)) << "the identity is a credential";
  EXPECT_TRUE(logged("存在"));

  OrvaneSDKPublic::clearLoginUUIDStatic();
  EXPECT_FALSE(facade().hasLoginUUID());
  EXPECT_FALSE(OrvaneSDKPublic::hasLoginUUIDStatic());
  EXPECT_TRUE(logged("登录UUID不存在"));
  const auto fresh = facade().getOrCreateLoginUUID();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, made);
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), fresh);
  facade().clearLoginUUID();
  EXPECT_FALSE(KVKeychainUUIDManager::hasLoginUUID());
}

}  // namespace
}  // namespace orvane

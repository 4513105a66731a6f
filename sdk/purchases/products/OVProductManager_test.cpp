/*
 * Tests the product manager against the sandboxed store, with a recording delegate that notes each
 * call as a short text. Requests run until the environment is idle, so both the cached list and
 * the store's answer have arrived before the checks. Some tests write the cache and its timestamp
 * straight into the user defaults to set its age or damage its content.
 */
#include "sdk/purchases/products/OVProductManager.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"
#include "sdk/purchases/catalogue/OVInAppPurchaseHandleManager.h"
#include "testing/support/PurchasesTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class OVProductManagerTest : public test::PurchasesTest {
 protected:
  void SetUp() override {
    test::PurchasesTest::SetUp();
    // The fixture has to own the delegate, because the manager keeps only a weak reference to it.
    delegate = std::make_shared<test::RecordingPurchaseDelegate>();
    manager().setDelegate(delegate);
  }
  static OVProductManager& manager() { return OVProductManager::sharedManager(); }
  void request(const Strings& ids) {
    manager().requestProductsWithIdentifiers(ids);
    env.runUntilIdle();
  }
  static platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
  }

  std::shared_ptr<test::RecordingPurchaseDelegate> delegate;
};

TEST_F(OVProductManagerTest, WithoutACacheOnlyTheStoresAnswerWhichIsCached) {
  // The store has no product "gone", so three ids bring two products and no error.
  request({"coins_100", "vip_week", "gone"});
  EXPECT_EQ(delegate->heard, Strings{"products 2"});
  const auto cache = Json::parse(*defaults().stringForKey(OVProductManager::kCacheKey));
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache[1],
            OVProductManager::productRecord(test::storeProduct("vip_week", 2.99, "USD", 0.0)));
  EXPECT_EQ(cache[1]["introductoryPrice"], 0.0);
  // The manager rounds its stamp down to whole seconds, so this comparison relies on the test
  // clock standing on a whole second.
  EXPECT_DOUBLE_EQ(defaults().doubleForKey(OVProductManager::kCacheTimestampKey),
                   platform::Clock::nowSeconds());
}

TEST_F(OVProductManagerTest, AFreshCacheIsGivenFirstUpToADay) {
  // Fills the cache; the first row of the loop then finds it in place.
  request({"coins_100"});
  struct Case {
    std::chrono::seconds age;
    Strings heard;
  };
  // The border lies between 86400 and 86401 seconds. Up to it the delegate hears two lists, the
  // cached one and the store's; past it only the store's.
  for (const auto& c : {Case{0s, {"products 1", "products 1"}},
                        Case{86400s, {"products 1", "products 1"}}, Case{86401s, {"products 1"}}}) {
    SCOPED_TRACE(c.age.count());
    // Set again for each row, because the store's answer in the row before renewed the stamp.
    // Moving the stamp back makes the cache old without moving the clock.
    defaults().setDouble(platform::Clock::nowSeconds() - static_cast<double>(c.age.count()),
                         OVProductManager::kCacheTimestampKey);
    delegate->heard.clear();
    manager().requestProductsWithIdentifiers({"coins_100"});
    env.runUntilIdle();
    EXPECT_EQ(delegate->heard, c.heard);
  }
}

TEST_F(OVProductManagerTest, RecordsSurviveTheRoundTripAndBadOnesAreSkipped) {
  const auto product = test::storeProduct("no_price", 1.5, "EUR");
  EXPECT_EQ(OVProductManager::productFromRecord(OVProductManager::productRecord(product)), product);
  // Four entries, of which two survive: "a" with its unreadable price read as 0, and "b". The one
  // without an id and the bare number 7 are skipped.
  defaults().setString(R"([{"productId":"a","price":"x"},{"title":"no id"},7,
                           {"productId":"b","price":2,"currencyCode":"USD"}])",
                       OVProductManager::kCacheKey);
  defaults().setDouble(platform::Clock::nowSeconds(), OVProductManager::kCacheTimestampKey);
  const auto cached = manager().cachedProducts();
  ASSERT_EQ(cached.size(), 2u);
  EXPECT_EQ(cached[0].price, 0);
  EXPECT_EQ(cached[1].currencyCode, "USD");
  defaults().setString("not json", OVProductManager::kCacheKey);
  EXPECT_TRUE(manager().cachedProducts().empty());
}

TEST_F(OVProductManagerTest, AnEmptyAnswerFailsAndAFailedRequestSaysNothing) {
  // An answer without products is reported as an error, unlike a request that fails.
  request({"gone"});
  EXPECT_EQ(delegate->heard, Strings{"productsFail -1"});
  EXPECT_EQ(delegate->errors.at(0).domain, "OVProductManager");
  EXPECT_EQ(delegate->errors.at(0).localizedDescription(), "未获取到任何商品信息");
  delegate->heard.clear();
  platform::ProductsRequest::Sandbox::failRequests(Error("SKErrorDomain", 0, "offline"));
  request({"coins_100"});
  // Silence is expected here because the earlier empty answer saved no cache; with one, the cached
  // list would still have been announced.
  EXPECT_TRUE(delegate->heard.empty());
}

TEST_F(OVProductManagerTest, SubscriptionOfferText) {
  EXPECT_EQ(manager().prefetchedSubscriptionProductsJSON(), "[]");
  auto& handle = OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager();
  // Put straight into the shared list, which is consulted before the cache, so no store request is
  // needed.
  handle.setProductIds(test::purchaseCatalogue());
  const auto offers = Json::parse(manager().prefetchedSubscriptionProductsJSON());
  ASSERT_EQ(offers.size(), 2u) << "each configured subscription once";
  EXPECT_EQ(offers[0]["productId"], "vip_week");
  // The offers are text inside the JSON and need a second parse. The free offer comes first, and
  // 2.99 becomes 2990000.
  EXPECT_EQ(Json::parse(offers[0]["subscriptionOfferJson"].get<std::string>()), Json::parse(R"([
              {"offerTags": "[free]", "pricingPhases": [{"formattedPrice": "Free", "priceAmountMicros": 0}]},
              {"offerTags": "[normal]", "pricingPhases": [{"formattedPrice": "$2.99", "priceAmountMicros": 2990000}]}
            ])"));
  EXPECT_EQ(offers[1]["productId"], "shared");
  EXPECT_EQ(Json::parse(offers[1]["subscriptionOfferJson"].get<std::string>()).size(), 1u)
      << "no introductory offer: only the normal one";

  // Without prefetched products the cache serves.
  handle.setProductIds({});
  // This request fills the cache but not the shared list, so the single offer can only come from
  // the cache.
  request({"vip_week"});
  EXPECT_EQ(Json::parse(manager().prefetchedSubscriptionProductsJSON()).size(), 1u);
}

}  // namespace
}  // namespace orvane

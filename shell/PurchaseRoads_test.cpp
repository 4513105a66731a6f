// The purchase road with the shell as the SDK's delegate: every purchase ends in its message and
// takes the purchase view down, whichever way it ends.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/PaymentQueue.h"
#include "platform/system/ProductsRequest.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/purchases/PurchasesClasses.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "shell/AppController.h"
#include "shell/ProgressViews.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell {
namespace {

using platform::PaymentQueue;
using platform::ProductsRequest;
using Outcome = PaymentQueue::Sandbox::Outcome;

// Sets up a store with one product, "gem.pack", which is both in the SDK's configuration and in
// the product list; "unknown" is in neither. The configuration file is written before the launch
// and before loadConfig.
class PurchaseRoadsTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const Json document = {
        {"IAP_Config",
         {{"consumableIds", {{{"productId", "gem.pack"}, {"dollar_price", "0.99"}}}},
          {"nonConsumableIds", Json::array()},
          {"subscribeIds", Json::array()}}}};
    writeBundleFile("sdk_config_mediation.json", document.dump());
    purchases::registerClasses(platform::ClassRegistry::shared());
    ProductsRequest::Sandbox::setProducts({platform::StoreProduct{
        "gem.pack", "Gems", "", 0.99, "en_US@currency=USD", std::nullopt, "USD"}});
    launch();
    ASSERT_TRUE(OVConfigReader::sharedInstance().loadConfig());
    OrvaneSDKPublic::sharedInstance().setAdDelegate(controller());
  }

  // The script's purchase call: the view goes up and the facade is asked.
  std::vector<std::string> buy(const std::string& productId) {
    // The messages pile up over a whole test, so only those after this mark are returned. In the
    // failure test, the third purchase gives its own message and not three.
    const size_t before = messages().size();
    ProgressViews::sharedInstance().showPurchaseProgressView();
    // Checked before the purchase starts, so that a missing view afterwards means it was taken
    // down and not that it never came up.
    EXPECT_TRUE(isViewUp());
    OrvaneSDKPublic::sharedInstance().launchInAppPurchase(productId);
    env.runUntilIdle();
    auto all = messages();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  // Either form counts, the HUD or the mask, so the check holds with and without the HUD class.
  static bool isViewUp() {
    auto& views = ProgressViews::sharedInstance();
    return views.purchaseProgressView() != nullptr || views.purchaseMask() != nullptr;
  }
};

TEST_F(PurchaseRoadsTest, ASuccessfulPurchaseEndsInItsMessage) {
  const auto sent = buy("gem.pack");
  const auto finished = PaymentQueue::Sandbox::finished();
  ASSERT_EQ(finished.size(), 1u);
  // The identifier is made by the payment queue during the purchase, so the expected text takes it
  // from the finished transaction. The size check above must stay an ASSERT, since an empty list
  // would make the index invalid.
  EXPECT_EQ(sent, std::vector<std::string>{"iOSBuySendMsg-gem.pack-" +
                                           *finished[0].transactionIdentifier});
  EXPECT_FALSE(isViewUp());
}

TEST_F(PurchaseRoadsTest, EveryFailureRoadTakesThePurchaseViewDown) {
  struct Case {
    const char* name;
    // Empty for the two cases whose product id alone causes the failure.
    std::function<void()> arrange;
    const char* product;
  };
  const Case cases[] = {
      {"empty product id", [] {}, ""},
      {"payments not allowed", [] { PaymentQueue::Sandbox::setCanMakePayments(false); },
       "gem.pack"},
      {"no such product", [] {}, "unknown"},
      {"product request failed",
       [] { ProductsRequest::Sandbox::failRequests(Error("SKErrorDomain", 0, "offline")); },
       "gem.pack"},
      {"cancelled", [] { PaymentQueue::Sandbox::setOutcome(Outcome::fail(2)); }, "gem.pack"},
      {"deferred", [] { PaymentQueue::Sandbox::setOutcome(Outcome::defer()); }, "gem.pack"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These settings are static and outlast a case. Without the reset, payments turned off in the
    // second case would also be the reason the later ones fail.
    PaymentQueue::Sandbox::setCanMakePayments(true);
    ProductsRequest::Sandbox::failRequests(std::nullopt);
    PaymentQueue::Sandbox::setOutcome(Outcome::purchase());
    c.arrange();
    // All the failures end in the same message, a deferred purchase too. Comparing the whole list
    // also catches a message sent twice.
    EXPECT_EQ(buy(c.product), std::vector<std::string>{"iOSBuySendMsg-0"});
    EXPECT_FALSE(isViewUp());
  }
}

}  // namespace
}  // namespace orvane::shell

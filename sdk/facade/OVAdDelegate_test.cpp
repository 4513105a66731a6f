/*
 * Checks the guarded dispatch of delegate calls: OVAdDelegate::send asks a weakly held delegate
 * whether it responds to a selector, runs the given closure if it does, and returns whether it
 * ran. RecordingDelegate opts in to two selectors and logs what arrives, while the plain base
 * class opts in to none. The last test goes through the class registry instead, finding a receiver
 * by its name and showing that it does not keep the delegate alive.
 */
#include "sdk/facade/OVAdDelegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RespondsTo.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"
#include "testing/FakeSlice.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using test::OrvaneTest;

class OVAdDelegateTest : public OrvaneTest {};

// Implements two methods and records what reached it.
class RecordingDelegate : public OVAdDelegate {
 public:
  // The answer comes from this list and not from the overrides below, so a newly overridden method
  // stays out of reach of send until its selector is added here.
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo implemented{"ovAdManager:didShowRewardedVideoForScene:adId:",
                                                  "ovAdManager:didReceiveProductList:"};
    return implemented(selector);
  }
  void didShowRewardedVideoForScene(Sender sender, const std::string& scene,
                                    const std::string& adId) override {
    // The sender is logged as present or nil, not by its address, which keeps the expected strings
    // stable: scene "s1", unit "u1" and a null sender give "show s1 u1 nil".
    calls.push_back("show " + scene + " " + adId + (sender == nullptr ? " nil" : " sender"));
  }
  void didReceiveProductList(Sender /*sender*/,
                             const std::vector<platform::StoreProduct>& products) override {
    // Adds one entry per product, so a list of two gives two entries in list order and an empty
    // list leaves no trace.
    for (const auto& product : products) calls.push_back("product " + product.productIdentifier);
  }

  std::vector<std::string> calls;
};

TEST_F(OVAdDelegateTest, ADelegateImplementingNothingReceivesNothing) {
  auto delegate = std::make_shared<OVAdDelegate>();
  int sent = 0;
  for (const char* selector :
       {"ovAdManager:didLoadAd:adType:", "ovAdManager:didShowRewardedVideoForScene:adId:",
        "ovComplianceManagerDidStartComplianceCheck:", "ovFacebookLoginCancel",
        "ovAppStoreOpenDidFinishWithResult:error:", "onNativeRemoved:"}) {
    EXPECT_FALSE(delegate->respondsToSelector(selector)) << selector;
    // The return value and the closure are checked apart: a send that returned false but still ran
    // the closure would show up in the counter after the loop.
    EXPECT_FALSE(OVAdDelegate::send(delegate, selector, [&](OVAdDelegate&) { ++sent; }));
  }
  EXPECT_EQ(sent, 0);
}

TEST_F(OVAdDelegateTest, EveryDefaultDoesNothing) {
  // The defaults are callable with every argument kind and leave no trace.
  OVAdDelegate delegate;
  Error error("OVTest", 1, "x");
  delegate.didLoadAd(nullptr, "unit", "banner");
  delegate.didCloseRewardedVideoForScene(nullptr, "scene", "unit", true);
  delegate.didChangeBannerSizeForScene(nullptr, "scene", "unit", platform::Size{320, 50});
  delegate.onNativeShowFail("scene", 2, error);
  // The delegate's own address gives a non-null sender here, where the calls above pass nullptr.
  delegate.didCompleteComplianceCheck(&delegate, nullptr);
  delegate.didFailComplianceCheck(&delegate, std::nullopt);
  delegate.didUpdateATTStatus(&delegate, 3);
  delegate.ovFacebookShareComplete(false, "no");
  delegate.didReceiveProductList(nullptr,
                                 {platform::StoreProduct{"gems", "Gems", "", 0.99, "", {}, {}}});
  delegate.ovAppStoreOpenDidFinishWithResult(-1, error);
  // Having a callable default body does not count as implementing the method: didLoadAd ran above,
  // yet its selector is still answered with false.
  EXPECT_FALSE(delegate.respondsToSelector("ovAdManager:didLoadAd:adType:"));
}

TEST_F(OVAdDelegateTest, SendCallsOnlyOnTheExactSelector) {
  auto delegate = std::make_shared<RecordingDelegate>();
  std::weak_ptr<OVAdDelegate> weak = delegate;
  struct Case {
    const char* selector;
    bool sent;
  };
  // In order: the exact selector, the same one without its final colon, the same one with a
  // lower-case "m", and a well-formed selector that RecordingDelegate does not list. Just the
  // first may get through.
  for (const Case& c : std::vector<Case>{
           {"ovAdManager:didShowRewardedVideoForScene:adId:", true},
           {"ovAdManager:didShowRewardedVideoForScene:adId", false},
           {"ovadmanager:didShowRewardedVideoForScene:adId:", false},
           {"ovAdManager:didShowInterstitialForScene:adId:", false},
       }) {
    bool called = false;
    EXPECT_EQ(OVAdDelegate::send(weak, c.selector, [&](OVAdDelegate&) { called = true; }), c.sent)
        << c.selector;
    EXPECT_EQ(called, c.sent) << c.selector;
  }
  // The selector is merely the gate; which method runs, and with what arguments, is up to the
  // closure, so the two have to be kept in agreement by hand.
  OVAdDelegate::send(weak, "ovAdManager:didShowRewardedVideoForScene:adId:", [](OVAdDelegate& d) {
    d.didShowRewardedVideoForScene(nullptr, "s1", "u1");
  });
  OVAdDelegate::send(weak, "ovAdManager:didReceiveProductList:", [](OVAdDelegate& d) {
    d.didReceiveProductList(nullptr, {{"a", "A", "", 1, "en_US@currency=USD", {}, {}},
                                      {"b", "B", "", 2, "en_US@currency=USD", {}, {}}});
  });
  // The list also proves the order, and that the closures in the loop above, which call no
  // delegate method, recorded nothing.
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"show s1 u1 nil", "product a", "product b"}));
}

TEST_F(OVAdDelegateTest, AGoneDelegateIsNotCalled) {
  std::weak_ptr<OVAdDelegate> weak;
  {
    // The inner block holds the sole owner, so the delegate is destroyed before send runs. The
    // selector is one that RecordingDelegate does implement, which leaves the missing object as
    // the reason for the false result.
    auto delegate = std::make_shared<RecordingDelegate>();
    weak = delegate;
  }
  bool called = false;
  EXPECT_FALSE(OVAdDelegate::send(weak, "ovAdManager:didShowRewardedVideoForScene:adId:",
                                  [&](OVAdDelegate&) { called = true; }));
  EXPECT_FALSE(called);
}

// A manager that joins the fan-out by registering the slice under its class name.
struct FakeReceiver : OVAdDelegateReceiverByName {
  using Slice = OVAdDelegateReceiverByName;
  // Has to match the name that the test below looks up.
  static constexpr const char* kClassName = "OVBannerManager";
  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override { held = std::move(delegate); }
  std::weak_ptr<OVAdDelegate> held;
};

TEST_F(OVAdDelegateTest, AManagerIsFoundByItsNameAndHoldsTheDelegateWeakly) {
  test::FakeSlice<FakeReceiver> receiver;
  auto delegate = std::make_shared<RecordingDelegate>();
  auto found = platform::ClassRegistry::instance<OVAdDelegateReceiverByName>("OVBannerManager");
  ASSERT_TRUE(found);
  found->setDelegate(delegate);
  EXPECT_EQ(receiver->held.lock(), delegate);
  // Drops the last owning pointer. Had the receiver or the registry kept a shared one, the weak
  // pointer would not expire.
  delegate.reset();
  EXPECT_TRUE(receiver->held.expired());
}

}  // namespace
}  // namespace orvane

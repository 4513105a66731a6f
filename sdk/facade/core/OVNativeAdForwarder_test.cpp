/*
 * Checks the forwarder against a real view tree and a delegate that answers two selectors. The
 * fixture's function returns `current`, so a test can take the application's delegate away while
 * `target` still holds the recorded calls. Views are attached to `screen`, and their superview
 * tells whether the forwarder has removed them.
 */
#include "sdk/facade/core/OVNativeAdForwarder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RespondsTo.h"
#include "platform/ui/View.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::ui::View;

// An application delegate that implements the load and failure callbacks only.
struct PartialDelegate : OVAdDelegate {
  // Claims exactly the two callbacks overridden below, which lets the tests tell a selector the
  // forwarder knows from one the application implements.
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo answers{"ovAdManager:didLoadNativeForScene:adId:",
                                              "ovAdManager:didFailToLoadNativeForScene:error:"};
    return answers(selector);
  }
  void didLoadNativeForScene(Sender, const std::string& scene, const std::string& adId) override {
    calls.push_back("load " + scene + " " + adId);
  }
  void didFailToLoadNativeForScene(Sender, const std::string& scene, const Error& error) override {
    // Error code 509 for SCENE_N is recorded as "fail SCENE_N 509".
    calls.push_back("fail " + scene + " " + std::to_string(error.code));
  }
  std::vector<std::string> calls;
};

class OVNativeAdForwarderTest : public test::OrvaneTest {
 protected:
  // The caller has to hold the returned pointer, since the forwarder's own references are weak.
  std::shared_ptr<View> placed() {
    auto container = std::make_shared<View>();
    screen->addSubview(container);
    return container;
  }

  std::shared_ptr<PartialDelegate> target = std::make_shared<PartialDelegate>();
  std::shared_ptr<OVAdDelegate> current = target;
  OVNativeAdForwarder forwarder{[this] { return current; }};
  std::shared_ptr<View> screen = std::make_shared<View>();
};

TEST_F(OVNativeAdForwarderTest, PositionsAreTopAndBottom) {
  struct Case {
    uint64_t position;
    // Expected slot: 0 for position 0 and 1 for the rest, up to the largest uint64_t.
    uint64_t slot;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {7, 1}, {UINT64_MAX, 1}};
  for (const Case& c : cases) EXPECT_EQ(OVNativeAdForwarder::slotOf(c.position), c.slot);
}

TEST_F(OVNativeAdForwarderTest, ItClaimsOnlyWhatTheApplicationHearsAndTheFailure) {
  // The refusals have two causes: didShow and didClick are forwardable but PartialDelegate does
  // not claim them, while the interstitial selector is not in the forwarder's list.
  struct Case {
    const char* selector;
    bool claimed;
  } cases[] = {
      {"ovAdManager:didLoadNativeForScene:adId:", true},
      {"ovAdManager:didFailToLoadNativeForScene:error:", true},
      {"ovAdManager:didShowNativeForScene:adId:", false},
      {"ovAdManager:didClickNativeForScene:adId:", false},
      {"ovAdManager:didShowInterstitialForScene:adId:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(forwarder.respondsToSelector(c.selector), c.claimed);
  // With no delegate the load callback is no longer claimed, though its selector is still in the
  // list.
  current.reset();
  EXPECT_FALSE(forwarder.respondsToSelector("ovAdManager:didLoadNativeForScene:adId:"));
  EXPECT_TRUE(forwarder.respondsToSelector("ovAdManager:didFailToLoadNativeForScene:error:"))
      << "the failure takes the container down even with no one to tell";
}

TEST_F(OVNativeAdForwarderTest, CallbacksReachTheApplication) {
  forwarder.didLoadNativeForScene(nullptr, "SCENE_N", "ad-1");
  forwarder.didShowNativeForScene(nullptr, "SCENE_N", "ad-1");  // not implemented there
  EXPECT_EQ(target->calls, std::vector<std::string>{"load SCENE_N ad-1"});
}

TEST_F(OVNativeAdForwarderTest, AFailureRemovesTheCurrentRequestsContainerOnly) {
  forwarder.beginRequest();
  const auto top = placed();
  forwarder.keepContainer(0, top);
  // The second request makes the top view no longer current but leaves it under slot 0, so the
  // failure below can reach only the bottom one.
  forwarder.beginRequest();
  const auto bottom = placed();
  forwarder.keepContainer(1, bottom);
  EXPECT_FALSE(forwarder.currentRequestFailed());

  forwarder.didFailToLoadNativeForScene(nullptr, "SCENE_N",
                                        Error::withDescription("LevelPlay", 509, "No fill"));
  EXPECT_TRUE(forwarder.currentRequestFailed());
  EXPECT_EQ(bottom->superview(), nullptr);
  EXPECT_EQ(top->superview(), screen) << "an earlier request's container stays";
  EXPECT_EQ(target->calls, std::vector<std::string>{"fail SCENE_N 509"});

  // The flag belongs to one request, so a new one starts without the earlier failure.
  forwarder.beginRequest();
  EXPECT_FALSE(forwarder.currentRequestFailed());
}

TEST_F(OVNativeAdForwarderTest, ContainersAreKeptPerPosition) {
  const auto first = placed();
  // No beginRequest is needed here: slots work independently of the current request.
  forwarder.keepContainer(0, first);
  EXPECT_EQ(forwarder.containerAt(0), first);
  EXPECT_EQ(forwarder.containerAt(1), nullptr);
  forwarder.removeContainerAt(3);  // the bottom: nothing there
  EXPECT_EQ(first->superview(), screen);
  forwarder.removeContainerAt(0);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(forwarder.containerAt(0), nullptr);

  const auto top = placed();
  const auto bottom = placed();
  forwarder.keepContainer(0, top);
  // Position 9 maps to slot 1, so the lookup by position 1 below finds the same view.
  forwarder.keepContainer(9, bottom);
  EXPECT_EQ(forwarder.containerAt(1), bottom);
  forwarder.removeAllContainers();
  EXPECT_TRUE(screen->subviews().empty());
}

}  // namespace
}  // namespace orvane

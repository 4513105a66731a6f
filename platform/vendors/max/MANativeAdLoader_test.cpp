/*
 * Drives a native ad loader against the scripted sandbox and checks what its delegate hears, when,
 * and on which thread. A test first sets the unit's load script, then makes a loader bound to the
 * fixture's recorder, then turns the main queue or the clock through `env`, because loadAd()
 * itself answers nothing. The recorder keeps callbacks as strings in order of arrival, so one
 * comparison checks both kind and sequence. Rendering is tried with ads the delegate was handed,
 * and the template's nib is looked up with and without it in the bundle.
 */
#include "platform/vendors/max/MANativeAdLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::max {
namespace {

using namespace std::chrono_literals;

class NativeRecorder : public MANativeAdDelegate {
 public:
  void didLoadNativeAd(const std::shared_ptr<MANativeAdView>& view, const MAAd& ad) override {
    note("load " + ad.adUnitIdentifier);
    lastAd = ad;
    lastViewWasNone = view == nullptr;
  }
  void didFailToLoadNativeAdForAdUnitIdentifier(const std::string& unit,
                                                const MAError& error) override {
    note("fail " + unit);
    lastError = error;
  }
  void didClickNativeAd(const MAAd& ad) override { note("click " + ad.adUnitIdentifier); }

  void note(const std::string& what) {
    calls.push_back(what);
    // Once one callback comes off the main thread this stays false, so a single check at the end
    // covers the whole test.
    allOnMain = allOnMain && dispatch::isMainThread();
  }

  std::vector<std::string> calls;
  MAAd lastAd;
  MAError lastError;
  // Starts false, so a true value also proves that a load callback came.
  bool lastViewWasNone = false;
  bool allOnMain = true;
};

class MANativeAdLoaderTest : public test::OrvaneTest {
 protected:
  // The loader holds its delegate weakly; the fixture's member keeps the recorder alive. Callers
  // keep the returned loader for as long as they expect an answer.
  std::shared_ptr<MANativeAdLoader> loaderFor(const std::string& unit) {
    auto loader = MANativeAdLoader::make(unit);
    loader->setNativeAdDelegate(delegate);
    return loader;
  }

  std::shared_ptr<NativeRecorder> delegate = std::make_shared<NativeRecorder>();
};

TEST_F(MANativeAdLoaderTest, LoadAnswersOnTheMainQueueWithTheScriptedAd) {
  MaxLoadScript script;
  script.networkName = "Pangle";
  script.revenue = 0.02;
  MaxSandbox::setLoadScript("nat-1", script);
  auto loader = loaderFor("nat-1");
  loader->loadAd();
  // The answer is still queued here; a callback from inside loadAd() would fail this line.
  EXPECT_TRUE(delegate->calls.empty());
  env.runUntilIdle();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"load nat-1"}));
  EXPECT_TRUE(delegate->allOnMain);
  EXPECT_TRUE(delegate->lastViewWasNone);
  EXPECT_EQ(delegate->lastAd.networkName, "Pangle");
  EXPECT_EQ(delegate->lastAd.revenue, 0.02);
  EXPECT_EQ(MaxSandbox::recorder().callsNamed("createNativeAdLoader").size(), 1u);
  EXPECT_EQ(MaxSandbox::recorder().callsNamed("loadNativeAd").size(), 1u);
  EXPECT_EQ(MaxNativeSandbox::latestLoader("nat-1"), loader);
}

TEST_F(MANativeAdLoaderTest, FailingScriptReportsTheErrorAndDelayedOrHeldLoadsWait) {
  MaxSandbox::setLoadScript("nat-f", MaxLoadScript::failing(204, "No fill"));
  auto failing = loaderFor("nat-f");
  failing->loadAd();
  env.runUntilIdle();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"fail nat-f"}));
  EXPECT_EQ(delegate->lastError, (MAError{204, "No fill"}));

  MaxLoadScript late;
  late.delay = 3s;
  MaxSandbox::setLoadScript("nat-late", late);
  auto lateLoader = loaderFor("nat-late");  // a dropped loader never answers
  lateLoader->loadAd();
  // The 3s delay is reached in two steps: at 2s `calls` still holds just the earlier failure, at
  // 2s + 1s the load arrives.
  env.advance(2s);
  EXPECT_EQ(delegate->calls.size(), 1u);
  env.advance(1s);
  EXPECT_EQ(delegate->calls.back(), "load nat-late");

  MaxLoadScript held;
  held.delay = std::nullopt;
  MaxSandbox::setLoadScript("nat-held", held);
  auto heldLoader = loaderFor("nat-held");
  // Without a load under way there is nothing to finish.
  EXPECT_FALSE(heldLoader->finishPendingLoad());
  heldLoader->loadAd();
  env.runUntilIdle();
  EXPECT_EQ(delegate->calls.back(), "load nat-late");
  // The held load is answered inside this call, so the next line can check it without running the
  // queue.
  EXPECT_TRUE(heldLoader->finishPendingLoad());
  EXPECT_EQ(delegate->calls.back(), "load nat-held");
}

TEST_F(MANativeAdLoaderTest, RenderFillsTheTemplateOnlyWithItsOwnLoadedAd) {
  auto loader = loaderFor("nat-r");
  auto view = MANativeAdView::loadNibNamed("MANativeAdView");
  ASSERT_NE(view, nullptr);
  MAAd ad;
  ad.adUnitIdentifier = "nat-r";
  EXPECT_FALSE(loader->renderNativeAdView(view, ad));  // nothing loaded yet
  EXPECT_FALSE(loader->fireClick());
  loader->loadAd();
  env.runUntilIdle();
  // A copy of the loaded ad with just the unit changed, so the refusal below is due to the unit
  // and not to a missing load.
  MAAd other = delegate->lastAd;
  other.adUnitIdentifier = "someone-else";
  EXPECT_FALSE(loader->renderNativeAdView(view, other));
  EXPECT_FALSE(loader->renderNativeAdView(nullptr, delegate->lastAd));
  EXPECT_FALSE(view->renderedAdUnitIdentifier().has_value());
  EXPECT_TRUE(loader->renderNativeAdView(view, delegate->lastAd));
  EXPECT_EQ(view->renderedAdUnitIdentifier(), "nat-r");
  // Refused renders are recorded too: before the load, with the foreign ad, with no view, and the
  // one that succeeded make 4.
  EXPECT_EQ(MaxSandbox::recorder().callsNamed("renderNativeAdView").size(), 4u);
  EXPECT_TRUE(loader->fireClick());
  EXPECT_EQ(delegate->calls.back(), "click nat-r");
}

TEST_F(MANativeAdLoaderTest, TemplateNibIsFoundOnlyByItsNameAndWhileInTheBundle) {
  EXPECT_NE(MANativeAdView::loadNibNamed("MANativeAdView"), nullptr);
  EXPECT_EQ(MANativeAdView::loadNibNamed("OtherView"), nullptr);
  MaxNativeSandbox::setTemplateAvailable(false);
  EXPECT_EQ(MANativeAdView::loadNibNamed("MANativeAdView"), nullptr);
  // reset() puts the nib back, so a test that removed it leaves no trace for the next.
  MaxNativeSandbox::reset();
  EXPECT_NE(MANativeAdView::loadNibNamed("MANativeAdView"), nullptr);
}

}  // namespace
}  // namespace orvane::platform::vendors::max

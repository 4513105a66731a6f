/*
 * Loads one native ad, places its view in the host's container and reports each step to analytics
 * and to the delegate. loadNativeAd replaces any earlier ad, and LevelPlay answers later through
 * the did... callbacks. The ad and the container can arrive in either order: renderAdToContainer
 * renders if an ad object exists, and didLoad renders again if a container is waiting. The load
 * and failure callbacks compare the ad with nativeAd_, so that pointer decides which answers
 * count.
 */
#include "sdk/ads/ironsource/OVNativeAdManager.h"

#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/JsonMember.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Layout.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/ironsource/NativeAdView.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::levelplay::LevelPlayNativeAd;
using platform::vendors::levelplay::LevelPlayNativeAdBuilder;
using platform::vendors::levelplay::LPMAdInfo;

constexpr KVLogTag kTag = KVLogTagNative;

// The id given to the delegate. A missing or empty instance id becomes "unknown" here, while the
// analytics events use kAdUnitLabel for the same ad.
std::string adIdOf(const LPMAdInfo& info) {
  return info.instanceId && !info.instanceId->empty() ? *info.instanceId : "unknown";
}

}  // namespace

void OVNativeAdManager::initWithNativead() { loadNativeAd(); }

std::shared_ptr<platform::ui::ViewController> OVNativeAdManager::topMostViewController() {
  return platform::ui::ApplicationWindows::topMostViewController();
}

// Every key is sent even when LevelPlay gave no value: the network becomes an empty text and the
// revenue 0.
Json OVNativeAdManager::adEvent(const LPMAdInfo& info) const {
  return {{"w_ad_scene", scene()},
          {"w_ad_type", kAdType},
          {"w_ad_unit_id",
           info.instanceId && !info.instanceId->empty() ? *info.instanceId : kAdUnitLabel},
          {"w_network", info.adNetwork.value_or("")},
          {"w_ad_revenue", info.revenue.value_or(0)}};
}

void OVNativeAdManager::loadNativeAd() {
  ORVANE_ASSERT_MAIN_THREAD();
  OVAdEvents::track(
      OVAdEvents::FillRequest,
      {{"w_ad_scene", scene()}, {"w_ad_type", kAdType}, {"w_ad_unit_id", kAdUnitLabel}});
  // Also takes the current container out of its parent view and forgets it, so after a new load
  // the host must place the container and hand it over again.
  destroyNativeAd();
  nativeAd_ =
      LevelPlayNativeAdBuilder()
          .withViewController(topMostViewController())
          .withPlacementName(kDefaultScene)
          .withDelegate(
              std::static_pointer_cast<platform::vendors::levelplay::LevelPlayNativeAdDelegate>(
                  shared_from_this()))
          .build();
  KVLogUtils::info(kTag, "[IronSource Native] load native ad");
  // Loading starts only after nativeAd_ is assigned, because didLoad and didFailToLoad drop
  // answers from any ad that is not stored there.
  nativeAd_->loadAd();
}

void OVNativeAdManager::renderAdToContainer(const std::shared_ptr<platform::ui::View>& container) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!container) {
    KVLogUtils::warning(kTag, "[IronSource Native] container view is nil");
    return;
  }
  // Kept before checking for an ad, so that didLoad can render into it later. A null argument has
  // already returned and leaves the earlier container in place.
  containerView_ = container;
  OVAdEvents::track(OVAdEvents::ShowRequest, {{"w_ad_scene", scene()}, {"w_ad_type", kAdType}});
  // A non-null ad has been built but may not have loaded. Its view is then placed without content,
  // and didLoad replaces it.
  if (nativeAd_) renderAd();
}

void OVNativeAdManager::renderAd() {
  if (!nativeAd_ || !containerView_) {
    KVLogUtils::warning(kTag, "[IronSource Native] no ad or container to render");
    return;
  }
  // Rendering can happen twice for one container, at the hand-over and again when the ad loads.
  // Clearing it first keeps the views from piling up. The list is read afresh on each pass because
  // a removal changes it.
  while (!containerView_->subviews().empty()) {
    containerView_->subviews().back()->removeFromSuperview();
  }
  auto adView = NativeAdView::make(nativeAd_);
  containerView_->addSubview(adView);
  // A default pin on each of the four sides makes the ad view fill the container: 320 by 300 gives
  // 320 by 300.
  platform::ui::LayoutPins pins;
  pins.top = platform::ui::Pin{};
  pins.leading = platform::ui::Pin{};
  pins.bottom = platform::ui::Pin{};
  pins.trailing = platform::ui::Pin{};
  adView->pin(pins);
}

// Does nothing when there is neither an ad nor a container, so the first load can call it too.
void OVNativeAdManager::destroyNativeAd() {
  if (nativeAd_) nativeAd_->destroyAd();
  nativeAd_.reset();
  if (containerView_) containerView_->removeFromSuperview();
  containerView_.reset();
}

void OVNativeAdManager::didLoad(LevelPlayNativeAd& ad, const LPMAdInfo& info) {
  if (&ad != nativeAd_.get()) return;  // a destroyed ad's late answer
  OVAdEvents::track(OVAdEvents::FillSuccess, adEvent(info));
  const std::string sceneName = scene();
  const std::string adId = adIdOf(info);
  tellDelegate("ovAdManager:didLoadNativeForScene:adId:",
               [&](OVAdDelegate& d) { d.didLoadNativeForScene(nullptr, sceneName, adId); });
  // Runs after the delegate was told. If the delegate hands over a container inside that call, it
  // is rendered there and once more here, which replaces the view just placed.
  if (containerView_) renderAd();
}

void OVNativeAdManager::didFailToLoad(LevelPlayNativeAd& ad, const Error& error) {
  if (&ad != nativeAd_.get()) return;
  // The error's own text only: the platform's generic sentence says nothing here.
  std::string description = error.message;
  // Three steps: the error's message, then the description in its user info, then the fixed text
  // used in the event below.
  if (description.empty()) {
    if (const std::string* text = jsonStringMember(error.userInfo, "NSLocalizedDescription")) {
      description = *text;
    }
  }
  OVAdEvents::track(OVAdEvents::FillFail,
                    {{"w_ad_scene", scene()},
                     {"w_ad_type", kAdType},
                     {"w_ad_unit_id", kAdUnitLabel},
                     {"w_error_code", error.code},
                     {"w_error_msg", description.empty() ? "原生广告加载失败" : description}});
  const std::string sceneName = scene();
  tellDelegate("ovAdManager:didFailToLoadNativeForScene:error:",
               [&](OVAdDelegate& d) { d.didFailToLoadNativeForScene(nullptr, sceneName, error); });
}

void OVNativeAdManager::didRecordImpression(LevelPlayNativeAd&, const LPMAdInfo& info) {
  Json event = adEvent(info);
  event["w_auctionId"] = "default";
  OVAdEvents::track(OVAdEvents::ShowSuccess, event);
  OVUserProfileManager::sharedManager().increaseAdViewCount();
  OVAdEvents::track(OVAdEvents::NativeShow, OVAdEvents::formatShow(scene(), info.revenue));

  Json report = {{"ad_scene", scene()}};
  // Unlike adEvent, this report leaves out what is missing. A revenue of 0 sends no ad_revenue
  // key, while the auction id is always present because a new one is made if needed.
  if (info.instanceId && !info.instanceId->empty()) report["ad_unit_id"] = *info.instanceId;
  if (info.adNetwork && !info.adNetwork->empty()) report["ad_network"] = *info.adNetwork;
  if (info.revenue && *info.revenue > 0) report["ad_revenue"] = *info.revenue;
  report["auction_id"] =
      info.auctionId && !info.auctionId->empty() ? *info.auctionId : OVConfigReader::auctionId();
  // Without a facade only this report is skipped, and the delegate is still told.
  if (auto facade = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic")) {
    facade->reportEventWithName("ad_native_show", report);
  }
  const std::string sceneName = scene();
  const std::string adId = adIdOf(info);
  tellDelegate("ovAdManager:didShowNativeForScene:adId:",
               [&](OVAdDelegate& d) { d.didShowNativeForScene(nullptr, sceneName, adId); });
}

void OVNativeAdManager::didClick(LevelPlayNativeAd&, const LPMAdInfo& info) {
  OVAdEvents::track(OVAdEvents::ShowClick, adEvent(info));
  const std::string sceneName = scene();
  const std::string adId = adIdOf(info);
  tellDelegate("ovAdManager:didClickNativeForScene:adId:",
               [&](OVAdDelegate& d) { d.didClickNativeForScene(nullptr, sceneName, adId); });
}

}  // namespace orvane

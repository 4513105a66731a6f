// The MAX callbacks of the banner manager: load results with their retries, clicks, hides and
// paid revenue.

#include <cmath>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdRevenueReport.h"
#include "sdk/ads/format/OVRevenueTiers.h"
#include "sdk/ads/max/OrvaneMAXBannerManager.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::max::MAAd;
using platform::vendors::max::MAError;

constexpr KVLogTag kTag = KVLogTagAd;

}  // namespace

void OrvaneMAXBannerManager::didLoadAd(const MAAd& ad) {
  const std::string& unit = ad.adUnitIdentifier;
  track(OVAdEvents::FillSuccess, {{"w_ad_unit_id", unit}, {"w_revenue", ad.revenue}});
  if (isDualAdEnabled_) {
    const std::string source = sourceOf(unit);
    if (source == "primary" || source == "secondary") {
      // The flag, price and loading state of the unit are written before selectOptimalAdUnitId()
      // runs, because the choice reads the first two. Clearing the loading flag lets loadUnit()
      // accept this unit again.
      const bool primary = source == "primary";
      (primary ? isPrimaryAdLoaded_ : isSecondaryAdLoaded_) = true;
      (primary ? primaryAdECPM_ : secondaryAdECPM_) = ad.revenue;
      (primary ? isLoadingPrimary_ : isLoadingSecondary_) = false;
      // A secondary load leaves the retry state as it is; in dual mode a primary load is what
      // resets it here.
      if (primary) retry_.resetRetryState();
    }
    // Chosen anew on each load, so a later and dearer unit takes over: with the primary at 0.002
    // and the secondary arriving at 0.003, bannerAdView_ moves to the secondary view.
    const std::string chosen = selectOptimalAdUnitId();
    currentAdUnitId_ = chosen;
    bannerAdView_ =
        chosen == currentPrimaryAdUnitId_ ? primaryBannerAdView_ : secondaryBannerAdView_;
    if (isPrimaryAdLoaded_ || isSecondaryAdLoaded_) isLoadBanner_ = true;
  } else {
    isLoadBanner_ = true;
    retry_.resetRetryState();
  }
  // With no banner on screen the next show counts as a new one, even for the same unit. While one
  // is showing the id is kept, so that reportShow() can recognise a repeat.
  if (!isBannerShowing_) lastShownAdUnitId_.reset();
  KVLogUtils::info(kTag, "🏷️ [MAX Banner] 横幅广告加载成功: %@", unit);
  tellDelegate("ovAdManager:didLoadAd:adType:",
               [&](OVAdDelegate& d) { d.didLoadAd(this, unit, kAdType); });
  // Comes last because it may call showBanner() at once, which relies on the view and load flags
  // set above.
  checkPendingBannerDisplay();
}

void OrvaneMAXBannerManager::didFailToLoadAdForAdUnitIdentifier(const std::string& unit,
                                                                const MAError& error) {
  const std::string message =
      error.message && !error.message->empty() ? *error.message : std::string("Unknown error");
  KVLogUtils::error(kTag, "🏷️ [MAX Banner] ❌ 横幅广告加载失败: %@ - %@ (%ld)", unit,
                    message, static_cast<long>(error.code));
  track(OVAdEvents::FillFail,
        {{"w_ad_unit_id", unit}, {"w_error_code", error.code}, {"w_error_msg", message}});
  // Counted before afterLoadFailure(), whose shouldRetry() puts its question to the same retry_
  // object.
  retry_.countFailure();
  afterLoadFailure(unit, error);
}

void OrvaneMAXBannerManager::afterLoadFailure(const std::string& unit, const MAError& error) {
  // Decides between the other unit, a retry and giving up. The delegate hears of the failure
  // unless a retry was scheduled, so a failure that is to be retried stays internal.
  if (isDualAdEnabled_) {
    const std::string source = sourceOf(unit);
    if (source == "primary" || source == "secondary") {
      const bool primary = source == "primary";
      (primary ? isPrimaryAdLoaded_ : isSecondaryAdLoaded_) = false;
      (primary ? isLoadingPrimary_ : isLoadingSecondary_) = false;
      // Needs the loaded flag cleared just above, since the switch is refused while the primary
      // still counts as loaded. It also requests the primary again.
      if (primary) switchToSecondaryAdIfNeeded();
    }
    // No retry is scheduled while one unit is loaded, but the delegate is still told below that
    // this unit failed.
    if (isPrimaryAdLoaded_ || isSecondaryAdLoaded_) {
      // The other unit still serves.
    } else if (shouldRetry()) {
      return;
    } else {
      KVLogUtils::error(kTag, "🏷️ [MAX Banner] 双广告位都失败，不再重试");
    }
  } else {
    isLoadBanner_ = false;
    if (shouldRetry()) return;
  }
  const std::string message =
      error.message && !error.message->empty() ? *error.message : std::string("Banner load failed");
  tellDelegate("ovAdManager:didFailToLoadAd:adType:error:", [&](OVAdDelegate& d) {
    d.didFailToLoadAd(this, unit, kAdType,
                      Error::withDescription(kErrorDomain, error.code, message));
  });
}

// Schedules the next retry when the rule allows one.
bool OrvaneMAXBannerManager::shouldRetry() {
  const OVAdRetryDecision decision = retry_.shouldRetry();
  // The brake gets its own log line. The rate is a fraction, so 0.85 is written as 85.0%.
  if (decision.verdict == OVAdRetryVerdict::BrakedByFailureRate) {
    KVLogUtils::warning(kTag, "🏷️ [MAX Banner] 失败率过高(%.1f%%)，暂停重试",
                        decision.failureRate * 100);
  }
  if (!decision.allowed()) return false;
  // The delay is computed for the log and handed unchanged to the scheduler, so the logged time is
  // the one asked for.
  const double delay = retry_.calculateRetryDelay();
  KVLogUtils::info(kTag, "🏷️ [MAX Banner] 计划在%.1f秒后重试", delay);
  // A weak pointer keeps a waiting retry from prolonging the manager's life; if the manager is
  // gone when the retry fires, nothing happens.
  std::weak_ptr<OrvaneMAXBannerManager> weak = weak_from_this();
  retry_.scheduleRetryWithDelay(delay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    KVLogUtils::info(kTag, "🏷️ [MAX Banner] 执行重试 (第%ld次)",
                     static_cast<long>(self->retry_.retryCount()));
    // The retry goes through loadBanner(), so in dual mode both units are requested again, apart
    // from those loadUnit() skips.
    self->loadBanner();
  });
  return true;
}

void OrvaneMAXBannerManager::didClickAd(const MAAd& ad) {
  const std::string& unit = ad.adUnitIdentifier;
  track(OVAdEvents::ShowClick, {{"w_ad_unit_id", unit}});
  OrvaneMAXManager::trackAppLovinEvent("ad_clicked", {{"ad_type", kAdType},
                                                      {"ad_unit_id", unit},
                                                      {"ad_scene", currentScene_.value_or("")},
                                                      {"ad_network", "AppLovin"}});
  tellDelegate("ovAdManager:didClickAd:adType:",
               [&](OVAdDelegate& d) { d.didClickAd(this, unit, kAdType); });
}

void OrvaneMAXBannerManager::didHideAd(const MAAd& /*ad*/) {
  // Clearing both fields lets the next show of the same unit be reported again in full.
  isBannerShowing_ = false;
  lastShownAdUnitId_.reset();
}

void OrvaneMAXBannerManager::didPayRevenueForAd(const MAAd& ad) {
  // The negated comparison catches NaN as well as 0 and negatives, and isfinite() catches
  // infinity. Nothing below runs for such a value, so no report or record receives it.
  if (!(ad.revenue > 0) || !std::isfinite(ad.revenue)) {
    KVLogUtils::warning(kTag, "🏷️ [MAX Banner] ❌ Revenue data 无效或收入为空");
    return;
  }
  const double revenue = ad.revenue;
  const std::string& unit = ad.adUnitIdentifier;
  const std::string source = sourceOf(unit);
  OVCommercialManager& policy = OVCommercialManager::sharedInstance();
  policy.recordAdUnitPerformance(unit, revenue, 1.0, 0.0, true);
  const std::string primaryId = OVConfigReader::primaryBannerForSDKConfigFileMAX();
  const std::string secondaryId = OVConfigReader::secondaryBannerForSDKConfigFileMAX();
  // Compared when the paying unit is one of the known two and both ids are configured. The result
  // is logged and does not change which unit is shown.
  if (source != "unknown" && !primaryId.empty() && !secondaryId.empty()) {
    const auto better = policy.compareAdUnitsAndSelectOptimal(primaryId, secondaryId);
    KVLogUtils::info(kTag, "🏷️ [MAX Banner] 评分更优的广告位: %@",
                     better.value_or(""));
  }
  const OVImpressionRevenueFields fields{"MAX",  unit,   std::string(kAdType), ad.networkName, unit,
                                         source, revenue};
  OVAdRevenueReport::sendImpressionRevenue(OVAdRevenueReport::impressionParameters(fields, false),
                                           OVAdRevenueReport::impressionParameters(fields, true));
  // Passes the source label on, so the tier report can tell "primary", "secondary" and "unknown"
  // apart.
  reportMultiLevelTaichiRevenue(revenue, kAdType, source);
  std::string scene = currentScene_.value_or("");
  // Covers both an unset scene and an empty one.
  if (scene.empty()) scene = "banner_show";
  // The facade is looked up by name; without it this one event is skipped, the revenue having been
  // reported already.
  if (auto facade = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic")) {
    facade->reportEventWithName(
        "ad_banner_show", OVAdRevenueReport::showEventParameters(
                              {scene, unit, ad.networkName, revenue, OVConfigReader::auctionId()}));
  }
}

void OrvaneMAXBannerManager::reportMultiLevelTaichiRevenue(double revenue,
                                                           const std::string& adFormat,
                                                           const std::string& adSource) {
  OVRevenueTiers::report(OVRevenueTierVariant::MaxBanner, revenue, adFormat, adSource);
}

void OrvaneMAXBannerManager::qw_resetRevenueMilestonesForDebug_Banner() {
  OVRevenueTiers::resetForDebug(OVRevenueTierVariant::MaxBanner);
}

}  // namespace orvane

// The MAX callbacks of the interstitial manager and its revenue reports.

#include <exception>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdRevenueReport.h"
#include "sdk/ads/format/OVRevenueTiers.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::max::MAAd;
using platform::vendors::max::MAError;

constexpr KVLogTag kTag = KVLogTagAd;

std::string messageOr(const MAError& error, const char* fallback) {
  return error.message && !error.message->empty() ? *error.message : fallback;
}

OVAdEventFields fieldsOf(const MAAd& ad, const std::string& scene) {
  OVAdEventFields fields;
  fields.adType = OrvaneMAXInterstitialManager::kAdType;
  fields.adUnitId = ad.adUnitIdentifier;
  fields.network = ad.networkName;
  fields.scene = scene;
  fields.revenue = ad.revenue;
  return fields;
}

// The five parameters of the MAX "ad_view" and "ad_clicked" events.
Json maxEventParameters(const MAAd& ad, const std::string& scene) {
  return {{"ad_type", OrvaneMAXInterstitialManager::kAdType},
          {"ad_unit_id", ad.adUnitIdentifier},
          {"ad_scene", scene},
          {"ad_network", ad.networkName.value_or("")},
          {"ad_revenue", ad.revenue}};
}

}  // namespace

void OrvaneMAXInterstitialManager::didLoadAd(const MAAd& ad) {
  const std::string& unit = ad.adUnitIdentifier;
  // Any successful load lifts the brake and resets the failure count and the retries.
  retry_.recordSuccess();
  if (isDualAdEnabled_) {
    const std::string position = positionOf(unit);
    if (!position.empty()) {
      const bool primary = position == "primary";
      (primary ? isLoadingPrimary_ : isLoadingSecondary_) = false;
      (primary ? isPrimaryAdLoaded_ : isSecondaryAdLoaded_) = true;
      (primary ? primaryAdECPM_ : secondaryAdECPM_) = ad.revenue;
      OVAdEvents::track(OVAdEvents::FillSuccess, {{"w_ad_type", kAdType},
                                                  {"w_ad_unit_id", unit},
                                                  {"w_network", ad.networkName.value_or("")},
                                                  {"w_ad_position", position},
                                                  {"w_ad_revenue", ad.revenue}});
    }
    const std::optional<std::string> chosen = selectOptimalAdUnitId();
    if (!chosen) return;
    isLoadInterstitial_ = true;
    tellDelegate("ovAdManager:didLoadInterstitialForScene:adId:",
                 [&](OVAdDelegate& d) { d.didLoadInterstitialForScene(this, scene(), *chosen); });
  } else {
    isLoadingSingle_ = false;
    isLoadInterstitial_ = true;
    OVAdEvents::track(OVAdEvents::FillSuccess, {{"w_ad_type", kAdType},
                                                {"w_ad_unit_id", unit},
                                                {"w_network", ad.networkName.value_or("")}});
    tellDelegate("ovAdManager:didLoadInterstitialForScene:adId:",
                 [&](OVAdDelegate& d) { d.didLoadInterstitialForScene(this, scene(), unit); });
  }
  pendingShowAfterLoad();
}

void OrvaneMAXInterstitialManager::didFailToLoadAdForAdUnitIdentifier(const std::string& unit,
                                                                      const MAError& error) {
  KVLogUtils::error(kTag, "📱 [MAX Interstitial] 插屏广告加载失败: %@ (code: %ld)",
                    error.message.value_or(""), error.code);
  const std::string message = messageOr(error, "加载失败");
  Json event = {{"w_ad_type", kAdType},
                {"w_ad_unit_id", unit},
                {"w_error_code", error.code},
                {"w_error_msg", message}};
  if (isDualAdEnabled_) {
    const std::string position = positionOf(unit);
    if (!position.empty()) {
      const bool primary = position == "primary";
      (primary ? isPrimaryAdLoaded_ : isSecondaryAdLoaded_) = false;
      (primary ? isLoadingPrimary_ : isLoadingSecondary_) = false;
      event["w_ad_position"] = position;
      OVAdEvents::track(OVAdEvents::FillFail, event);
      if (primary) switchToSecondaryAdIfNeeded();
    }
    if (!selectOptimalAdUnitId()) afterLoadFailure();
  } else {
    isLoadingSingle_ = false;
    OVAdEvents::track(OVAdEvents::FillFail, event);
    afterLoadFailure();
  }
  tellDelegate("ovAdManager:didFailToLoadInterstitialForScene:error:", [&](OVAdDelegate& d) {
    d.didFailToLoadInterstitialForScene(this, scene(),
                                        Error::withDescription(kErrorDomain, error.code, message));
  });
}

void OrvaneMAXInterstitialManager::didDisplayAd(const MAAd& ad) {
  const std::string sceneName = scene();
  OVInterstitialSceneInterceptor::sharedInterceptor().recordSceneShow(sceneName);
  OVAdEventFields fields = fieldsOf(ad, sceneName);
  fields.auctionId = OVConfigReader::auctionId();
  OVAdEvents::track(OVAdEvents::ShowSuccess, OVAdEvents::showSuccess(fields));
  OVUserProfileManager::sharedManager().increaseAdViewCount();
  OVAdEvents::track(OVAdEvents::ShowCompleted, OVAdEvents::showCompleted(fields));
  OrvaneMAXManager::trackAppLovinEvent("ad_view", maxEventParameters(ad, sceneName));
  try {
    OVAdEvents::track(OVAdEvents::InterstitialShow,
                      OVAdEvents::formatShow(currentScene_.value_or("interstitial_show"),
                                             ad.revenue, OVConfigReader::auctionId()));
    OVAdRevenueReport::trackAdjustAdRevenue(
        {OVAdRevenueReport::MaxAdjustSource,
         ad.revenue,
         ad.networkName,
         ad.adUnitIdentifier,
         ad.placement,
         {{"ad_format", ad.format.label}, {"ad_unit_id", ad.adUnitIdentifier}}});
  } catch (const std::exception& exception) {
    KVLogUtils::error(kTag, "📱 [MAX Interstitial] 事件上报异常: %@", std::string(exception.what()));
  }
  tellDelegate("ovAdManager:didShowInterstitialForScene:adId:", [&](OVAdDelegate& d) {
    d.didShowInterstitialForScene(this, sceneName, ad.adUnitIdentifier);
  });
}

void OrvaneMAXInterstitialManager::didClickAd(const MAAd& ad) {
  const std::string sceneName = scene();
  OVAdEvents::track(OVAdEvents::ShowClick, OVAdEvents::showClick(fieldsOf(ad, sceneName)));
  OrvaneMAXManager::trackAppLovinEvent("ad_clicked", maxEventParameters(ad, sceneName));
  tellDelegate("ovAdManager:didClickInterstitialForScene:adId:", [&](OVAdDelegate& d) {
    d.didClickInterstitialForScene(this, sceneName, ad.adUnitIdentifier);
  });
}

void OrvaneMAXInterstitialManager::didHideAd(const MAAd& ad) {
  isShowingInterstitial_ = false;
  tellDelegate("ovAdManager:didCloseInterstitialForScene:adId:", [&](OVAdDelegate& d) {
    d.didCloseInterstitialForScene(this, scene(), ad.adUnitIdentifier);
  });
  isLoadInterstitial_ = false;
  currentScene_.reset();
  isLoadingSingle_ = isLoadingPrimary_ = isLoadingSecondary_ = false;
  reload();
}

void OrvaneMAXInterstitialManager::didFailToDisplayAd(const MAAd& ad, const MAError& error) {
  isShowingInterstitial_ = false;
  const std::string sceneName = scene();
  const std::string message = messageOr(error, "展示失败");
  OVAdEventFields fields = fieldsOf(ad, sceneName);
  fields.errorCode = error.code;
  fields.errorMsg = message;
  Json event = OVAdEvents::showFail(fields);
  event["w_ad_unit_id"] = ad.adUnitIdentifier;
  OVAdEvents::track(OVAdEvents::ShowFail, event);
  tellDelegate("ovAdManager:didFailToShowInterstitialForScene:error:", [&](OVAdDelegate& d) {
    d.didFailToShowInterstitialForScene(this, sceneName,
                                        Error::withDescription(kErrorDomain, error.code, message));
  });
  isLoadingSingle_ = isLoadingPrimary_ = isLoadingSecondary_ = false;
  reload();
}

void OrvaneMAXInterstitialManager::didPayRevenueForAd(const MAAd& ad) {
  if (!(ad.revenue > 0)) {
    KVLogUtils::warning(kTag, "📱 [MAX Interstitial] ❌ Revenue data 无效或收入为空");
    return;
  }
  const double revenue = ad.revenue;
  const std::string& unit = ad.adUnitIdentifier;
  std::string source = positionOf(unit);
  if (source.empty() || unit.empty()) source = "unknown";
  OVCommercialManager& policy = OVCommercialManager::sharedInstance();
  policy.recordAdUnitPerformance(unit, revenue, 1.0, 0.0, true);
  const std::string primaryId = OVConfigReader::primaryInterForSDKConfigFileMAX();
  const std::string secondaryId = OVConfigReader::secondaryInterForSDKConfigFileMAX();
  if (source != "unknown" && !primaryId.empty() && !secondaryId.empty()) {
    const auto better = policy.compareAdUnitsAndSelectOptimal(primaryId, secondaryId);
    KVLogUtils::info(kTag, "📱 [MAX Interstitial] 评分更优的广告位: %@", better.value_or(""));
  }
  const OVImpressionRevenueFields fields{"MAX",  unit,   std::string(kAdType), ad.networkName, unit,
                                         source, revenue};
  OVAdRevenueReport::sendImpressionRevenue(OVAdRevenueReport::impressionParameters(fields, false),
                                           OVAdRevenueReport::impressionParameters(fields, true));
  reportMultiLevelTaichiRevenue(revenue, kAdType, source);
  std::string sceneName = ad.placement.value_or("");
  if (sceneName.empty()) sceneName = currentScene_.value_or("");
  if (sceneName.empty()) sceneName = "interstitial_show";
  if (auto facade = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic")) {
    facade->reportEventWithName("ad_inter_show", OVAdRevenueReport::showEventParameters(
                                                     {sceneName, unit, ad.networkName, revenue,
                                                      OVConfigReader::auctionId()}));
  }
}

void OrvaneMAXInterstitialManager::reportMultiLevelTaichiRevenue(double revenue,
                                                                 const std::string& adFormat,
                                                                 const std::string& adSource) {
  OVRevenueTiers::report(OVRevenueTierVariant::MaxInterstitial, revenue, adFormat, adSource);
}

void OrvaneMAXInterstitialManager::qw_resetRevenueMilestonesForDebug_Interstitial() {
  OVRevenueTiers::resetForDebug(OVRevenueTierVariant::MaxInterstitial);
}

}  // namespace orvane

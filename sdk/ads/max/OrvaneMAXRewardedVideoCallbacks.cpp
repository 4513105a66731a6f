// The MAX callbacks of the rewarded video manager and its revenue reports.

#include <exception>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdRevenueReport.h"
#include "sdk/ads/format/OVRevenueTiers.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/max/OrvaneMAXRewardedVideoManager.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::max::MAAd;
using platform::vendors::max::MAError;
using platform::vendors::max::MAReward;

constexpr KVLogTag kTag = KVLogTagAd;
constexpr const char* kEventFailure = "🎬 [MAX Rewarded] 事件打点异常: %@";

// Turns a missing optional into an empty string, so the event and log arguments built from it
// still hold text.
std::string orEmpty(const std::optional<std::string>& text) { return text.value_or(""); }

// A message that is missing and one that is present but empty both give the fallback.
std::string messageOr(const MAError& error, const char* fallback) {
  return error.message && !error.message->empty() ? *error.message : fallback;
}

// The five parameters of the MAX "ad_view" and "ad_clicked" events.
Json maxEventParameters(const MAAd& ad, const std::string& scene) {
  return {{"ad_type", OrvaneMAXRewardedVideoManager::kAdType},
          {"ad_unit_id", ad.adUnitIdentifier},
          {"ad_scene", scene},
          {"ad_network", orEmpty(ad.networkName)},
          {"ad_revenue", ad.revenue}};
}

}  // namespace

// Records the loaded unit first, then reports, and only at the end starts a show that was waiting,
// because that show reads the state set above it.
void OrvaneMAXRewardedVideoManager::didLoadAd(const MAAd& ad) {
  isLoadRewardedVideo_ = true;
  const std::string& unit = ad.adUnitIdentifier;
  if (isDualAdEnabled_) {
    // The unit id tells which slot answered. In dual mode an id that matches neither slot leaves
    // both slots' state alone, but the rest of the callback still runs.
    const bool primary = unit == currentPrimaryAdUnitId_;
    if (primary || unit == currentSecondaryAdUnitId_) {
      (primary ? isLoadingPrimary_ : isLoadingSecondary_) = false;
      (primary ? isPrimaryAdLoaded_ : isSecondaryAdLoaded_) = true;
      (primary ? primaryAdLoadTime_ : secondaryAdLoadTime_) = platform::Clock::nowSeconds();
      // A revenue of 0 keeps the slot's last known figure: with 0.02 stored, a load that reports 0
      // leaves 0.02 for selectOptimalAdUnitId to compare.
      if (ad.revenue != 0) (primary ? primaryAdECPM_ : secondaryAdECPM_) = ad.revenue;
      KVLogUtils::info(kTag,
                       primary ? "🎬 [MAX Rewarded] 主广告位加载成功: %@, ECPM: %.4f"
                               : "🎬 [MAX Rewarded] 备用广告位加载成功: %@, ECPM: %.4f",
                       unit, primary ? primaryAdECPM_ : secondaryAdECPM_);
    }
  }
  retry_.recordSuccess();
  guarded(kEventFailure, [&] {
    Json event = baseSet(unit, reportScene());
    if (ad.revenue != 0) event["w_ad_revenue"] = ad.revenue;
    OVAdEvents::track(OVAdEvents::FillSuccess, event);
  });
  // The top-up is queued on the main queue rather than run here. It requests the other unit if
  // that one is neither ready nor loading.
  loadDualAdsIfNeeded();
  tellDelegate("ovAdManager:didLoadAd:adType:",
               [&](OVAdDelegate& d) { d.didLoadAd(this, unit, kAdType); });
  // A show request found no ad earlier and is still within its wait. The timer and the flag are
  // cleared before showing, so the timeout can't also report this request as failed; if the ad
  // still isn't ready, waitForLoad sets both again.
  if (hasShowAd_ && !isUserClosed_) {
    pendingTimer_.cancel();
    hasShowAd_ = false;
    // The original request was already tracked as a ShowRequest, so the automatic show must not
    // count it a second time.
    suppressNextShowRequestTrack_ = true;
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 🎯 检测到待展示请求，立即展示广告");
    showForScene(reportScene(), true);
  }
}

// A waiting show is left in place here: hasShowAd_ stays set, so a later successful load can still
// serve it until its timer runs out.
void OrvaneMAXRewardedVideoManager::didFailToLoadAdForAdUnitIdentifier(const std::string& unit,
                                                                       const MAError& error) {
  KVLogUtils::error(kTag, "🎬 [MAX Rewarded] 激励视频加载失败: %@ (code: %ld)",
                    orEmpty(error.message), error.code);
  isLoadRewardedVideo_ = false;
  if (isDualAdEnabled_) {
    if (unit == currentPrimaryAdUnitId_) {
      // Both flags must be cleared before switchToSecondary, which decides from the loaded flags.
      // Clearing the loading flag also lets loadUnit request this unit again.
      isLoadingPrimary_ = isPrimaryAdLoaded_ = false;
      // The primary's new load waits for the retry: an immediate one would loop on a unit that
      // keeps failing.
      switchToSecondary(false);
    } else if (unit == currentSecondaryAdUnitId_) {
      isLoadingSecondary_ = isSecondaryAdLoaded_ = false;
    }
  }
  // The failure is counted before shouldRetry is asked below, so the verdict takes this one into
  // account.
  retry_.recordFailure();
  guarded(kEventFailure, [&] {
    Json event = baseSet(unit, reportScene());
    event["w_error_code"] = error.code;
    event["w_error_msg"] = messageOr(error, "Unknown error");
    OVAdEvents::track(OVAdEvents::FillFail, event);
  });
  tellDelegate("ovAdManager:didFailToLoadAd:adType:error:", [&](OVAdDelegate& d) {
    d.didFailToLoadAd(this, unit, kAdType,
                      Error::withDescription("OrvaneSDK", error.code,
                                             messageOr(error, "Rewarded video load failed")));
  });
  // When no retry is allowed, nothing is scheduled, and loading stays idle until some other call
  // requests it.
  if (shouldRetry()) {
    const double delay = retry_.calculateRetryDelay();
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 🔄 将在 %.1f 秒后重试 (第 %ld 次重试)", delay,
                     retry_.retryCount() + 1);
    scheduleRetry(delay);
  } else {
    KVLogUtils::warning(
        kTag,
        "🎬 [MAX Rewarded] ⚠️ 已达到最大重试次数或重试被暂停，停止重试");
  }
}

void OrvaneMAXRewardedVideoManager::didDisplayAd(const MAAd& ad) {
  // While this is set, showForScene ignores further requests. didHideAd and didFailToDisplayAd
  // clear it.
  isShowInProgress_ = true;
  const std::string scene = reportScene();
  // The reports share one guard: if one throws, those after it in the block are skipped, but the
  // delegate below is still told.
  guarded(kEventFailure, [&] {
    Json event = baseSet(ad.adUnitIdentifier, scene);
    event["w_auctionId"] = OVConfigReader::auctionId();
    OVAdEvents::track(OVAdEvents::ShowSuccess, event);
    OVUserProfileManager::sharedManager().increaseAdViewCount();
    OrvaneMAXManager::trackAppLovinEvent("ad_view", maxEventParameters(ad, scene));
    OVAdEvents::track(OVAdEvents::RewardedShow,
                      OVAdEvents::formatShow(scene, ad.revenue, OVConfigReader::auctionId()));
    OVAdRevenueReport::trackAdjustAdRevenue(
        {OVAdRevenueReport::MaxAdjustSource,
         ad.revenue,
         ad.networkName,
         ad.adUnitIdentifier,
         ad.placement,
         {{"ad_format", ad.format.label}, {"ad_unit_id", ad.adUnitIdentifier}}});
  });
  const std::string adId = ad.adUnitIdentifier.empty() ? "unknown" : ad.adUnitIdentifier;
  // The delegate gets currentScene_ as it is, while the events use reportScene, which replaces an
  // empty scene with the default one.
  tellDelegate("ovAdManager:didShowRewardedVideoForScene:adId:", [&](OVAdDelegate& d) {
    d.didShowRewardedVideoForScene(nullptr, currentScene_, adId);
  });
}

void OrvaneMAXRewardedVideoManager::didClickAd(const MAAd& ad) {
  const std::string scene = reportScene();
  guarded(kEventFailure, [&] {
    OVAdEvents::track(OVAdEvents::ShowClick, baseSet(ad.adUnitIdentifier, scene));
    OrvaneMAXManager::trackAppLovinEvent("ad_clicked", maxEventParameters(ad, scene));
  });
  tellDelegate("ovAdManager:didClickAd:adType:",
               [&](OVAdDelegate& d) { d.didClickAd(this, ad.adUnitIdentifier, kAdType); });
}

void OrvaneMAXRewardedVideoManager::didRewardUserForAd(const MAAd& ad, const MAReward& reward) {
  KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 用户获得奖励: %@ x %ld", reward.label, reward.amount);
  // Only remembered here. didHideAd passes it to the delegate on closing, and showForScene resets
  // it before the next show.
  receiveRewardForPlacement_ = true;
  const std::string scene = reportScene();
  guarded(kEventFailure, [&] {
    OVAdEvents::track(OVAdEvents::ShowCompleted, baseSet(ad.adUnitIdentifier, scene));
  });
  // A separate guard, so that an exception in the first event doesn't cost the second.
  guarded("🎬 [MAX Rewarded] 事件上报异常: %@", [&] {
    OVAdEvents::track(OVAdEvents::RewardedCompleted, OVAdEvents::formatShow(scene, ad.revenue));
  });
}

void OrvaneMAXRewardedVideoManager::didHideAd(const MAAd& ad) {
  // Cleared before the delegate is told, so the manager no longer counts as showing when the
  // delegate runs.
  isShowInProgress_ = false;
  // Drops a leftover suppression, so the next request made by the app is tracked as usual.
  suppressNextShowRequestTrack_ = false;
  const std::string adId = ad.adUnitIdentifier.empty() ? "unknown" : ad.adUnitIdentifier;
  tellDelegate(
      "ovAdManager:didCloseRewardedVideoForScene:adId:isUserRewarded:", [&](OVAdDelegate& d) {
        d.didCloseRewardedVideoForScene(nullptr, currentScene_, adId, receiveRewardForPlacement_);
      });
  // Must come after the delegate call, which still passes this scene. From here on, reportScene
  // gives the default scene.
  currentScene_.clear();
  // The ad has been used up, so checkPendingRewardedVideoDisplay must not take it for a loaded
  // one.
  isLoadRewardedVideo_ = false;
  if (!isUserClosed_) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 🔄 广告关闭，开始预加载下一个激励视频广告");
    loadRewardedVideo();
  }
}

void OrvaneMAXRewardedVideoManager::didFailToDisplayAd(const MAAd& ad, const MAError& error) {
  isShowInProgress_ = false;
  // A failed show counts in the same retry state as a failed load, so it affects whether and when
  // the next attempt runs.
  retry_.recordFailure();
  guarded(kEventFailure, [&] {
    Json event = baseSet(ad.adUnitIdentifier, reportScene());
    event["w_error_code"] = error.code;
    event["w_error_msg"] = messageOr(error, "Unknown error");
    OVAdEvents::track(OVAdEvents::ShowFail, event);
  });
  tellDelegate("ovAdManager:didFailToShowRewardedVideoForScene:error:", [&](OVAdDelegate& d) {
    d.didFailToShowRewardedVideoForScene(
        nullptr, currentScene_,
        Error::withDescription(kErrorDomain, error.code, messageOr(error, "展示失败")));
  });
  // Cleared only after the event and the delegate have used the scene.
  currentScene_.clear();
  if (shouldRetry()) {
    const double delay = retry_.calculateRetryDelay();
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 🔄 展示失败，将在 %.1f 秒后重试加载 (第 %ld 次重试)",
                     delay, retry_.retryCount() + 1);
    scheduleRetry(delay);
  } else {
    KVLogUtils::warning(kTag,
                        "🎬 [MAX Rewarded] ⚠️ "
                        "展示失败，已达到最大重试次数或重试被暂停，停止重试");
    // Without a retry, one load is still requested at once. loadRewardedVideo can refuse it if the
    // user has closed ads or the last request is too recent.
    loadRewardedVideo();
  }
}

void OrvaneMAXRewardedVideoManager::didPayRevenueForAd(const MAAd& ad) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // values; a test for revenue <= 0 would let NaN through.
  if (!(ad.revenue > 0)) {
    KVLogUtils::warning(kTag, "🎬 [MAX Rewarded] ❌ Revenue data 无效或收入为空");
    return;
  }
  const std::string& unit = ad.adUnitIdentifier;
  const double revenue = ad.revenue;
  std::string source = "unknown";
  // The ids come from the configuration rather than from the dual-mode members, so this also works
  // with a single unit. The empty check keeps an empty unit from matching an id that isn't
  // configured.
  if (!unit.empty() && unit == OVConfigReader::primaryRewardAdUnitIdForMAX()) {
    source = "primary";
  } else if (!unit.empty() && unit == OVConfigReader::secondaryRewardAdUnitIdForMAX()) {
    source = "secondary";
  }
  if (source != "unknown") {
    // Each payment from a recognised unit overwrites the stored value; nothing is added up here.
    platform::UserDefaults::standardUserDefaults().setDouble(revenue,
                                                             OVAdRevenueReport::RewardedRevenueKey);
  }
  OVCommercialManager::sharedInstance().recordAdUnitPerformance(unit, revenue, 1.0, 0.0, true);
  // The policy is asked after this payment has been recorded. Its answer is only a suggestion:
  // switchToSecondaryAdIfNeeded does nothing outside dual mode or when the loaded flags don't call
  // for a switch.
  if (OVCommercialManager::sharedInstance().shouldSwitchAdForType(std::string(kAdType), unit)) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 🔄 FB策略触发：建议切换广告位");
    switchToSecondaryAdIfNeeded();
  }
  const Json parameters = OVAdRevenueReport::impressionParameters(
      {"MAX", unit, std::string(kAdType), ad.networkName, unit, source, revenue});
  OVAdRevenueReport::sendImpressionRevenue(parameters, parameters);
  reportMultiLevelTaichiRevenue(revenue, kAdType, source);
  // The scene is the ad's placement, else the current scene, else the ad type. With no placement
  // and a current scene of "shop", it is "shop"; if the ad has already been hidden, currentScene_
  // is empty and the ad type is used.
  std::string scene = orEmpty(ad.placement);
  if (scene.empty()) scene = currentScene_;
  if (scene.empty()) scene = kAdType;
  // The facade is looked up by its registered name. If the lookup gives nothing, this last event
  // is skipped and the reports above stand.
  if (auto facade = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic")) {
    facade->reportEventWithName(
        "ad_reward_show", OVAdRevenueReport::showEventParameters(
                              {scene, unit, ad.networkName, revenue, OVConfigReader::auctionId()}));
  }
}

void OrvaneMAXRewardedVideoManager::reportMultiLevelTaichiRevenue(double revenue,
                                                                  const std::string& adFormat,
                                                                  const std::string& adSource) {
  OVRevenueTiers::report(OVRevenueTierVariant::MaxRewarded, revenue, adFormat, adSource);
}

// Resets the same MaxRewarded variant that reportMultiLevelTaichiRevenue reports to.
void OrvaneMAXRewardedVideoManager::qw_resetRevenueMilestonesForDebug() {
  OVRevenueTiers::resetForDebug(OVRevenueTierVariant::MaxRewarded);
}

}  // namespace orvane

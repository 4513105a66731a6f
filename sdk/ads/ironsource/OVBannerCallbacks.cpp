// LevelPlay's callbacks of the IronSource banner: load results with their retries, displays and
// clicks.

#include <cmath>
#include <string>

#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdRevenueReport.h"
#include "sdk/ads/ironsource/OVBannerLog.h"
#include "sdk/ads/ironsource/OVBannerManager.h"
#include "sdk/ads/ironsource/OVLevelPlayEvents.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"

namespace orvane {

namespace {

using banner_log::error;
using banner_log::info;

// Treats a missing value and an empty one alike, so log lines show the fallback in both cases.
std::string text(const std::optional<std::string>& value, const char* fallback = "N/A") {
  return value && !value->empty() ? *value : fallback;
}

}  // namespace

// Milliseconds since the load began, rounded: a start at 100 s and a fill at 101.2346 s give 1235.
// In dual mode the unit's own start time is used, because both units load side by side. An
// unmatched unit, or one whose time is still 0, falls back to the start stamped by loadSingle.
double OVBannerManager::fillTimeMs(const std::optional<std::string>& adUnitId) const {
  double start = loadStartTime_;
  if (isDualAdEnabled_ && adUnitId) {
    const double unitStart = *adUnitId == currentPrimaryAdUnitId_     ? primaryAdLoadTime_
                             : *adUnitId == currentSecondaryAdUnitId_ ? secondaryAdLoadTime_
                                                                      : 0;
    if (unitStart > 0) start = unitStart;
  }
  return std::round((platform::Clock::nowSeconds() - start) * 1000);
}

// Records the fill first, then reports it, tells the delegate and resets the retries, and last
// queues deferredShow, which puts the banner up if a show request is waiting.
void OVBannerManager::didLoadAdWithAdInfo(const AdInfo& adInfo) {
  info(
      "✅ 横幅广告加载成功 - adNetwork: %@, adUnitId: %@, instanceId: %@, instanceName: %@, "
      "revenue: %@",
      text(adInfo.adNetwork), text(adInfo.adUnitId), text(adInfo.instanceId),
      text(adInfo.instanceName),
      adInfo.revenue ? format("%.6f", *adInfo.revenue) : std::string("N/A"));
  // The single-unit view is the default. In dual mode it is replaced by the view of the unit that
  // filled, and a unit id matching neither leaves both slots' flags as they were.
  std::shared_ptr<BannerView> loaded = lpmBannerAdView_;
  if (isDualAdEnabled_ && adInfo.adUnitId) {
    if (*adInfo.adUnitId == currentPrimaryAdUnitId_) {
      isPrimaryAdLoaded_ = true;
      isLoadingPrimary_ = false;
      // A missing revenue counts as 0, which is the value selectOptimalAdUnitId then passes on for
      // this unit.
      primaryAdECPM_ = adInfo.revenue.value_or(0);
      loaded = primaryBannerAdView_;
    } else if (*adInfo.adUnitId == currentSecondaryAdUnitId_) {
      isSecondaryAdLoaded_ = true;
      isLoadingSecondary_ = false;
      secondaryAdECPM_ = adInfo.revenue.value_or(0);
      loaded = secondaryBannerAdView_;
    }
  }
  OVAdEvents::track(OVAdEvents::FillSuccess,
                    {{"w_ad_type", kAdType},
                     {"w_ad_unit_id", currentAdUnitId_.value_or("")},
                     {"w_fill_time", static_cast<int64_t>(fillTimeMs(adInfo.adUnitId))},
                     {"w_network", adInfo.adNetwork.value_or("")}});
  tellDelegate("ovAdManager:didLoadBannerForScene:adId:", [&](OVAdDelegate& d) {
    d.didLoadBannerForScene(this, sceneOr("default"), unitOrDefault());
  });
  // In dual mode a fill of either unit resets the retry state shared by both.
  retry_.resetRetryState();
  // One loaded unit is enough in dual mode. performBannerShowWithScene needs this flag as well as
  // a view, since a view exists as soon as its load starts.
  isLoadBanner_ = isDualAdEnabled_ ? (isPrimaryAdLoaded_ || isSecondaryAdLoaded_) : true;
  std::weak_ptr<OVBannerManager> weak = weak_from_this();
  // Runs on a later turn of the main queue and holds the manager weakly, so a fill does not extend
  // its life.
  platform::dispatch::mainQueue().async([weak, loaded] {
    if (auto self = weak.lock()) self->deferredShow(loaded);
  });
}

void OVBannerManager::didFailToLoadAdWithAdUnitId(const std::string& adUnitId,
                                                  const Error& failure) {
  const std::string description = failure.localizedDescription();
  error("❌ 横幅广告加载失败 - adUnitId: %@, 描述: %@, 错误码: %ld, 域: %@, 详情: %@", adUnitId,
        description, static_cast<long>(failure.code), failure.domain, failure.userInfo);
  std::string source = "single";
  // The label goes into the event and also steers afterLoadFailure. An id that matches neither
  // unit stays "single".
  if (isDualAdEnabled_) {
    if (adUnitId == currentPrimaryAdUnitId_) {
      source = "primary";
      // loadUnit skips a unit whose loading flag is set, so without this reset the retry could not
      // load it again.
      isLoadingPrimary_ = false;
    } else if (adUnitId == currentSecondaryAdUnitId_) {
      source = "secondary";
      isLoadingSecondary_ = false;
    }
  }
  OVAdEvents::track(OVAdEvents::FillFail,
                    {{"w_ad_type", kAdType},
                     {"w_ad_unit_id", adUnitId},
                     {"w_fill_time", static_cast<int64_t>(fillTimeMs(adUnitId))},
                     {"w_error_code", format("%ld", static_cast<long>(failure.code))},
                     {"w_error_msg", description},
                     {"w_ad_source", source}});
  tellDelegate("ovAdManager:didFailToLoadBannerForScene:error:", [&](OVAdDelegate& d) {
    // The delegate gets the original code under the manager's own domain, with a stand-by text if
    // the description is empty.
    d.didFailToLoadBannerForScene(
        this, sceneOr("default"),
        Error::withDescription(kErrorDomain, failure.code,
                               description.empty() ? std::string("Unknown error") : description));
  });
  // Comes after the loading flags are cleared, because it reads them to decide whether another
  // unit can still deliver.
  afterLoadFailure(source);
}

void OVBannerManager::afterLoadFailure(const std::string& source) {
  if (isDualAdEnabled_) {
    // With the secondary already filled, the banner moves over to it, and the switch itself asks
    // for the primary again.
    if (source == "primary" && isSecondaryAdLoaded_) switchToSecondaryAdIfNeeded();
    // The ready flag is dropped only if neither unit is loaded or loading. If the primary fails
    // while the secondary is still loading, the flag keeps its value.
    if (isPrimaryAdLoaded_ || isSecondaryAdLoaded_ || isLoadingPrimary_ || isLoadingSecondary_) {
      info("还有广告位在加载或已加载，不触发失败回调");
    } else {
      isLoadBanner_ = false;
    }
  } else {
    isLoadBanner_ = false;
  }
  if (isUserClosed_) {
    info("用户已主动关闭广告，不进行重试");
    return;
  }
  // Reached in dual mode even if the other unit is fine. The retry goes through loadAny, where
  // loadUnit skips a unit that is loading or on screen.
  scheduleRetry();
}

void OVBannerManager::scheduleRetry() {
  const OVAdRetryDecision decision = retry_.shouldRetry();
  if (decision.pauseExpired) info("暂停时间已过，重置重试状态");
  if (decision.verdict == OVAdRetryVerdict::Paused) {
    // Rounded up, so 61 remaining seconds are logged as 2 minutes and a running pause does not
    // read as 0.
    info("重试暂停中，剩余 %.0f 分钟", std::ceil(decision.pauseRemainingSeconds / 60));
  }
  if (!decision.allowed()) {
    info("达到最大重试次数或暂停重试，停止重试");
    return;
  }
  const double delay = retry_.calculateRetryDelay();
  // The count covers earlier retries, so one is added for the retry being scheduled: a count of 0
  // is logged as the first.
  info("安排 %.1f 秒后重试 (第 %ld/%ld 次)", delay, static_cast<long>(retry_.retryCount() + 1),
       static_cast<long>(retry_.maxRetryCount()));
  std::weak_ptr<OVBannerManager> weak = weak_from_this();
  retry_.scheduleRetryWithDelay(delay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // The user may close the banner while the timer runs, so the flag is tested again when it
    // fires.
    if (self->isUserClosed_) {
      info("用户已关闭广告，取消重试");
      return;
    }
    self->loadAny();
  });
}

void OVBannerManager::reLoad() {
  if (isUserClosed_) return;
  info("⏰ 开始延迟重新加载 (5秒后)");
  scheduleRetry();
}

void OVBannerManager::didDisplayAdWithAdInfo(const AdInfo& adInfo) {
  const std::string scene = eventScene();
  const double revenue = adInfo.revenue.value_or(0.0);
  // One object serves two events: ShowSuccess carries the auction id, which is then erased before
  // ShowCompleted is sent.
  Json shown = {{"w_ad_scene", scene},
                {"w_ad_type", kAdType},
                {"w_ad_unit_id", currentAdUnitId_.value_or("")},
                {"w_network", adInfo.adNetwork.value_or("")},
                {"w_ad_revenue", revenue},
                {"w_auctionId", adInfo.auctionId.value_or("")}};
  OVAdEvents::track(OVAdEvents::ShowSuccess, shown);
  OVUserProfileManager::sharedManager().increaseAdViewCount();
  shown.erase("w_auctionId");
  OVAdEvents::track(OVAdEvents::ShowCompleted, shown);
  // Gets the optional revenue as it arrived, not the copy above in which a missing value has
  // become 0.
  OVAdEvents::track(OVAdEvents::BannerShow, OVAdEvents::formatShow(scene, adInfo.revenue));
  // The impression handler keeps the last banner impression's revenue; this manager only reads it.
  OVAdRevenueReport::trackAdjustAdRevenue(
      OVLevelPlayEvents::adjustRevenue(adInfo, OVAdRevenueReport::BannerRevenueKey));
  // Prefers the unit the manager is showing and takes the callback's unit if that one is missing
  // or empty.
  const std::optional<std::string> unit =
      hasText(currentAdUnitId_) ? currentAdUnitId_ : adInfo.adUnitId;
  OVBannerSceneManager::sharedManager().reportBannerShowForScene(
      currentAdScene_, unit, adInfo.adNetwork, revenue, adInfo.auctionId);
  tellDelegate("ovAdManager:didShowBannerForScene:adId:", [&](OVAdDelegate& d) {
    d.didShowBannerForScene(this, sceneOr("default"), unitOrDefault());
  });
}

// Without a current scene the event is filed under "banner_show", while the delegate is told
// "default".
void OVBannerManager::didClickAdWithAdInfo(const AdInfo& adInfo) {
  info("👆 横幅广告被点击 - %@", adInfo.toDictionary());
  OVAdEvents::track(OVAdEvents::ShowClick, {{"w_ad_scene", eventScene()},
                                            {"w_ad_type", kAdType},
                                            {"w_ad_unit_id", currentAdUnitId_.value_or("")},
                                            {"w_network", adInfo.adNetwork.value_or("")},
                                            {"w_ad_revenue", adInfo.revenue.value_or(0.0)}});
  tellDelegate("ovAdManager:didClickBannerForScene:adId:", [&](OVAdDelegate& d) {
    d.didClickBannerForScene(this, sceneOr("default"), unitOrDefault());
  });
}

}  // namespace orvane

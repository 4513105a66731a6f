/*
 * Loads, picks and shows MAX rewarded ads, with either one ad unit or a primary and secondary pair
 * that load side by side. Load requests pass the checks in loadRewardedVideo, and the actual load
 * is queued on the main queue; the MAX callbacks then update the loaded and loading flags and the
 * retry state. A show picks a unit, asks the commercial policy and either displays the ad or waits
 * for a load until a deadline, after which the delegate hears of a failure. The flags, the current
 * scene and the ad objects are shared by these paths without a lock, so the public load and show
 * calls expect the main thread.
 */
#include "sdk/ads/max/OrvaneMAXRewardedVideoManager.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdUnitChooser.h"
#include "sdk/ads/max/MaxShowWait.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAd;
constexpr KVLogTag kInitTag = KVLogTagSDKInit;

}  // namespace

// Only settings are prepared here. No load may start in the constructor: no shared_ptr owns the
// object yet, so weak_from_this would be empty and the queued load would do nothing.
OrvaneMAXRewardedVideoManager::OrvaneMAXRewardedVideoManager(Key)
    : retry_(OVAdRetrySettings::maxRewarded()) {
  KVLogUtils::info(kInitTag, "🎬 [MAX Rewarded] 单例管理器创建成功");
  initializeDualAdSupport();
}

void OrvaneMAXRewardedVideoManager::initializeDualAdSupport() {
  KVLogUtils::info(kInitTag, "🎬 [MAX Rewarded] 开始初始化双广告位支持");
  isDualAdEnabled_ = OVCommercialManager::isDualAdEnabledForAdType(std::string(kAdType));
  KVLogUtils::info(kInitTag, "🎬 [MAX Rewarded] 双广告位启用状态: %@",
                   isDualAdEnabled_ ? "是" : "否");
  if (isDualAdEnabled_) {
    primaryAdUnitId_ = OVConfigReader::primaryRewardAdUnitIdForMAX();
    secondaryAdUnitId_ = OVConfigReader::secondaryRewardAdUnitIdForMAX();
    KVLogUtils::info(kInitTag, "🎬 [MAX Rewarded] 主广告位ID: %@, 备用广告位ID: %@",
                     primaryAdUnitId_.empty() ? "未配置" : primaryAdUnitId_,
                     secondaryAdUnitId_.empty() ? "未配置" : secondaryAdUnitId_);
    // The callbacks compare incoming ids with these current ids, while loadUnit and topUp request
    // the configured ones. The two sets must agree, or a slot's loading flag would never be
    // cleared.
    currentAdUnitId_ = currentPrimaryAdUnitId_ = primaryAdUnitId_;
    currentSecondaryAdUnitId_ = secondaryAdUnitId_;
  } else {
    currentAdUnitId_ = currentPrimaryAdUnitId_ = OVConfigReader::primaryRewardAdUnitIdForMAX();
    KVLogUtils::info(kInitTag, "🎬 [MAX Rewarded] 单广告位模式，广告位ID: %@", currentAdUnitId_);
  }
  retry_.initializeRetrySettings();
  KVLogUtils::info(kInitTag,
                   "🎬 [MAX Rewarded] 重试设置完成 - 最大重试次数: %ld, 基础间隔: %.1f秒, "
                   "最小请求间隔: %.1f秒",
                   retry_.maxRetryCount(), retry_.baseRetryInterval(), minLoadRequestInterval_);
}

// Between shows currentScene_ is empty, so load events sent then carry the default scene.
std::string OrvaneMAXRewardedVideoManager::reportScene() const {
  return currentScene_.empty() ? kDefaultScene : currentScene_;
}

// The scene is a parameter because it isn't always a real one: loadUnit passes "primary" or
// "secondary" to tell the slots apart.
Json OrvaneMAXRewardedVideoManager::baseSet(const std::string& adUnitId,
                                            const std::string& scene) const {
  return {{"w_ad_type", kAdType},
          {"w_ad_unit_id", adUnitId},
          {"w_ad_scene", scene},
          {"w_platform", "MAX"},
          {"w_network", "AppLovin"}};
}

// Keeps a failing report from cutting off the state changes and delegate calls that follow it.
// failureLine needs one %@ for the exception text.
void OrvaneMAXRewardedVideoManager::guarded(const char* failureLine,
                                            const std::function<void()>& work) const {
  try {
    work();
  } catch (const std::exception& exception) {
    KVLogUtils::error(kTag, failureLine, std::string(exception.what()));
  } catch (...) {
    KVLogUtils::error(kTag, failureLine, std::string("unknown"));
  }
}

// Needs the manager to be owned by a shared_ptr, since shared_from_this throws otherwise. MAX
// keeps one shared object per unit id, so asking again for the same unit only sets the same
// options anew.
std::shared_ptr<platform::vendors::max::MARewardedAd> OrvaneMAXRewardedVideoManager::adFor(
    const std::string& adUnitId) {
  auto ad = MARewardedAd::sharedWithAdUnitIdentifier(adUnitId);
  // Turns off the SDK's own reloading after a failure, so that retry_ alone decides when a failed
  // unit is tried again.
  ad->setExtraParameterForKey("disable_auto_retries", "true");
  ad->setDelegate(std::static_pointer_cast<MARewardedAdDelegate>(shared_from_this()));
  ad->setRevenueDelegate(std::static_pointer_cast<MAAdRevenueDelegate>(shared_from_this()));
  return ad;
}

// Loading.

void OrvaneMAXRewardedVideoManager::setRewardedVideoDelegate() {
  // Despite the name, no delegate is set here; adFor attaches the manager to each ad object when a
  // load needs one.
  KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 开始设置代理和初始化激励视频");
  loadRewardedVideo();
}

void OrvaneMAXRewardedVideoManager::loadRewardedVideo() {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kTag, "🎬 [MAX Rewarded] ========== 开始加载激励视频广告 ==========");
  if (isUserClosed_) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 用户已关闭激励视频广告，跳过加载");
    return;
  }
  if (isDualAdEnabled_) {
    // Both slots must be busy to stop here. If only one is loading, the call goes on and loadUnit
    // skips just that slot.
    if (isLoadingPrimary_ && isLoadingSecondary_) {
      KVLogUtils::info(kTag,
                       "🎬 [MAX Rewarded] 主备广告位均在加载中，忽略重复 loadRewardedVideo 请求");
      return;
    }
    loadDualRewardedAds();
    return;
  }
  if (currentAdUnitId_.empty()) {
    // MAX refuses an ad object without a unit.
    KVLogUtils::warning(kTag, "🎬 [MAX Rewarded] 未配置 MAX 激励视频广告位，跳过加载");
    return;
  }
  const double now = platform::Clock::nowSeconds();
  // A last time of 0 means no request yet, so the first one passes. With a minimum of 3 seconds, a
  // request at 100 blocks one at 102 and lets one at 103 through. A blocked request is dropped,
  // not queued.
  if (lastLoadRequestTime_ > 0 && now - lastLoadRequestTime_ < minLoadRequestInterval_) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 请求间隔过短，跳过本次单广告位加载触发");
    return;
  }
  lastLoadRequestTime_ = now;
  OVAdEvents::track(OVAdEvents::FillRequest,
                    baseSet(OVConfigReader::primaryRewardAdUnitIdForMAX(), reportScene()));
  // The weak pointer lets the manager go away before the block runs, in which case nothing is
  // loaded. The unit id is read when the block runs, not when it is queued.
  platform::dispatch::mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 单广告位加载: %@", self->currentAdUnitId_);
    self->rewardedAd_ = self->adFor(self->currentAdUnitId_);
    self->rewardedAd_->loadAd();
  });
}

// The checks are repeated here because performRetry calls this directly, without going through
// loadRewardedVideo.
void OrvaneMAXRewardedVideoManager::loadDualRewardedAds() {
  if (!isDualAdEnabled_) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 未启用双广告位，跳过双广告位加载");
    return;
  }
  if (isLoadingPrimary_ && isLoadingSecondary_) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 主备广告位均在加载中，跳过重复触发");
    return;
  }
  const double now = platform::Clock::nowSeconds();
  if (lastLoadRequestTime_ > 0 && now - lastLoadRequestTime_ < minLoadRequestInterval_) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 请求间隔过短，跳过本次双广告位加载触发");
    return;
  }
  // Single and dual loads share this timestamp. It is set once for the pair, so the second slot
  // isn't blocked by the first.
  lastLoadRequestTime_ = now;
  loadUnit(true);
  loadUnit(false);
}

void OrvaneMAXRewardedVideoManager::loadUnit(bool primary) {
  // A copy, because the queued block below captures it and uses it after this call has returned.
  const std::string unit = primary ? primaryAdUnitId_ : secondaryAdUnitId_;
  bool& loading = primary ? isLoadingPrimary_ : isLoadingSecondary_;
  if (loading) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] %@广告位正在加载中，跳过", primary ? "主" : "备用");
    return;
  }
  if (unit.empty()) {
    KVLogUtils::warning(kTag, primary ? "🎬 [MAX Rewarded] 主广告位ID为空，跳过加载"
                                      : "🎬 [MAX Rewarded] 备用广告位ID为空，跳过加载");
    return;
  }
  // Set before queueing, so a second call that arrives before the block runs skips this slot. The
  // load callbacks clear it for the matching unit.
  loading = true;
  platform::dispatch::mainQueue().async([weak = weak_from_this(), primary, unit] {
    auto self = weak.lock();
    if (!self) return;
    auto& ad = primary ? self->primaryRewardedAd_ : self->secondaryRewardedAd_;
    // The slot's ad object is reused between loads. It is made afresh only the first time or after
    // a reset, as in cleanupAndReloadAds.
    if (!ad) ad = self->adFor(unit);
    OVAdEvents::track(OVAdEvents::FillRequest,
                      self->baseSet(unit, primary ? "primary" : "secondary"));
    ad->loadAd();
  });
}

// Called after a successful load, to get the other slot filled as well. Single mode has nothing to
// top up.
void OrvaneMAXRewardedVideoManager::loadDualAdsIfNeeded() {
  if (!isDualAdEnabled_) return;
  platform::dispatch::mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->topUp(true);
    self->topUp(false);
  });
}

void OrvaneMAXRewardedVideoManager::topUp(bool primary) {
  const std::string& unit = primary ? primaryAdUnitId_ : secondaryAdUnitId_;
  auto& ad = primary ? primaryRewardedAd_ : secondaryRewardedAd_;
  bool& loading = primary ? isLoadingPrimary_ : isLoadingSecondary_;
  // A slot that already holds a ready ad is left alone, unlike in loadUnit, which doesn't look at
  // readiness. The minimum request interval isn't applied here.
  if (unit.empty() || (ad && ad->isReady())) return;
  if (loading) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] %@广告位正在加载中，跳过预加载",
                     primary ? "主" : "备");
    return;
  }
  // Shares the loading flag with loadUnit, so the two never request the same slot while one load
  // is pending.
  loading = true;
  if (!ad) ad = adFor(unit);
  KVLogUtils::info(
      kTag, primary ? "🎬 [MAX Rewarded] 预加载主广告位: %@" : "🎬 [MAX Rewarded] 预加载备广告位: %@",
      unit);
  ad->loadAd();
}

// Unit choice.

std::string OrvaneMAXRewardedVideoManager::selectOptimalAdUnitId() {
  if (!isDualAdEnabled_) return OVConfigReader::primaryRewardAdUnitIdForMAX();
  const bool primaryReady = primaryRewardedAd_ && primaryRewardedAd_->isReady();
  const bool secondaryReady = secondaryRewardedAd_ && secondaryRewardedAd_->isReady();
  // Each slot is judged by whether it is ready and by its last known revenue figure. An answer
  // other than Secondary means primary, even if neither is ready, so the caller must check
  // readiness itself.
  const auto slot =
      OVAdUnitChooser::choose({primaryReady, primaryAdECPM_}, {secondaryReady, secondaryAdECPM_});
  const bool secondary = slot == OVAdUnitSlot::Secondary;
  KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 选择广告位: %@ (主就绪: %@, 备就绪: %@)",
                   secondary ? "备用" : "主", primaryReady ? "是" : "否",
                   secondaryReady ? "是" : "否");
  return secondary ? secondaryAdUnitId_ : primaryAdUnitId_;
}

void OrvaneMAXRewardedVideoManager::switchToSecondaryAdIfNeeded() { switchToSecondary(true); }

// reloadPrimary is true when the revenue policy asks for the switch and false after a failed
// primary load, where the scheduled retry does the reloading.
void OrvaneMAXRewardedVideoManager::switchToSecondary(bool reloadPrimary) {
  if (!isDualAdEnabled_ ||
      !OVAdUnitChooser::shouldSwitchToSecondary(isPrimaryAdLoaded_, isSecondaryAdLoaded_)) {
    return;
  }
  KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 主广告位加载失败，切换到备用广告位");
  // In dual mode showForScene sets this again once it has picked a unit, so the switch holds until
  // then.
  currentAdUnitId_ = secondaryAdUnitId_;
  if (reloadPrimary) loadUnit(true);
}

bool OrvaneMAXRewardedVideoManager::isRewardedVideoReadyForScene(const std::string& scene) const {
  // The scene has no effect on the answer and only appears in the log. In dual mode a slot needs
  // both its loaded flag and a ready ad object.
  bool ready = rewardedAd_ && rewardedAd_->isReady();
  if (isDualAdEnabled_) {
    ready = ready || (isPrimaryAdLoaded_ && primaryRewardedAd_ && primaryRewardedAd_->isReady()) ||
            (isSecondaryAdLoaded_ && secondaryRewardedAd_ && secondaryRewardedAd_->isReady());
  }
  KVLogUtils::debug(kTag, "🎬 [MAX Rewarded] 场景 %@ 激励视频%@", scene, ready ? "就绪" : "未就绪");
  return ready;
}

// Retry.

bool OrvaneMAXRewardedVideoManager::shouldRetry() {
  // The decision itself is made by retry_; this reduces it to yes or no and logs the reason. A
  // paused verdict adds no line here, as the callers log the stop themselves.
  const OVAdRetryDecision decision = retry_.shouldRetry();
  switch (decision.verdict) {
    case OVAdRetryVerdict::Allowed:
      return true;
    case OVAdRetryVerdict::BrakedByFailureCount:
      KVLogUtils::warning(kTag, "🎬 [MAX Rewarded] 失败次数超过5次，停止重试");
      break;
    case OVAdRetryVerdict::MaxRetriesReached:
      KVLogUtils::warning(kTag, "🎬 [MAX Rewarded] 已达到最大重试次数 (%ld)，停止重试",
                          retry_.maxRetryCount());
      break;
    case OVAdRetryVerdict::BrakedByFailureRate:
      KVLogUtils::warning(kTag, "🎬 [MAX Rewarded] 失败率过高 (%.2f%%)，暂停重试",
                          decision.failureRate * 100);
      break;
    case OVAdRetryVerdict::Paused:
      break;
  }
  return false;
}

void OrvaneMAXRewardedVideoManager::scheduleRetry(double delay) {
  // The callback holds the manager weakly, so a pending retry neither keeps it alive nor touches
  // it after it is gone. A false result means the retry was not scheduled.
  const bool scheduled = retry_.scheduleRetryWithDelay(delay, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->performRetry();
  });
  if (!scheduled) KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 重试已暂停，跳过调度");
}

void OrvaneMAXRewardedVideoManager::performRetry() {
  if (isDualAdEnabled_) {
    loadDualRewardedAds();
  } else {
    loadRewardedVideo();
  }
}

// Showing.

void OrvaneMAXRewardedVideoManager::showRewardedVideo() {
  showRewardedVideoForScene(reportScene());
}

void OrvaneMAXRewardedVideoManager::showRewardedVideoForScene(const std::string& scene) {
  ORVANE_ASSERT_MAIN_THREAD();
  // Passing false marks a request from the app, which replaces a waiting one; the internal calls
  // pass true to continue the one that waits.
  showForScene(scene, false);
}

// Only tells the delegate. The scene is passed in because currentScene_ may not be set yet or may
// belong to another request.
void OrvaneMAXRewardedVideoManager::failShow(const std::string& scene, int64_t code,
                                             const std::string& message) {
  tellDelegate("ovAdManager:didFailToShowRewardedVideoForScene:error:", [&](OVAdDelegate& d) {
    d.didFailToShowRewardedVideoForScene(nullptr, scene,
                                         Error::withDescription(kErrorDomain, code, message));
  });
}

void OrvaneMAXRewardedVideoManager::endPendingShow() {
  pendingTimer_.cancel();
  // Without a waiting show nothing is reported, so showForScene can call this before each new
  // request.
  if (!hasShowAd_) return;
  // Cleared before the delegate runs, so a call back into the manager from there can't report the
  // same wait twice.
  hasShowAd_ = false;
  failShow(pendingScene_, kNotReadyCode, "Rewarded video ad not ready or not loaded");
}

void OrvaneMAXRewardedVideoManager::showForScene(const std::string& requested, bool automatic) {
  const std::string scene = requested.empty() ? kDefaultScene : requested;
  if (isUserClosed_) {
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] ❌ 用户已主动关闭广告，拒绝展示 (场景: %@)", scene);
    failShow(scene, kUserClosedCode, "用户已关闭");
    return;
  }
  // A repeated request during a show is dropped with a log line only; the delegate gets no failure
  // for it.
  if (isShowInProgress_) {
    KVLogUtils::warning(
        kTag, "🎬 [MAX Rewarded] 当前激励视频正在展示流程中，忽略重复 show 请求 (场景: %@)", scene);
    return;
  }
  // A newer request replaces one that still waits for a load.
  if (!automatic) endPendingShow();
  // Set only after an older waiting request has been ended, and before the show begins, so the MAX
  // callbacks report this scene.
  currentScene_ = scene;
  platform::UserDefaults::standardUserDefaults().setString("2", "QWOrientation");
  // Clears the previous show's reward; otherwise closing this ad early would still be reported as
  // rewarded.
  receiveRewardForPlacement_ = false;

  // Reads the flag and clears it in one step, so the suppression covers this show alone.
  const bool suppressed = std::exchange(suppressNextShowRequestTrack_, false);
  const std::string shownUnit = rewardedAd_ ? rewardedAd_->adUnitIdentifier() : "";
  if (suppressed) {
    KVLogUtils::info(
        kTag, "🎬 [MAX Rewarded] 自动补偿展示，跳过 SDK_ad_show_request 打点 (场景: %@)", scene);
  } else {
    OVAdEvents::track(OVAdEvents::ShowRequest, baseSet(shownUnit, scene));
  }

  std::string unit = selectOptimalAdUnitId();
  std::shared_ptr<MARewardedAd> ad;
  if (isDualAdEnabled_) {
    // The policy is asked about the chosen unit first and then about the other. If the secondary
    // was chosen and refused, the primary is tried; only when both are refused does the show fail.
    if (!OVCommercialManager::sharedInstance().shouldShowAd(unit, std::string(kAdType),
                                                            unit == secondaryAdUnitId_)) {
      const std::string other = unit == primaryAdUnitId_ ? secondaryAdUnitId_ : primaryAdUnitId_;
      if (!OVCommercialManager::sharedInstance().shouldShowAd(other, std::string(kAdType),
                                                              other == secondaryAdUnitId_)) {
        const char* message = "FB policy blocked all ad units";
        guarded("🎬 [MAX Rewarded] 事件打点异常: %@", [&] {
          Json event = baseSet(shownUnit, scene);
          event["w_error_code"] = "10002";
          event["w_error_msg"] = message;
          OVAdEvents::track(OVAdEvents::ShowFail, event);
        });
        primaryRewardedAd_.reset();
        secondaryRewardedAd_.reset();
        rewardedAd_.reset();
        // A load may still be pending for the ads just dropped. If the flags stayed set,
        // loadRewardedVideo below would skip those slots.
        isLoadingPrimary_ = isLoadingSecondary_ = false;
        failShow(scene, kPolicyBlockedCode, message);
        loadRewardedVideo();
        return;
      }
      unit = other;
    }
    // The ad is taken only if the picked unit is ready. After a policy fallback the other unit may
    // not be, and ad then stays null, which leads to the waiting path below.
    if (unit == primaryAdUnitId_ && primaryRewardedAd_ && primaryRewardedAd_->isReady()) {
      ad = primaryRewardedAd_;
    } else if (unit == secondaryAdUnitId_ && secondaryRewardedAd_ &&
               secondaryRewardedAd_->isReady()) {
      ad = secondaryRewardedAd_;
    }
    currentAdUnitId_ = unit;
  } else {
    if (!OVCommercialManager::sharedInstance().shouldShowAd(unit, std::string(kAdType), false)) {
      const char* message = "FB policy blocked";
      Json event = baseSet(shownUnit, scene);
      event["w_error_code"] = "10002";
      event["w_error_msg"] = message;
      OVAdEvents::track(OVAdEvents::ShowFail, event);
      rewardedAd_.reset();
      failShow(scene, kPolicyBlockedCode, message);
      loadRewardedVideo();
      return;
    }
    ad = rewardedAd_;
  }

  if (ad && ad->isReady()) {
    pendingTimer_.cancel();
    hasShowAd_ = false;
    // Set before showAd, so another request arriving before didDisplayAd is already ignored.
    isShowInProgress_ = true;
    ad->showAd();
    KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 调用 showAd 完成 (场景: %@)", scene);
    return;
  }
  KVLogUtils::warning(kTag, "🎬 [MAX Rewarded] ❌ 场景化激励视频广告未准备就绪 (场景: %@)", scene);
  Json event = baseSet(ad ? ad->adUnitIdentifier() : "", scene);
  event["w_error_code"] = "4001";
  event["w_error_msg"] = "Rewarded video ad not ready or not loaded";
  OVAdEvents::track(OVAdEvents::ShowFail, event);
  // The wait is recorded before the load is requested, so that didLoadAd finds hasShowAd_ set and
  // shows the ad.
  waitForLoad(scene, automatic);
  KVLogUtils::info(
      kTag, "🎬 [MAX Rewarded] 设置 hasShowAd = YES，将在广告加载完成后自动展示 (场景: %@)", scene);
  loadRewardedVideo();
}

void OrvaneMAXRewardedVideoManager::waitForLoad(const std::string& scene, bool automatic) {
  const double now = platform::Clock::nowSeconds();
  // An automatic show that still finds nothing keeps the request's first deadline.
  if (!automatic || !(pendingDeadline_ > now)) {
    // With a wait of 10 seconds, a request at 100 gets the deadline 110. If an automatic show at
    // 104 still finds no ad, 110 is kept and the new timer runs for 6 seconds; once the deadline
    // has passed, a new one is set.
    pendingDeadline_ = now + MaxShowWait::secondsForScene(scene, kDefaultShowWaitSeconds);
  }
  hasShowAd_ = true;
  pendingScene_ = scene;
  pendingTimer_.cancel();
  // The lower bound of 0 keeps the delay from being negative, and the cast turns fractional
  // seconds into the queue's own unit.
  const auto wait = std::chrono::duration_cast<platform::dispatch::Duration>(
      std::chrono::duration<double>(std::max(0.0, pendingDeadline_ - now)));
  pendingTimer_ = platform::dispatch::mainQueue().after(wait, [weak = weak_from_this()] {
    auto self = weak.lock();
    // The wait may have ended in the meantime, so the flag is checked again before a timeout is
    // reported.
    if (!self || !self->hasShowAd_) return;
    KVLogUtils::warning(kTag, "🎬 [MAX Rewarded] 等待广告加载超时，放弃展示 (场景: %@)",
                        self->pendingScene_);
    self->endPendingShow();
    // The scene is kept if an ad is on screen, since its callbacks still need it. Otherwise it is
    // cleared, and later events use the default scene.
    if (!self->isShowInProgress_) self->currentScene_.clear();
  });
}

void OrvaneMAXRewardedVideoManager::closeRewardedVideo() {
  KVLogUtils::info(kTag, "🎬 [MAX Rewarded] 🚫 用户主动关闭激励视频广告");
  // Only sets the flag, which blocks later shows and calls to loadRewardedVideo. An ad on screen
  // stays there, and a waiting request still ends through its timer.
  isUserClosed_ = true;
}

void OrvaneMAXRewardedVideoManager::resumeRewardedVideo() {
  // Must be cleared before the load, which would otherwise return at once.
  isUserClosed_ = false;
  loadRewardedVideo();
}

void OrvaneMAXRewardedVideoManager::checkPendingRewardedVideoDisplay() {
  // Serves a waiting show when a load has already succeeded. As in didLoadAd, the wait is cleared
  // first, and showForScene starts it again if the ad turns out not to be ready.
  if (hasShowAd_ && isLoadRewardedVideo_ && !isUserClosed_) {
    pendingTimer_.cancel();
    hasShowAd_ = false;
    showForScene(reportScene(), true);
  }
}

void OrvaneMAXRewardedVideoManager::cleanupAndReloadAds() {
  if (isDualAdEnabled_) {
    primaryRewardedAd_.reset();
    secondaryRewardedAd_.reset();
    // The flags belong to the dropped objects and must be cleared with them, or the reload would
    // take the slots for busy. The reload is still subject to the minimum interval and to the
    // user's having closed ads.
    isLoadingPrimary_ = isLoadingSecondary_ = false;
  }
  rewardedAd_.reset();
  loadRewardedVideo();
}

}  // namespace orvane

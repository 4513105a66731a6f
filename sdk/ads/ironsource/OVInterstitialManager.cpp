/*
 * Loads interstitial ads for one or two ad units, shows them per scene, and keeps a show request
 * waiting when no ad is ready. A request runs through _showInterAd(), which either presents
 * interstitialAd_ or raises hasShowAd_ and starts a load; didLoadAdWithAdInfo() then replays the
 * request. isShowingInterstitial_ holds off new requests, while pendingShowTimeoutToken_ and
 * pendingExpiry_ bound the wait. Failed loads, failed shows and closed ads go through
 * retryOrStop(), which schedules the next load() if the retry rule allows it. The show and load
 * entry points assert the main thread, and ads are created and presented on the main queue.
 */
#include "sdk/ads/ironsource/OVInterstitialManager.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/ads/format/OVAdUnitChooser.h"
#include "sdk/ads/ironsource/OVLevelPlayEvents.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/ads/scenes/OVInterstitialInterceptReason.h"
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/OVConditionValues.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::ui::ViewController;

double now() { return platform::Clock::nowSeconds(); }

// The cast drops any fraction finer than the dispatch duration's own tick instead of rounding it.
platform::dispatch::Duration seconds(double value) {
  return std::chrono::duration_cast<platform::dispatch::Duration>(
      std::chrono::duration<double>(value));
}

// A null pointer counts as not ready, so callers can pass a slot that has never been filled.
bool isReady(const std::shared_ptr<OVInterstitialManager::InterstitialAd>& ad) {
  return ad && ad->isAdReady();
}

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// The scene's "ad_wait_time" when its enabled conditions hold one above 0.
std::optional<double> waitTimeOf(const std::string& scene) {
  const auto conditions =
      KVAdStrategyManager::sharedManager().getEnabledStrategyConditionsForSceneName(scene);
  // Conditions that are absent or not an object mean no wait is set, and the field is read only
  // after this check. A value of 5 returns 5, while 0 or a negative number returns nullopt and
  // leaves the caller on its default.
  if (!conditions || !conditions->is_object()) return std::nullopt;
  const double wait = ov_interstitial_doubleValue(*conditions, "ad_wait_time");
  if (wait > 0) return wait;
  return std::nullopt;
}

}  // namespace

// Reads the dual-unit switch and the unit ids but starts no load, because weak_from_this() gives
// an empty pointer until a shared_ptr owns the object and the ad callbacks could not find their
// way back.
OVInterstitialManager::OVInterstitialManager(Key)
    : retry_(OVAdRetrySettings::ironSourceInterstitial()) {
  KVLogUtils::info(KVLogTagSDKInit, "📱 [Interstitial] 单例管理器创建成功");
  isDualAdEnabled_ = OVCommercialManager::isDualAdEnabledForAdType(kAdType);
  if (isDualAdEnabled_) {
    currentPrimaryAdUnitId_ = OVConfigReader::primaryInterAdUnitId();
    currentSecondaryAdUnitId_ = OVConfigReader::secondaryInterAdUnitId();
    KVLogUtils::info(KVLogTagAd,
                     "📱 [Interstitial] 双广告位模式已启用 - 主广告位: %@, 备用广告位: %@",
                     currentPrimaryAdUnitId_, currentSecondaryAdUnitId_);
  } else {
    KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 单广告位模式");
  }
  initializeRetrySettings();
}

OVInterstitialManager& OVInterstitialManager::shareInterstitialManager() { return ref(); }

// Starts a load and returns nothing, despite its name. It must run on the main thread.
void OVInterstitialManager::interstitialDelegate() {
  ORVANE_ASSERT_MAIN_THREAD();
  load();
}

// Chooses by the flag as it was last read. The dual path reads the configuration again and can
// drop to a single load, whereas loadInter() leaves the flag as it is.
void OVInterstitialManager::load() {
  if (isDualAdEnabled_) {
    loadDualInterstitialAds();
  } else {
    loadInter();
  }
}

// The delegate callbacks use this scene, while analytics events use eventScene(), which has its
// own fallback and applies it also when the stored scene has no text.
std::string OVInterstitialManager::sceneOrDefault() const {
  return currentScene_ ? *currentScene_ : kDefaultScene;
}

std::string OVInterstitialManager::eventScene() const {
  return hasText(currentScene_) ? *currentScene_ : kEventScene;
}

std::string OVInterstitialManager::sourceOf(const std::optional<std::string>& adUnitId) const {
  return OVAdUnitChooser::sourceLabel(isDualAdEnabled_, adUnitId.value_or(""),
                                      currentPrimaryAdUnitId_, currentSecondaryAdUnitId_);
}

// Only informs the delegate. It leaves hasShowAd_ and isShowingInterstitial_ alone, so each caller
// has to settle those flags itself.
void OVInterstitialManager::fail(const std::string& scene, const Error& error) {
  OVAdDelegate::send(delegate_, "ovAdManager:didFailToShowInterstitialForScene:error:",
                     [&](OVAdDelegate& delegate) {
                       delegate.didFailToShowInterstitialForScene(this, scene, error);
                     });
}

// Show.

void OVInterstitialManager::showInterAd(const Scene& scene) { _showInterAd(scene, true); }

void OVInterstitialManager::showInterstitial() { showInterAd(std::string(kDefaultScene)); }

// recordTrigger is true for a request from outside and false when didLoadAdWithAdInfo() replays a
// waiting one. A replay skips the busy check, is not counted as a trigger again, and arms no new
// expiry.
void OVInterstitialManager::_showInterAd(const Scene& requested, bool recordTrigger) {
  ORVANE_ASSERT_MAIN_THREAD();
  std::string scene = requested.value_or("");
  if (scene.empty()) {
    KVLogUtils::warning(KVLogTagAd, "📱 [Interstitial] ❌ 广告场景为空，使用默认场景");
    scene = kDefaultScene;
  }
  // The busy flag has two meanings here. With hasShowAd_ down, an ad is being presented, so the
  // new request is dropped without a delegate call. With hasShowAd_ up, the earlier request is
  // still waiting for an ad, so the new one replaces it.
  if (recordTrigger && isShowingInterstitial_) {
    if (!hasShowAd_) {
      KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 🚫 插屏广告正在展示中，跳过重复请求 - 场景: %@",
                       scene);
      return;
    }
    KVLogUtils::info(KVLogTagAd,
                     "📱 [Interstitial] 🔄 检测到新场景请求，取消旧的待展示请求 - 新场景: %@", scene);
    hasShowAd_ = false;
    // Raising the token marks the old wait as superseded, so its expiry can no longer report a
    // time-out; cancel() below stops the timer as well.
    ++pendingShowTimeoutToken_;
    isShowingInterstitial_ = false;
    pendingExpiry_.cancel();
  }

  auto& interceptor = OVInterstitialSceneInterceptor::sharedInterceptor();
  const int64_t level = defaults().integerForKey("OVInterstitialCurrentLevel");
  // The trigger is recorded before the intercept check, so a request that is then intercepted
  // still counts as a trigger.
  if (recordTrigger) interceptor.recordSceneTrigger(scene, level);
  std::optional<OVInterstitialInterceptReason> reason;
  if (interceptor.shouldInterceptScene(scene, level, &reason)) {
    KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 🚫 场景 %@ 被拦截器拦截，原因: %@", scene,
                     reason.value_or("unknown"));
    fail(scene, OVInterstitialInterceptError(reason));
    // didLoadAdWithAdInfo() lowered the flag before the replay, so it is raised again to let a
    // later load retry. The token has also moved on, so the timer armed for the first request ends
    // this wait without a time-out error.
    if (!recordTrigger) {
      hasShowAd_ = true;
      KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 🔄 自动展示被拦截，恢复待展示标志以便后续重试");
    }
    return;
  }

  if (recordTrigger) isShowingInterstitial_ = true;
  currentScene_ = scene;
  defaults().setString("2", "QWOrientation");
  OVAdEvents::track(OVAdEvents::ShowRequest,
                    OVAdEvents::showRequest(OVLevelPlayEvents::scene(kAdType, scene)));

  // The preferred unit is adopted only if its ad is ready. Otherwise interstitialAd_ stays what it
  // was and has to pass the same readiness check below; the other unit is not tried here.
  if (isDualAdEnabled_) {
    const std::string preferred = selectOptimalAdUnitId();
    if (preferred == currentPrimaryAdUnitId_ && isReady(primaryInterstitialAdView_)) {
      interstitialAd_ = primaryInterstitialAdView_;
      currentAdUnitId_ = preferred;
    } else if (preferred == currentSecondaryAdUnitId_ && isReady(secondaryInterstitialAdView_)) {
      interstitialAd_ = secondaryInterstitialAdView_;
      currentAdUnitId_ = preferred;
    }
  }

  if (isReady(interstitialAd_)) {
    auto presenter = presentingViewController();
    if (!presenter) {
      KVLogUtils::warning(KVLogTagAd, "📱 [Interstitial] ❌ 未能获取顶层视图控制器，取消展示");
      fail(scene,
           Error::withDescription(kClassName, kNoViewControllerCode, "无法获取根视图控制器"));
      isShowingInterstitial_ = false;
      // A replay goes back to waiting for the next load, while a direct request ends here with the
      // error.
      if (!recordTrigger) hasShowAd_ = true;
      return;
    }
    // The block holds its own pointers to the ad and the presenter, so both stay alive even if a
    // load replaces interstitialAd_ before the block runs.
    platform::dispatch::mainQueue().async([ad = interstitialAd_, presenter, scene] {
      ad->showAdWithViewController(presenter, scene);
    });
    return;
  }

  // The delegate hears of the failure at once although the request stays alive, so the same scene
  // can report a failure first and a successful show later.
  fail(scene, Error::withDescription(kClassName, kNotReadyCode, "广告未准备就绪"));
  hasShowAd_ = true;
  // With an ad_wait_time of 5, the token goes up by one, the busy flag stays up, and after 5
  // seconds a time-out can be reported. Without one, the busy flag is released and the request
  // lapses silently after kDefaultPendingSeconds. A replay leaves the first request's timer
  // running, so repeated loads do not extend the wait.
  if (recordTrigger) {
    const auto wait = waitTimeOf(scene);
    if (wait) {
      ++pendingShowTimeoutToken_;
    } else {
      isShowingInterstitial_ = false;
    }
    armPendingExpiry(pendingShowTimeoutToken_, scene, wait.value_or(kDefaultPendingSeconds),
                     wait.has_value());
  }
  KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 设置 hasShowAd = YES，将在广告加载完成后自动展示");
  load();
}

void OVInterstitialManager::armPendingExpiry(int64_t token, const std::string& scene, double wait,
                                             bool reportTimeout) {
  // The timer holds the manager weakly and carries the token of its own request, which
  // pendingShowExpired() compares with the current one.
  pendingExpiry_ =
      platform::dispatch::Timer::oneShot(platform::dispatch::mainQueue(), seconds(wait),
                                         [weak = weak_from_this(), token, scene, reportTimeout] {
                                           if (auto self = weak.lock())
                                             self->pendingShowExpired(token, scene, reportTimeout);
                                         });
}

void OVInterstitialManager::pendingShowExpired(int64_t token, const std::string& scene,
                                               bool reportTimeout) {
  // A lowered flag means the request was already replayed or cancelled, so a timer still running
  // after that has nothing to do.
  if (!hasShowAd_) return;
  // The set wait's own time-out, unless the request was fulfilled or replaced meanwhile or an
  // ad stands ready.
  const bool timedOut =
      reportTimeout && token == pendingShowTimeoutToken_ && !isReady(interstitialAd_);
  // timedOut is worked out before this point because raising the token below would make the
  // comparison fail.
  hasShowAd_ = false;
  isShowingInterstitial_ = false;
  ++pendingShowTimeoutToken_;
  KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] ⏱️ 待展示请求已过期 - 场景: %@",
                   scene);
  if (timedOut) fail(scene, Error::withDescription(kClassName, kTimeoutCode, "ad_load_timeout"));
}

// Drops the waiting request without telling the delegate. A load already under way still
// completes, but it finds hasShowAd_ down and shows nothing. With the scene cleared, later
// callbacks use the default scenes until the next show request.
void OVInterstitialManager::cancelPendingShow() {
  KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 🔄 取消待展示请求（关卡切换）");
  hasShowAd_ = false;
  ++pendingShowTimeoutToken_;
  isShowingInterstitial_ = false;
  currentScene_.reset();
  pendingExpiry_.cancel();
  retry_.resetRetryState();
}

// Looks at interstitialAd_ alone. In dual mode a loaded unit gets there through _showInterAd() or
// switchToSecondaryAdIfNeeded(), not by loading.
bool OVInterstitialManager::isAdReady() const { return isReady(interstitialAd_); }

void OVInterstitialManager::setInterTimeSceneEnable(bool enabled) {
  interTimeSceneEnabled_ = enabled;
  KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 设置时间场景拦截: %@", enabled ? "启用" : "禁用");
}

// The presenting controller.

std::shared_ptr<ViewController> OVInterstitialManager::presentingViewController() {
  using platform::ui::ApplicationWindows;
  // The root comes from the first foreground-active scene: its key window, or its first window if
  // the key window is missing or has no root. Each later step runs only while root is still null:
  // the application's key window, then the window list, then the first window. The result is null
  // if all of them fail.
  std::shared_ptr<ViewController> root;
  for (const auto& scene : ApplicationWindows::connectedScenes()) {
    if (scene->activationState() != platform::ui::SceneActivationState::ForegroundActive) continue;
    if (auto key = scene->keyWindow(); key && key->rootViewController()) {
      root = key->rootViewController();
    } else if (const auto windows = scene->windows(); !windows.empty()) {
      root = windows.front()->rootViewController();
    }
    // Only the first active scene is examined, even when it yields no root; the fallbacks below
    // take over then.
    break;
  }
  if (!root) {
    if (auto key = ApplicationWindows::keyWindow()) root = key->rootViewController();
  }
  if (!root) {
    // The loop does not stop at a match, so the last key window in the list decides.
    for (const auto& window : ApplicationWindows::windows()) {
      if (window->isKeyWindow()) root = window->rootViewController();
    }
  }
  if (!root) {
    const auto windows = ApplicationWindows::windows();
    if (!windows.empty()) root = windows.front()->rootViewController();
  }
  return root ? topMostViewController(root) : nullptr;
}

std::shared_ptr<ViewController> OVInterstitialManager::topMostViewController(
    std::shared_ptr<ViewController> controller) {
  // Walks down to the controller the user sees. A presented controller is followed first because
  // it covers navigation and tab content. For example, tabs holding a navigation stack whose
  // visible page presents a sheet lead to the sheet.
  while (controller) {
    if (auto presented = controller->presentedViewController()) {
      controller = presented;
    } else if (auto navigation =
                   std::dynamic_pointer_cast<platform::ui::NavigationController>(controller)) {
      auto next = navigation->visibleViewController();
      if (!next) next = navigation->topViewController();
      // Staying on the same controller would loop forever, so a navigation controller without a
      // different visible child is itself the answer.
      if (!next || next == controller) return controller;
      controller = next;
    } else if (auto tabs = std::dynamic_pointer_cast<platform::ui::TabBarController>(controller)) {
      auto next = tabs->selectedViewController();
      // Without a selected tab the first one is used, and a tab controller with no tabs is
      // returned as it is.
      if (!next && !tabs->viewControllers().empty()) next = tabs->viewControllers().front();
      if (!next) return controller;
      controller = next;
    } else {
      return controller;
    }
  }
  return controller;
}

// Loading.

std::shared_ptr<OVInterstitialManager::InterstitialAd> OVInterstitialManager::makeAd(
    const std::string& adUnitId) {
  auto ad = std::make_shared<InterstitialAd>(adUnitId);
  // The delegate is set before loadAd() so that no load callback can come before it, and it is
  // passed weakly because the manager owns the ad.
  ad->setDelegate(weak_from_this());
  ad->loadAd();
  return ad;
}

void OVInterstitialManager::loadInterstitial() { loadInter(); }

void OVInterstitialManager::loadInter() {
  KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] ========== 开始加载插屏广告 ==========");
  // The clock starts before the work is queued, so the reported fill time includes the wait for
  // the main queue.
  loadStartTime_ = now();
  const std::string unit = OVConfigReader::primaryInterAdUnitId();
  currentAdUnitId_ = unit;
  OVCommercialManager::sharedInstance().recordAdLoadRequest(unit, kAdType);
  Json request = OVAdEvents::fillRequest(OVLevelPlayEvents::unit(kAdType, unit, ""));
  request.erase("w_ad_source");  // a single load names no source
  OVAdEvents::track(OVAdEvents::FillRequest, request);
  platform::dispatch::mainQueue().async([weak = weak_from_this(), unit] {
    auto self = weak.lock();
    if (!self) return;
    // The old ad is detached before it is replaced, so its late callbacks are not taken for
    // results of the new load. The replacement happens whether or not the old ad was ready.
    if (self->interstitialAd_) self->interstitialAd_->setDelegate({});
    self->interstitialAd_ = self->makeAd(unit);
  });
}

void OVInterstitialManager::loadDualInterstitialAds() {
  isDualAdEnabled_ = OVCommercialManager::isDualAdEnabledForAdType(kAdType);
  if (!isDualAdEnabled_) {
    loadInter();
    return;
  }
  // The ids are refreshed before the two loaders run, since each loader skips an empty id. With
  // just one id configured, only that unit loads.
  currentPrimaryAdUnitId_ = OVConfigReader::primaryInterAdUnitId();
  currentSecondaryAdUnitId_ = OVConfigReader::secondaryInterAdUnitId();
  loadPrimaryInterstitialAd();
  loadSecondaryInterstitialAd();
}

void OVInterstitialManager::loadPrimaryInterstitialAd() {
  // The flag stays up until the unit's load or failure callback, which prevents overlapping loads.
  // It does not protect an ad that is already loaded: that one is replaced.
  if (isLoadingPrimary_ || currentPrimaryAdUnitId_.empty()) return;
  isLoadingPrimary_ = true;
  // Lowered right away so that selectOptimalAdUnitId() does not count the old ad while its
  // replacement is loading.
  isPrimaryAdLoaded_ = false;
  primaryAdLoadTime_ = now();
  platform::dispatch::mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    if (self->primaryInterstitialAdView_) self->primaryInterstitialAdView_->setDelegate({});
    self->primaryInterstitialAdView_ = self->makeAd(self->currentPrimaryAdUnitId_);
  });
}

void OVInterstitialManager::loadSecondaryInterstitialAd() {
  // The secondary unit has its own flag and start time, so both loads can run side by side and
  // each fill time is measured separately.
  if (isLoadingSecondary_ || currentSecondaryAdUnitId_.empty()) return;
  isLoadingSecondary_ = true;
  isSecondaryAdLoaded_ = false;
  secondaryAdLoadTime_ = now();
  platform::dispatch::mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    if (self->secondaryInterstitialAdView_) self->secondaryInterstitialAdView_->setDelegate({});
    self->secondaryInterstitialAdView_ = self->makeAd(self->currentSecondaryAdUnitId_);
  });
}

// Returns an id, not a promise of a ready ad: any choice other than Secondary gives the primary
// id, so _showInterAd() checks readiness before using it.
std::string OVInterstitialManager::selectOptimalAdUnitId() const {
  if (!isDualAdEnabled_) return OVConfigReader::primaryInterAdUnitId();
  const auto chosen = OVAdUnitChooser::choose({isPrimaryAdLoaded_, primaryAdECPM_},
                                              {isSecondaryAdLoaded_, secondaryAdECPM_});
  return chosen == OVAdUnitSlot::Secondary ? currentSecondaryAdUnitId_ : currentPrimaryAdUnitId_;
}

void OVInterstitialManager::switchToSecondaryAdIfNeeded() {
  // Does nothing unless dual mode is on and the secondary ad exists and has loaded. It only
  // changes which ad is current and does not present it.
  if (!isDualAdEnabled_ || !isSecondaryAdLoaded_ || !secondaryInterstitialAdView_) return;
  KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 🔄 切换到备用广告位: %@",
                   currentSecondaryAdUnitId_);
  interstitialAd_ = secondaryInterstitialAdView_;
  currentAdUnitId_ = currentSecondaryAdUnitId_;
}

// The retry rule.

void OVInterstitialManager::initializeRetrySettings() {
  retry_.initializeRetrySettings();
  KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 重试设置初始化完成 - 最大重试次数: %ld",
                   retry_.maxRetryCount());
}

void OVInterstitialManager::resetRetryState() { retry_.resetRetryState(); }

void OVInterstitialManager::scheduleRetryWithDelay(double seconds) {
  // load() picks the single or dual path when the timer fires, not when the retry is scheduled.
  retry_.scheduleRetryWithDelay(seconds, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->load();
  });
}

void OVInterstitialManager::cancelRetryTimer() { retry_.cancelRetryTimer(); }

// Turns the retry rule's verdict into yes or no and logs the reason for a refusal. Every case
// except Allowed leaves the switch and returns false.
bool OVInterstitialManager::shouldRetry() {
  const OVAdRetryDecision decision = retry_.shouldRetry();
  switch (decision.verdict) {
    case OVAdRetryVerdict::Allowed:
      return true;
    case OVAdRetryVerdict::Paused:
      KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 重试暂停中，剩余时间: %.1f分钟",
                       decision.pauseRemainingSeconds / 60.0);
      break;
    case OVAdRetryVerdict::MaxRetriesReached:
      KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 已达到最大重试次数 (%ld)，停止重试",
                       retry_.maxRetryCount());
      break;
    case OVAdRetryVerdict::BrakedByFailureRate:
    case OVAdRetryVerdict::BrakedByFailureCount:
      KVLogUtils::warning(KVLogTagAd, "📱 [Interstitial] 失败率过高 (%.1f%%)，暂停重试30分钟",
                          decision.failureRate * 100.0);
      break;
  }
  return false;
}

double OVInterstitialManager::calculateRetryDelay() const { return retry_.calculateRetryDelay(); }

double OVInterstitialManager::calculateFailureRate() const { return retry_.calculateFailureRate(); }

void OVInterstitialManager::performRetry() {
  retry_.performRetry([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->load();
  });
}

// Callers record a failure first if it should weigh in this decision. retryLine needs exactly one
// floating-point placeholder, for the delay. The result says whether another load has been
// scheduled.
bool OVInterstitialManager::retryOrStop(const char* retryLine) {
  if (!shouldRetry()) {
    KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 停止重试 - 已达到重试限制或失败率过高");
    return false;
  }
  const double delay = calculateRetryDelay();
  KVLogUtils::info(KVLogTagAd, retryLine, delay);
  scheduleRetryWithDelay(delay);
  return true;
}

// LevelPlay's callbacks.

void OVInterstitialManager::didLoadAdWithAdInfo(const AdInfo& adInfo) {
  const std::string unit = adInfo.adUnitId.value_or("");
  std::string source = "single";
  double fillMs = 0;
  if (isDualAdEnabled_) {
    if (unit == currentPrimaryAdUnitId_) {
      isPrimaryAdLoaded_ = true;
      isLoadingPrimary_ = false;
      // The reported revenue is what the two units are compared by, and a missing value counts as
      // 0.
      primaryAdECPM_ = adInfo.revenue.value_or(0);
      fillMs = (now() - primaryAdLoadTime_) * 1000.0;
      source = "primary";
    } else if (unit == currentSecondaryAdUnitId_) {
      isSecondaryAdLoaded_ = true;
      isLoadingSecondary_ = false;
      secondaryAdECPM_ = adInfo.revenue.value_or(0);
      fillMs = (now() - secondaryAdLoadTime_) * 1000.0;
      source = "secondary";
    }
  } else {
    fillMs = (now() - loadStartTime_) * 1000.0;
  }
  // One successful load clears the shared retry state, in dual mode also for failures of the other
  // unit.
  resetRetryState();
  OVAdEventFields filled = OVLevelPlayEvents::ad(kAdType, adInfo, std::nullopt);
  filled.adSource = source;
  // Fill time is measured in seconds and sent as whole milliseconds: 2.3456 s becomes 2345.6 and
  // is sent as 2346.
  filled.fillTimeMs = std::llround(fillMs);
  OVAdEvents::track(OVAdEvents::FillSuccess, OVAdEvents::fillSuccess(filled));
  const std::string scene = sceneOrDefault();
  OVAdDelegate::send(delegate_,
                     "ovAdManager:didLoadInterstitialForScene:adId:", [&](OVAdDelegate& delegate) {
                       delegate.didLoadInterstitialForScene(this, scene, unit);
                     });
  // In dual mode the first unit to load triggers the replay without waiting for the other. The
  // flag is lowered before the call because _showInterAd() may raise it again.
  if (hasShowAd_) {
    hasShowAd_ = false;
    ++pendingShowTimeoutToken_;
    KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 检测到延迟展示标志，立即展示广告");
    _showInterAd(scene, false);
  }
}

void OVInterstitialManager::didFailToLoadAdWithAdUnitId(const std::string& adUnitId,
                                                        const Error& error) {
  // Measured from the single load's start; the dual branches below replace it with the time of the
  // unit that failed.
  double fillMs = (now() - loadStartTime_) * 1000.0;
  bool secondaryTookOver = false;
  if (isDualAdEnabled_ && adUnitId == currentPrimaryAdUnitId_) {
    // Clearing the loading flag is what lets the next loadPrimaryInterstitialAd() get past its
    // guard.
    isPrimaryAdLoaded_ = isLoadingPrimary_ = false;
    fillMs = (now() - primaryAdLoadTime_) * 1000.0;
    if (isSecondaryAdLoaded_) {
      switchToSecondaryAdIfNeeded();
      // switchToSecondaryAdIfNeeded() can return without switching, so the result is checked by
      // comparing the pointers.
      secondaryTookOver = interstitialAd_ == secondaryInterstitialAdView_;
    }
  } else if (isDualAdEnabled_ && adUnitId == currentSecondaryAdUnitId_) {
    isSecondaryAdLoaded_ = isLoadingSecondary_ = false;
    fillMs = (now() - secondaryAdLoadTime_) * 1000.0;
  }
  OVAdEventFields failed = OVLevelPlayEvents::unit(kAdType, adUnitId, sourceOf(adUnitId));
  failed.fillTimeMs = std::llround(fillMs);
  failed.errorCode = error.code;
  failed.errorMsg = error.localizedDescription();
  OVAdEvents::track(OVAdEvents::FillFail, OVAdEvents::fillFail(failed));
  const std::string scene = sceneOrDefault();
  OVAdDelegate::send(delegate_, "ovAdManager:didFailToLoadInterstitialForScene:error:",
                     [&](OVAdDelegate& delegate) {
                       delegate.didFailToLoadInterstitialForScene(this, scene, error);
                     });
  // Recorded before retryOrStop() so that this failure already counts in the decision.
  retry_.recordFailure();
  const bool retrying = retryOrStop("📱 [Interstitial] 安排智能重试 - 延迟%.1f秒后重试");
  // With no retry coming and no secondary ad to fall back on, the busy flag is released.
  // hasShowAd_ stays up, so an ad that still arrives before the expiry, such as a secondary load
  // in progress, can be shown.
  if (!retrying && hasShowAd_ && !secondaryTookOver) isShowingInterstitial_ = false;
}

void OVInterstitialManager::didDisplayAdWithAdInfo(const AdInfo& adInfo) {
  const std::string scene = eventScene();
  OVAdEvents::track(OVAdEvents::ShowSuccess,
                    OVAdEvents::showSuccess(OVLevelPlayEvents::ad(kAdType, adInfo, scene)));
  OVUserProfileManager::sharedManager().increaseAdViewCount();
  // Completion is reported together with the show, at display time, and does not wait for the ad
  // to be closed.
  OVAdEvents::track(OVAdEvents::ShowCompleted,
                    OVAdEvents::showCompleted(OVLevelPlayEvents::ad(kAdType, adInfo, scene)));
  OVAdEvents::track(OVAdEvents::InterstitialShow,
                    OVAdEvents::formatShow(scene, adInfo.revenue, adInfo.auctionId));
  OVAdRevenueReport::trackAdjustAdRevenue(
      OVLevelPlayEvents::adjustRevenue(adInfo, OVAdRevenueReport::InterstitialRevenueKey));
  reportInterstitialShowWithAdInfo(adInfo);
  // Shows are recorded here, not at the request, so the interceptor hears only of ads that were
  // displayed.
  OVInterstitialSceneInterceptor::sharedInterceptor().recordSceneShow(currentScene_);
  const std::string delegateScene = sceneOrDefault();
  OVAdDelegate::send(
      delegate_, "ovAdManager:didShowInterstitialForScene:adId:", [&](OVAdDelegate& delegate) {
        delegate.didShowInterstitialForScene(this, delegateScene, adInfo.adUnitId.value_or(""));
      });
}

void OVInterstitialManager::reportInterstitialShowWithAdInfo(const AdInfo& adInfo) {
  // A false result is logged and nothing more; the rest of the display handling goes on.
  if (!OVLevelPlayEvents::reportShow(
          "ad_inter_show", OVLevelPlayEvents::showEvent(eventScene(), adInfo, currentAdUnitId_))) {
    KVLogUtils::warning(KVLogTagAd,
                        "📱 [Interstitial] OrvaneSDKPublic 不可用，跳过 ad_inter_show 上报");
  }
}

void OVInterstitialManager::didFailToDisplayAdWithAdInfo(const AdInfo& /*adInfo*/,
                                                         const Error& error) {
  // Lowered before the delegate is told, so a new show request made in response is not turned away
  // as busy.
  isShowingInterstitial_ = false;
  const std::string scene = eventScene();
  OVAdEvents::track(OVAdEvents::ShowFail,
                    OVAdEvents::showFail(OVLevelPlayEvents::failure(
                        kAdType, scene, std::to_string(error.code), error.localizedDescription())));
  fail(sceneOrDefault(), error);
  // Show failures feed the same retry rule as load failures, and whether a reload follows is up to
  // that rule.
  retry_.recordFailure();
  KVLogUtils::info(KVLogTagAd, "📱 [Interstitial] 重新加载广告...");
  retryOrStop("📱 [Interstitial] 安排智能重试 - 延迟%.1f秒后重试");
}

void OVInterstitialManager::didClickAdWithAdInfo(const AdInfo& adInfo) {
  OVAdEvents::track(OVAdEvents::ShowClick,
                    OVAdEvents::showClick(OVLevelPlayEvents::ad(kAdType, adInfo, eventScene())));
  const std::string scene = sceneOrDefault();
  OVAdDelegate::send(
      delegate_, "ovAdManager:didClickInterstitialForScene:adId:", [&](OVAdDelegate& delegate) {
        delegate.didClickInterstitialForScene(this, scene, adInfo.adUnitId.value_or(""));
      });
}

void OVInterstitialManager::didCloseAdWithAdInfo(const AdInfo& adInfo) {
  // Both flags are down before the delegate hears of the close, so it can ask for the next show
  // right away. currentScene_ is kept, and the next ad's load callbacks will name this scene.
  hasShowAd_ = false;
  isShowingInterstitial_ = false;
  const std::string scene = sceneOrDefault();
  OVAdDelegate::send(
      delegate_, "ovAdManager:didCloseInterstitialForScene:adId:", [&](OVAdDelegate& delegate) {
        delegate.didCloseInterstitialForScene(this, scene, adInfo.adUnitId.value_or(""));
      });
  // The next ad is fetched through the retry rule with its delay, but no failure is recorded. If
  // the rule refuses, nothing is preloaded here, and a later show request that finds no ready ad
  // starts the load.
  retryOrStop("📱 [Interstitial] 安排智能重试 - 延迟%.1f秒后重新加载下一个广告");
}

}  // namespace orvane

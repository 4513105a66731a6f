/*
 * Loads and shows rewarded ads through LevelPlay, either from one ad unit or from a primary and
 * secondary pair, and passes the outcome to a delegate and to event tracking. A show request
 * either presents a ready ad or is parked with a timeout, and the next successful load replays it.
 * The display callback starts the close watchdog, which the reward callback and a return to the
 * application then re-time. Closing or failing to display resets the show state and asks the retry
 * rule for another load. The ad callbacks carry no scene, so they share currentScene_ with the
 * request that set it.
 */
#include "sdk/ads/ironsource/OVRewardedVideoManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Application.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdRevenueReport.h"
#include "sdk/ads/format/OVAdUnitChooser.h"
#include "sdk/ads/ironsource/OVLevelPlayEvents.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/OVConditionValues.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::levelplay::LPMReward;

double now() { return platform::Clock::nowSeconds(); }

platform::dispatch::Duration seconds(double value) {
  return std::chrono::duration_cast<platform::dispatch::Duration>(
      std::chrono::duration<double>(value));
}

// A null pointer counts as not ready, so callers can pass a slot that was never loaded or has been
// cleaned up.
bool isReady(const std::shared_ptr<OVRewardedVideoManager::RewardedAd>& ad) {
  return ad && ad->isAdReady();
}

// Whole milliseconds, rounded: times in seconds since 1970 carry a little floating error.
int64_t wholeMilliseconds(double seconds) { return std::llround(seconds * 1000.0); }

// The scene's wait for a load: its "ad_wait_time" when that is a number above 0.
double waitSecondsFor(const std::string& scene, double fallback) {
  const auto conditions =
      KVAdStrategyManager::sharedManager().getEnabledStrategyConditionsForSceneName(scene);
  // Missing conditions, a non-object and a wait of 0 or less all end in the fallback. With a
  // fallback of 10, for example, an "ad_wait_time" of 3 gives 3 and one of -1 gives 10.
  if (!conditions || !conditions->is_object()) return fallback;
  const double wait = ov_interstitial_doubleValue(*conditions, "ad_wait_time");
  return wait > 0 ? wait : fallback;
}

}  // namespace

OVRewardedVideoManager::OVRewardedVideoManager(Key)
    : retry_(OVAdRetrySettings::ironSourceRewarded()) {}

OVRewardedVideoManager::~OVRewardedVideoManager() {
  // existing() can yield nothing, and then there is no center left to unregister from.
  if (auto center = platform::NotificationCenter::existing()) {
    center->removeObserver(becomeActiveObserver_);
    center->removeObserver(resignActiveObserver_);
  }
}

OVRewardedVideoManager& OVRewardedVideoManager::shareRewardedVideoManager() { return ref(); }

// The observers are added here and not in the constructor because weak_from_this() is empty until
// a shared_ptr owns the object. Each handler locks its weak pointer, so a notification that
// arrives after destruction does nothing.
void OVRewardedVideoManager::didCreate() {
  auto& center = platform::NotificationCenter::defaultCenter();
  becomeActiveObserver_ =
      center.addObserver(weak_from_this(), platform::Application::kDidBecomeActiveNotification,
                         nullptr, [weak = weak_from_this()](const platform::Notification&) {
                           if (auto self = weak.lock()) self->onAppDidBecomeActive();
                         });
  resignActiveObserver_ =
      center.addObserver(weak_from_this(), platform::Application::kWillResignActiveNotification,
                         nullptr, [weak = weak_from_this()](const platform::Notification&) {
                           if (auto self = weak.lock()) self->onAppWillResignActive();
                         });
  initializeDualAdSupport();
}

void OVRewardedVideoManager::setDelegate(std::weak_ptr<OVAdDelegate> delegate) {
  delegate_ = std::move(delegate);
}

void OVRewardedVideoManager::initializeDualAdSupport() {
  // The mode is read once here and decides which slots the rest of the class uses: rewardedAd_
  // alone, or the primary and secondary pair. The unit ids are filled in for the pair only.
  isDualAdEnabled_ = OVCommercialManager::isDualAdEnabledForAdType(kAdType);
  if (isDualAdEnabled_) {
    currentPrimaryAdUnitId_ = OVConfigReader::primaryRewardAdUnitId();
    currentSecondaryAdUnitId_ = OVConfigReader::secondaryRewardAdUnitId();
    KVLogUtils::info(KVLogTagAd, "[RV] 双广告位模式 - 主广告位: %@, 备用广告位: %@",
                     currentPrimaryAdUnitId_, currentSecondaryAdUnitId_);
  }
  isPrimaryAdLoaded_ = isSecondaryAdLoaded_ = false;
  isLoadingPrimary_ = isLoadingSecondary_ = false;
  primaryAdECPM_ = secondaryAdECPM_ = 0;
  initializeRetrySettings();
}

void OVRewardedVideoManager::irDelegate() {
  ORVANE_ASSERT_MAIN_THREAD();
  load();
}

void OVRewardedVideoManager::load() {
  if (isDualAdEnabled_) {
    loadDualRewardedAds();
  } else {
    loadRV();
  }
}

std::string OVRewardedVideoManager::sceneOrDefault() const {
  return hasText(currentScene_) ? *currentScene_ : kDefaultScene;
}

std::string OVRewardedVideoManager::sourceOf(const std::optional<std::string>& adUnitId) const {
  return OVAdUnitChooser::sourceLabel(isDualAdEnabled_, adUnitId.value_or(""),
                                      currentPrimaryAdUnitId_, currentSecondaryAdUnitId_);
}

// Show.

void OVRewardedVideoManager::showIrSourceRV() { showIrSourceRV(sceneOrDefault()); }

// Takes a request through fixed steps: ignore it if an ad is already showing, replace a parked
// request, ask the policy, then present or park. Each refusal reaches the delegate as a failure,
// except the duplicate request, which is just logged.
void OVRewardedVideoManager::showIrSourceRV(const Scene& requested) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::string scene = hasText(requested) ? *requested : kDefaultScene;
  if (isShowInProgress_) {
    KVLogUtils::warning(KVLogTagAd,
                        "[RV] ⚠️ 激励视频正在展示中，忽略重复请求 - 场景: %@",
                        scene);
    return;
  }
  // A request still waiting for a load is replaced by this one.
  endWaitingRequest(true);
  // Stored because the load, display, reward and close callbacks later look the scene up through
  // sceneOrDefault().
  currentScene_ = scene;
  platform::UserDefaults::standardUserDefaults().setString("2", "QWOrientation");
  // Cleared for each accepted request, so a reward from an earlier show cannot be reported with
  // this one's close.
  receiveRewardForPlacement_ = false;

  // One-shot flag set by didLoadAdWithAdInfo when it replays a parked request. That request was
  // tracked when it first came in, so tracking it again would count one request twice.
  if (suppressNextShowRequestTrack_) {
    suppressNextShowRequestTrack_ = false;
  } else {
    OVAdEvents::track(OVAdEvents::ShowRequest,
                      OVAdEvents::showRequest(OVLevelPlayEvents::scene(kAdType, scene)));
  }

  std::shared_ptr<RewardedAd> ad;
  if (isDualAdEnabled_) {
    std::string unit = selectOptimalAdUnitId();
    // The policy may refuse the chosen unit, and then the other one gets a single try. If the
    // primary is chosen and refused, the secondary is asked about, with the last argument now
    // true; if that is refused too, the request fails and both ads are reloaded.
    if (!OVCommercialManager::sharedInstance().shouldShowAd(unit, kAdType,
                                                            unit == currentSecondaryAdUnitId_)) {
      unit =
          unit == currentSecondaryAdUnitId_ ? currentPrimaryAdUnitId_ : currentSecondaryAdUnitId_;
      if (!OVCommercialManager::sharedInstance().shouldShowAd(unit, kAdType,
                                                              unit == currentSecondaryAdUnitId_)) {
        refuseByPolicy(scene, "FB policy blocked all ad units");
        cleanupAndReloadAdsWithReason("FB policy blocked all ad units");
        return;
      }
    }
    // Being allowed by the policy does not mean being loaded. If the allowed unit has no ready ad,
    // ad stays null and the request goes on to the waiting path below.
    if (unit == currentPrimaryAdUnitId_ && isReady(primaryRewardedAd_)) {
      ad = primaryRewardedAd_;
    } else if (unit == currentSecondaryAdUnitId_ && isReady(secondaryRewardedAd_)) {
      ad = secondaryRewardedAd_;
    }
    currentAdUnitId_ = unit;
  } else {
    if (!OVCommercialManager::sharedInstance().shouldShowAd(currentAdUnitId_.value_or(""), kAdType,
                                                            false)) {
      refuseByPolicy(scene, "FB policy blocked");
      cleanupAndReloadAdsWithReason("FB policy blocked");
      return;
    }
    ad = rewardedAd_;
  }

  if (isReady(ad)) {
    // Stays set until the ad closes, fails to display or is cleaned up. Further show requests are
    // ignored for that whole time.
    isShowInProgress_ = true;
    const auto windows = platform::ui::ApplicationWindows::windows();
    // With no window the presenter is null, and the show call is still made.
    std::shared_ptr<platform::ui::ViewController> presenter =
        windows.empty() ? nullptr : windows.front()->rootViewController();
    ad->showAdWithViewController(presenter, scene);
    // onAppDidBecomeActive counts a return just while the state is 3. The came-back flag starts
    // false, so a return during an earlier ad has no effect on this one.
    rvState_ = 3;
    rvCameBackAfterClick_ = false;
    return;
  }

  KVLogUtils::warning(KVLogTagAd, "[RV] 广告未就绪 - 单广告位: %@, 主广告位: %@, 备用广告位: %@",
                      isReady(rewardedAd_), isReady(primaryRewardedAd_),
                      isReady(secondaryRewardedAd_));
  OVAdEvents::track(OVAdEvents::ShowFail, OVAdEvents::showFail(OVLevelPlayEvents::failure(
                                              kAdType, scene, "10001", "Ad not ready")));
  // The request is parked before the load starts, so a load result finds hasShowAd_ already set
  // and can replay it.
  waitForLoad(scene);
  load();
}

void OVRewardedVideoManager::refuseByPolicy(const std::string& scene, const std::string& message) {
  OVAdEvents::track(OVAdEvents::ShowFail,
                    OVAdEvents::showFail(OVLevelPlayEvents::failure(
                        kAdType, scene, std::to_string(kPolicyBlockedCode), message)));
  failToShow(scene, kPolicyBlockedCode, message);
}

// Tells the delegate but tracks nothing. A parked request had its failure tracked when the ad was
// found not ready, so its later timeout must not add a second event; refuseByPolicy does its own
// tracking before it calls this.
void OVRewardedVideoManager::failToShow(const std::string& scene, int64_t code,
                                        const std::string& message) {
  const Error error = Error::withDescription(kClassName, code, message);
  OVAdDelegate::send(delegate_, "ovAdManager:didFailToShowRewardedVideoForScene:error:",
                     [&](OVAdDelegate& delegate) {
                       delegate.didFailToShowRewardedVideoForScene(nullptr, scene, error);
                     });
}

// Parks a single request. hasShowAd_ and waitingScene_ are set together here and cleared together
// in endWaitingRequest. The timer holds the manager weakly, so a pending wait does not keep it
// alive.
void OVRewardedVideoManager::waitForLoad(const std::string& scene) {
  hasShowAd_ = true;
  waitingScene_ = scene;
  const double wait = waitSecondsFor(scene, kDefaultWaitSeconds);
  waitTimeout_ = platform::dispatch::Timer::oneShot(
      platform::dispatch::mainQueue(), seconds(wait), [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
          KVLogUtils::warning(KVLogTagAd,
                              "[RV] ⏱️ 等待广告加载超时，本次展示请求失败");
          self->endWaitingRequest(true);
        }
      });
}

// Ends the parked request, if there is one, and can be called at any time: with nothing parked it
// just cancels the timer. Pass true to report the failure to the delegate, false when the request
// is about to be replayed or is simply dropped.
void OVRewardedVideoManager::endWaitingRequest(bool fail) {
  waitTimeout_.cancel();
  if (!waitingScene_) return;
  // Copied and cleared before the delegate is told. If the delegate asks for a new show from
  // inside the callback, it finds no old request still parked.
  const std::string scene = *waitingScene_;
  waitingScene_.reset();
  hasShowAd_ = false;
  if (fail) failToShow(scene, kNotReadyCode, "Ad not ready");
}

bool OVRewardedVideoManager::isRewardedVideoReadyForScene(const Scene& scene) const {
  // Looks at the slots of both modes, since the ones not in use stay empty. In the pair, the
  // loaded flag and the ad's own readiness must both hold. The scene does not affect the answer;
  // it is logged only.
  const bool ready = isReady(rewardedAd_) || (isPrimaryAdLoaded_ && isReady(primaryRewardedAd_)) ||
                     (isSecondaryAdLoaded_ && isReady(secondaryRewardedAd_));
  KVLogUtils::debug(KVLogTagAd, "[RV] 场景 %@ 广告就绪: %@", scene.value_or(""), ready);
  return ready;
}

// Loading.

std::shared_ptr<OVRewardedVideoManager::RewardedAd> OVRewardedVideoManager::makeAd(
    const std::string& adUnitId) {
  auto ad = std::make_shared<RewardedAd>(adUnitId);
  // The delegate is attached before loadAd(), so a result cannot arrive while nobody is listening.
  ad->setDelegate(weak_from_this());
  ad->loadAd();
  return ad;
}

void OVRewardedVideoManager::loadRV() {
  // The work is queued on the main queue, so when this returns the load has not necessarily
  // started. The configuration is read when the block runs.
  platform::dispatch::mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // The first IronSource entry: the list may hold MAX units too.
    const auto configs = OVConfigReader::sharedInstance().rewardedAdConfigs();
    const auto entry = std::find_if(configs.begin(), configs.end(),
                                    [](const OVAdUnitConfig& c) { return c.ad_type == "IS"; });
    if (entry == configs.end() || entry->ad_unitID.empty()) {
      KVLogUtils::warning(
          KVLogTagAd, "[RV] ⚠️ 没有 IronSource 激励视频广告位配置，跳过加载");
      return;
    }
    // Taken inside the block, so the reported fill time leaves out the wait in the queue.
    self->loadStartTime_ = now();
    OVCommercialManager::sharedInstance().recordAdLoadRequest(entry->ad_unitID, kAdType);
    // The old ad is detached before it is replaced. A late callback from it would otherwise be
    // taken for a result of the new load.
    if (self->rewardedAd_) self->rewardedAd_->setDelegate({});
    self->rewardedAd_ = self->makeAd(entry->ad_unitID);
  });
}

void OVRewardedVideoManager::loadDualRewardedAds() {
  if (!isDualAdEnabled_) {
    loadRV();
    return;
  }
  // Both units share this start time, so each one's fill time is measured from here.
  loadStartTime_ = now();
  primaryAdLoadTime_ = secondaryAdLoadTime_ = loadStartTime_;
  loadPrimaryRewardedAd();
  loadSecondaryRewardedAd();
}

void OVRewardedVideoManager::loadPrimaryRewardedAd() {
  // A load already under way is left alone. The flag is raised before the block is queued, so a
  // second call made before the block runs returns here too. The load callbacks and
  // cleanupAndReloadAdsWithReason lower it again.
  if (isLoadingPrimary_ || currentPrimaryAdUnitId_.empty()) return;
  isLoadingPrimary_ = true;
  // Keeps selectOptimalAdUnitId from choosing an ad that is about to be replaced.
  isPrimaryAdLoaded_ = false;
  OVCommercialManager::sharedInstance().recordAdLoadRequest(currentPrimaryAdUnitId_, kAdType);
  OVAdEvents::track(OVAdEvents::FillRequest, OVAdEvents::fillRequest(OVLevelPlayEvents::unit(
                                                 kAdType, currentPrimaryAdUnitId_, "primary")));
  platform::dispatch::mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    if (self->primaryRewardedAd_) self->primaryRewardedAd_->setDelegate({});
    self->primaryRewardedAd_ = self->makeAd(self->currentPrimaryAdUnitId_);
  });
}

// Has the same guard as the primary load, but replaces the ad object before returning instead of
// in a queued block.
void OVRewardedVideoManager::loadSecondaryRewardedAd() {
  if (isLoadingSecondary_ || currentSecondaryAdUnitId_.empty()) return;
  isLoadingSecondary_ = true;
  OVCommercialManager::sharedInstance().recordAdLoadRequest(currentSecondaryAdUnitId_, kAdType);
  OVAdEvents::track(OVAdEvents::FillRequest, OVAdEvents::fillRequest(OVLevelPlayEvents::unit(
                                                 kAdType, currentSecondaryAdUnitId_, "secondary")));
  if (secondaryRewardedAd_) secondaryRewardedAd_->setDelegate({});
  secondaryRewardedAd_ = makeAd(currentSecondaryAdUnitId_);
}

// Hands the chooser a usable flag and an eCPM for each unit. A result other than Secondary means
// the primary, so the returned id can belong to a unit with no ready ad, and the caller has to
// check.
std::string OVRewardedVideoManager::selectOptimalAdUnitId() const {
  if (!isDualAdEnabled_) return OVConfigReader::primaryRewardAdUnitId();
  const auto chosen = OVAdUnitChooser::choose(
      {isPrimaryAdLoaded_ && isReady(primaryRewardedAd_), primaryAdECPM_},
      {isSecondaryAdLoaded_ && isReady(secondaryRewardedAd_), secondaryAdECPM_});
  return chosen == OVAdUnitSlot::Secondary ? currentSecondaryAdUnitId_ : currentPrimaryAdUnitId_;
}

// Makes the secondary the current unit when the chooser agrees, then starts refilling the primary
// so that the pair is complete again.
void OVRewardedVideoManager::switchToSecondaryAdIfNeeded() {
  if (!isDualAdEnabled_) return;
  const bool primaryUsable = isPrimaryAdLoaded_ && isReady(primaryRewardedAd_);
  const bool secondaryUsable = isSecondaryAdLoaded_ && isReady(secondaryRewardedAd_);
  if (!OVAdUnitChooser::shouldSwitchToSecondary(primaryUsable, secondaryUsable)) return;
  KVLogUtils::info(KVLogTagAd, "[RV] 🔄 切换到备用广告位: %@", currentSecondaryAdUnitId_);
  currentAdUnitId_ = currentSecondaryAdUnitId_;
  loadPrimaryRewardedAd();
}

// Drops the loaded ads, fails a parked request and loads afresh. The loading flags must be lowered
// before load() at the end, because the unit loaders return at once while their flag is up.
void OVRewardedVideoManager::cleanupAndReloadAdsWithReason(const std::string& reason) {
  KVLogUtils::info(KVLogTagAd, "[RV] 🧹 清理并重新加载广告 - 原因: %@", reason);
  if (isDualAdEnabled_) {
    for (auto* ad : {&primaryRewardedAd_, &secondaryRewardedAd_}) {
      // Detached before release, so a load still running cannot set the flags that are cleared
      // below.
      if (*ad) (*ad)->setDelegate({});
      ad->reset();
    }
    isPrimaryAdLoaded_ = isSecondaryAdLoaded_ = false;
    isLoadingPrimary_ = isLoadingSecondary_ = false;
    primaryAdECPM_ = secondaryAdECPM_ = 0;
    primaryAdLoadTime_ = secondaryAdLoadTime_ = 0;
  } else if (rewardedAd_) {
    rewardedAd_->setDelegate({});
    rewardedAd_.reset();
  }
  endWaitingRequest(true);
  suppressNextShowRequestTrack_ = false;
  isShowInProgress_ = false;
  load();
}

bool OVRewardedVideoManager::isFacebookAd(const AdInfo& adInfo) {
  const std::string network = adInfo.adNetwork.value_or("");
  // Matches a part of the name in any case, so "Meta" and "FacebookBidding" both count. A missing
  // network name matches none of them.
  for (const char* name : {"facebook", "meta", "fb"}) {
    if (containsIgnoringCase(network, name)) return true;
  }
  return false;
}

// The retry rule.

void OVRewardedVideoManager::initializeRetrySettings() { retry_.initializeRetrySettings(); }

void OVRewardedVideoManager::resetRetryState() { retry_.resetRetryState(); }

// The pending retry holds the manager weakly and calls load(), so it follows whichever mode is in
// force when it fires.
void OVRewardedVideoManager::scheduleRetryWithDelay(double seconds) {
  KVLogUtils::info(KVLogTagAd, "[RV] 🔁 %.1f秒后重试加载", seconds);
  retry_.scheduleRetryWithDelay(seconds, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->load();
  });
}

void OVRewardedVideoManager::cancelRetryTimer() { retry_.cancelRetryTimer(); }

// Asks the retry rule and logs a refusal with the numbers behind it. It schedules nothing itself.
bool OVRewardedVideoManager::shouldRetry() {
  const OVAdRetryDecision decision = retry_.shouldRetry();
  if (!decision.allowed()) {
    KVLogUtils::warning(KVLogTagAd, "[RV] 停止重试 - 重试次数: %ld, 失败率: %.2f",
                        retry_.retryCount(), decision.failureRate);
  }
  return decision.allowed();
}

double OVRewardedVideoManager::calculateRetryDelay() const { return retry_.calculateRetryDelay(); }

void OVRewardedVideoManager::updateFailureStatistics() { retry_.recordFailure(); }

double OVRewardedVideoManager::calculateFailureRate() const {
  return retry_.calculateFailureRate();
}

void OVRewardedVideoManager::performRetry() {
  retry_.performRetry([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->load();
  });
}

// Schedules the next load if the retry rule allows one. It also runs after a normal close, where
// it brings in the ad for the next show, so a refusal there means no new load from this path.
void OVRewardedVideoManager::retryAfterFailure() {
  if (shouldRetry()) scheduleRetryWithDelay(calculateRetryDelay());
}

// The close watchdog.

void OVRewardedVideoManager::startRVCloseWatchdogWithTimeout(double timeout,
                                                             const std::optional<AdInfo>& adInfo) {
  // The watchdog sees the manager through the Host interface alone and holds it weakly, so the two
  // do not keep each other alive.
  watchdog_.start(std::weak_ptr<OVRewardedCloseWatchdog::Host>(weak_from_this()), timeout, adInfo);
}

void OVRewardedVideoManager::restartRVCloseWatchdogWithTimeout(
    double timeout, const std::optional<AdInfo>& adInfo) {
  watchdog_.restart(timeout, adInfo);
}

void OVRewardedVideoManager::invalidateRVCloseWatchdog() { watchdog_.invalidate(); }

// Starts at the key window's root, or the first window's when there is no key window, and follows
// the chain of presented controllers to its end. If the root presents A and A presents B, the
// result is B. With no window it is null.
std::shared_ptr<platform::ui::ViewController> OVRewardedVideoManager::_topMostViewController() {
  auto window = platform::ui::ApplicationWindows::keyWindow();
  if (!window) {
    const auto windows = platform::ui::ApplicationWindows::windows();
    if (!windows.empty()) window = windows.front();
  }
  auto controller = window ? window->rootViewController() : nullptr;
  while (controller && controller->presentedViewController()) {
    controller = controller->presentedViewController();
  }
  return controller;
}

// Judges by the class name of the topmost controller, since the watchdog needs an answer that does
// not depend on ad callbacks. A full-screen ad whose class name has none of these parts counts as
// not visible, which puts the watchdog on its rules for a vanished ad.
bool OVRewardedVideoManager::isAdUIVisible() const {
  const auto top = _topMostViewController();
  if (!top) return false;
  const std::string name = top->className();
  for (const char* part : {"lpm", "levelplay", "ironsource", "mtg", "mintegral"}) {
    if (containsIgnoringCase(name, part)) return true;
  }
  return false;
}

void OVRewardedVideoManager::onAppWillResignActive() {}

void OVRewardedVideoManager::onAppDidBecomeActive() {
  if (rvState_ != 3) return;
  rvCameBackAfterClick_ = true;
  // Stored ad info shows that an ad has been displayed or rewarded before, and nullopt keeps it as
  // it is. The new deadline replaces the old one even when it is earlier: a display at 0 s sets it
  // to 20 s, and a return at 5 s moves it to 15 s.
  if (watchdog_.lastAdInfo()) restartRVCloseWatchdogWithTimeout(kCameBackTimeout, std::nullopt);
}

// LevelPlay's callbacks.

void OVRewardedVideoManager::didLoadAdWithAdInfo(const AdInfo& adInfo) {
  const double fillTime = now() - loadStartTime_;
  if (hasText(adInfo.adNetwork) && hasText(adInfo.adUnitId)) {
    OVCommercialManager::sharedInstance().recordAdNetworkInfo(*adInfo.adNetwork, *adInfo.adUnitId);
  }
  const std::string unit = adInfo.adUnitId.value_or("");
  if (isDualAdEnabled_ && unit == currentPrimaryAdUnitId_) {
    isPrimaryAdLoaded_ = true;
    isLoadingPrimary_ = false;
    // The ad's revenue serves as the figure by which selectOptimalAdUnitId compares the two units.
    // A missing value counts as 0.
    primaryAdECPM_ = adInfo.revenue.value_or(0);
    primaryAdLoadTime_ = fillTime;
  } else if (isDualAdEnabled_ && unit == currentSecondaryAdUnitId_) {
    isSecondaryAdLoaded_ = true;
    isLoadingSecondary_ = false;
    secondaryAdECPM_ = adInfo.revenue.value_or(0);
    secondaryAdLoadTime_ = fillTime;
  } else {
    // With a single unit, this is where the id for the next policy check comes from. In dual mode
    // the show request sets it instead.
    currentAdUnitId_ = adInfo.adUnitId;
  }
  OVAdEventFields filled = OVLevelPlayEvents::ad(kAdType, adInfo, std::nullopt);
  filled.adSource = sourceOf(adInfo.adUnitId);
  filled.fillTimeMs = wholeMilliseconds(fillTime);
  OVAdEvents::track(OVAdEvents::FillSuccess, OVAdEvents::fillSuccess(filled));
  retry_.recordSuccess();
  OVAdDelegate::send(delegate_, "ovAdManager:didLoadAd:adType:", [&](OVAdDelegate& delegate) {
    delegate.didLoadAd(this, unit, kAdType);
  });
  if (hasShowAd_) {
    // The wait has to end without failure before the replay. Otherwise showIrSourceRV would find
    // the request still parked and report it to the delegate as failed just before showing it. The
    // replay takes its scene from currentScene_.
    endWaitingRequest(false);
    suppressNextShowRequestTrack_ = true;
    showIrSourceRV();
  }
}

void OVRewardedVideoManager::didFailToLoadAdWithAdUnitId(const std::string& adUnitId,
                                                         const Error& error) {
  const double fillTime = now() - loadStartTime_;
  // In dual mode a retry is held back while the other unit is loaded or loading. If the primary
  // fails while the secondary is still loading, nothing is scheduled; if the secondary then fails
  // as well, neither unit is busy and the retry reloads both.
  bool otherBusy = false;
  if (isDualAdEnabled_ && adUnitId == currentPrimaryAdUnitId_) {
    isLoadingPrimary_ = false;
    isPrimaryAdLoaded_ = false;
    otherBusy = isSecondaryAdLoaded_ || isLoadingSecondary_;
    // This can start a new primary load at once. otherBusy is already true here, so no delayed
    // retry is added on top.
    if (isSecondaryAdLoaded_) switchToSecondaryAdIfNeeded();
  } else if (isDualAdEnabled_ && adUnitId == currentSecondaryAdUnitId_) {
    isLoadingSecondary_ = false;
    isSecondaryAdLoaded_ = false;
    otherBusy = isPrimaryAdLoaded_ || isLoadingPrimary_;
  }
  OVAdEventFields failed = OVLevelPlayEvents::unit(kAdType, adUnitId, sourceOf(adUnitId));
  failed.fillTimeMs = wholeMilliseconds(fillTime);
  failed.errorCode = error.code;
  failed.errorMsg = error.localizedDescription();
  OVAdEvents::track(OVAdEvents::FillFail, OVAdEvents::fillFail(failed));
  updateFailureStatistics();
  if (!isDualAdEnabled_ || !otherBusy) retryAfterFailure();
}

void OVRewardedVideoManager::didDisplayAdWithAdInfo(const AdInfo& adInfo) {
  const std::string scene = sceneOrDefault();
  OVAdDelegate::send(delegate_,
                     "ovAdManager:didShowRewardedVideoForScene:adId:", [&](OVAdDelegate& delegate) {
                       delegate.didShowRewardedVideoForScene(nullptr, scene,
                                                             adInfo.instanceId.value_or("unknown"));
                     });
  if (isFacebookAd(adInfo)) OVCommercialManager::sharedInstance().recordFacebookAdShow();
  OVAdEvents::track(OVAdEvents::ShowSuccess,
                    OVAdEvents::showSuccess(OVLevelPlayEvents::ad(kAdType, adInfo, scene)));
  OVUserProfileManager::sharedManager().increaseAdViewCount();
  OVAdEvents::track(OVAdEvents::RewardedShow,
                    OVAdEvents::formatShow(scene, adInfo.revenue, adInfo.auctionId));
  reportRewardedAdShowWithAdInfo(adInfo);
  OVAdRevenueReport::trackAdjustAdRevenue(
      OVLevelPlayEvents::adjustRevenue(adInfo, OVAdRevenueReport::RewardedRevenueKey));
  // The state is set before the watchdog starts, because its tick stops the poll as soon as the
  // host no longer reports a showing ad.
  rvState_ = 3;
  startRVCloseWatchdogWithTimeout(kDisplayTimeout, adInfo);
}

void OVRewardedVideoManager::reportRewardedAdShowWithAdInfo(const AdInfo& adInfo) {
  // A false result means the report could not be delivered; it is logged and the show goes on.
  if (!OVLevelPlayEvents::reportShow(
          "ad_reward_show",
          OVLevelPlayEvents::showEvent(sceneOrDefault(), adInfo, currentAdUnitId_))) {
    KVLogUtils::warning(KVLogTagAd, "[RV] OrvaneSDKPublic 不可用，跳过 ad_reward_show 上报");
  }
}

void OVRewardedVideoManager::didFailToDisplayAdWithAdInfo(const AdInfo& /*adInfo*/,
                                                          const Error& error) {
  // Copied first, because currentScene_ is reset before the failure is tracked.
  const std::string scene = sceneOrDefault();
  OVAdDelegate::send(delegate_, "ovAdManager:didFailToShowRewardedVideoForScene:error:",
                     [&](OVAdDelegate& delegate) {
                       delegate.didFailToShowRewardedVideoForScene(nullptr, scene, error);
                     });
  currentScene_.reset();
  updateFailureStatistics();
  OVAdEvents::track(OVAdEvents::ShowFail,
                    OVAdEvents::showFail(OVLevelPlayEvents::failure(
                        kAdType, scene, std::to_string(error.code), error.localizedDescription())));
  invalidateRVCloseWatchdog();
  rvState_ = 0;
  rvCameBackAfterClick_ = false;
  isShowInProgress_ = false;
  retryAfterFailure();
}

void OVRewardedVideoManager::didClickAdWithAdInfo(const AdInfo& adInfo) {
  if (isFacebookAd(adInfo)) OVCommercialManager::sharedInstance().recordFacebookAdClick();
  OVAdEvents::track(OVAdEvents::ShowClick, OVAdEvents::showClick(OVLevelPlayEvents::ad(
                                               kAdType, adInfo, sceneOrDefault())));
  // Only a return that follows the latest click should count towards closing, so an earlier one is
  // forgotten.
  rvCameBackAfterClick_ = false;
}

void OVRewardedVideoManager::didRewardAdWithAdInfo(const AdInfo& adInfo, const LPMReward& reward) {
  KVLogUtils::info(KVLogTagAd, "[RV] 🎁 获得奖励: %@ x %ld", reward.name, reward.amount);
  receiveRewardForPlacement_ = true;
  const std::string scene = sceneOrDefault();
  OVAdEvents::track(OVAdEvents::ShowCompleted,
                    OVAdEvents::showCompleted(OVLevelPlayEvents::ad(kAdType, adInfo, scene)));
  // Gives the ad a fresh, shorter time to close: a reward at 15 s puts the soft deadline at 27 s.
  // The absolute deadline does not move.
  restartRVCloseWatchdogWithTimeout(kRewardTimeout, adInfo);
  OVAdEvents::track(OVAdEvents::RewardedCompleted, OVAdEvents::formatShow(scene, adInfo.revenue));
}

void OVRewardedVideoManager::didRewardUserWithAdInfo(const AdInfo& /*adInfo*/) {
  // Sets just the flag. Tracking and the watchdog's deadline are left to didRewardAdWithAdInfo, so
  // one reward is not counted twice.
  if (!receiveRewardForPlacement_) receiveRewardForPlacement_ = true;
}

void OVRewardedVideoManager::didCloseAdWithAdInfo(const AdInfo& adInfo) {
  // The poll stops before the delegate hears of the close, so the watchdog does not add a second
  // close for the same ad.
  invalidateRVCloseWatchdog();
  rvState_ = 0;
  rvCameBackAfterClick_ = false;
  isShowInProgress_ = false;
  const std::string scene = sceneOrDefault();
  // Read before the resets below, which clear both the scene and the reward flag.
  const bool rewarded = receiveRewardForPlacement_;
  OVAdDelegate::send(delegate_, "ovAdManager:didCloseRewardedVideoForScene:adId:isUserRewarded:",
                     [&](OVAdDelegate& delegate) {
                       delegate.didCloseRewardedVideoForScene(
                           nullptr, scene, adInfo.instanceId.value_or("unknown"), rewarded);
                     });
  currentScene_.reset();
  receiveRewardForPlacement_ = false;
  // A request still parked at this point is dropped without telling the delegate.
  endWaitingRequest(false);
  suppressNextShowRequestTrack_ = false;
  retryAfterFailure();
}

}  // namespace orvane

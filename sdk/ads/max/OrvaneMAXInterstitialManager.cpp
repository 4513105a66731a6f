#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdUnitChooser.h"
#include "sdk/ads/max/MaxShowWait.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAd;

// The controller an interstitial would present from: the key window of the first foreground
// active scene, else the application's key window, else the first window that is key; from its
// root, the top-most controller.
std::shared_ptr<platform::ui::ViewController> presentingController() {
  using platform::ui::ApplicationWindows;
  std::shared_ptr<platform::ui::Window> window;
  for (const auto& scene : ApplicationWindows::connectedScenes()) {
    if (scene->activationState() == platform::ui::SceneActivationState::ForegroundActive) {
      window = scene->keyWindow();
      break;
    }
  }
  if (!window) window = ApplicationWindows::keyWindow();
  if (!window) {
    for (const auto& candidate : ApplicationWindows::windows()) {
      if (candidate->isKeyWindow()) {
        window = candidate;
        break;
      }
    }
  }
  if (!window || !window->rootViewController()) return nullptr;
  return ApplicationWindows::topMostViewController(window->rootViewController());
}

}  // namespace

OrvaneMAXInterstitialManager::OrvaneMAXInterstitialManager(Key)
    : retry_(OVAdRetrySettings::maxInterstitial()) {}

void OrvaneMAXInterstitialManager::didCreate() { initializeDualAdSettings(); }

void OrvaneMAXInterstitialManager::initializeDualAdSettings() {
  isDualAdEnabled_ = OVCommercialManager::isDualAdEnabledForAdType(std::string(kAdType));
  if (isDualAdEnabled_) {
    currentPrimaryAdUnitId_ = OVConfigReader::primaryInterAdUnitIdForMAX();
    currentSecondaryAdUnitId_ = OVConfigReader::secondaryInterAdUnitIdForMAX();
    KVLogUtils::info(kTag, "📱 [MAX Interstitial] 双广告位模式 - 主: %@, 备: %@",
                     currentPrimaryAdUnitId_, currentSecondaryAdUnitId_);
    isPrimaryAdLoaded_ = isSecondaryAdLoaded_ = false;
    primaryAdECPM_ = secondaryAdECPM_ = 0;
  } else {
    KVLogUtils::info(kTag, "📱 [MAX Interstitial] 双广告位未启用，使用单广告位模式");
  }
  retry_.initializeRetrySettings();
  minLoadRequestInterval_ = 1.0;
  loadInterstitial();
}

void OrvaneMAXInterstitialManager::setInterstitialDelegate() {
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] MAX SDK 已初始化，开始加载插屏广告");
  loadInterstitial();
}

// Loading.

void OrvaneMAXInterstitialManager::loadInterstitial() {
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] 加载插屏广告 (%@)",
                   isDualAdEnabled_ ? "双广告位" : "单广告位");
  if (isDualAdEnabled_) {
    loadDualInterstitialAds();
  } else {
    loadInterstitialAd();
  }
}

void OrvaneMAXInterstitialManager::reload() { loadInterstitial(); }

bool OrvaneMAXInterstitialManager::gateAllows(const char* skippedLine) {
  const double now = platform::Clock::nowSeconds();
  if (lastLoadRequestTime_ > 0 && now - lastLoadRequestTime_ < minLoadRequestInterval_) {
    KVLogUtils::info(kTag, skippedLine);
    return false;
  }
  lastLoadRequestTime_ = now;
  retry_.cancelRetryTimer();
  return true;
}

void OrvaneMAXInterstitialManager::loadDualInterstitialAds() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!isDualAdEnabled_) {
    KVLogUtils::info(kTag, "📱 [MAX Interstitial] 未启用双广告位，改为单广告位加载");
    loadInterstitialAd();
    return;
  }
  if (isLoadingPrimary_ && isLoadingSecondary_) {
    KVLogUtils::info(kTag, "📱 [MAX Interstitial] 主备广告位均在加载中，跳过重复触发");
    return;
  }
  if (!gateAllows("📱 [MAX Interstitial] 请求间隔过短，跳过本次双广告位加载")) return;
  loadPrimaryInterstitialAd();
  loadSecondaryInterstitialAd();
}

void OrvaneMAXInterstitialManager::loadPrimaryInterstitialAd() { loadUnit(true); }

void OrvaneMAXInterstitialManager::loadSecondaryInterstitialAd() { loadUnit(false); }

std::shared_ptr<platform::vendors::max::MAInterstitialAd> OrvaneMAXInterstitialManager::makeAd(
    const std::string& adUnitId) {
  auto ad = MAInterstitialAd::make(adUnitId);
  ad->setExtraParameterForKey("disable_auto_retries", "true");
  ad->setDelegate(std::static_pointer_cast<MAAdDelegate>(shared_from_this()));
  // Single-mode ads too, so that every paid impression reaches the sinks and the tiers.
  ad->setRevenueDelegate(std::static_pointer_cast<MAAdRevenueDelegate>(shared_from_this()));
  return ad;
}

void OrvaneMAXInterstitialManager::loadUnit(bool primary) {
  const std::string& unit = primary ? currentPrimaryAdUnitId_ : currentSecondaryAdUnitId_;
  bool& loading = primary ? isLoadingPrimary_ : isLoadingSecondary_;
  if (unit.empty()) {
    KVLogUtils::warning(kTag, "📱 [MAX Interstitial] %@广告位ID为空，跳过加载",
                        primary ? "主" : "备用");
    return;
  }
  if (loading) {
    KVLogUtils::info(kTag, "📱 [MAX Interstitial] %@广告位正在加载中", primary ? "主" : "备用");
    return;
  }
  loading = true;
  auto& ad = primary ? primaryInterstitialAd_ : secondaryInterstitialAd_;
  ad = makeAd(unit);
  OVAdEvents::track(OVAdEvents::FillRequest,
                    {{"w_ad_type", kAdType},
                     {"w_ad_unit_id", unit},
                     {"w_ad_position", primary ? "primary" : "secondary"}});
  ad->loadAd();
}

void OrvaneMAXInterstitialManager::loadInterstitialAd() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (isUserClosed_) {
    KVLogUtils::warning(kTag, "📱 [MAX Interstitial] 用户已关闭，跳过加载");
    return;
  }
  if (isLoadingSingle_) return;
  // The first "MAX" entry of the interstitial list; none, nothing to load.
  const std::string unit = OVConfigReader::primaryInterAdUnitIdForMAX();
  if (unit.empty()) {
    KVLogUtils::warning(kTag, "📱 [MAX Interstitial] 未配置 MAX 插屏广告位，跳过加载");
    return;
  }
  if (!gateAllows("📱 [MAX Interstitial] 请求间隔过短，跳过本次加载")) return;
  isLoadingSingle_ = true;
  interstitialAd_ = makeAd(unit);
  OVAdEvents::track(OVAdEvents::FillRequest, {{"w_ad_type", kAdType}, {"w_ad_unit_id", unit}});
  interstitialAd_->loadAd();
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] 插屏广告开始加载，AdUnit: %@", unit);
}

// Unit choice.

bool OrvaneMAXInterstitialManager::isUnitReady(bool primary) const {
  const auto& ad = primary ? primaryInterstitialAd_ : secondaryInterstitialAd_;
  return (primary ? isPrimaryAdLoaded_ : isSecondaryAdLoaded_) && ad && ad->isReady();
}

std::string OrvaneMAXInterstitialManager::positionOf(const std::string& adUnitId) const {
  if (adUnitId == currentPrimaryAdUnitId_) return "primary";
  if (adUnitId == currentSecondaryAdUnitId_) return "secondary";
  return "";
}

std::optional<std::string> OrvaneMAXInterstitialManager::selectOptimalAdUnitId() {
  if (!isDualAdEnabled_) return OVConfigReader::primaryInterAdUnitIdForMAX();
  const bool primaryReady = isUnitReady(true);
  const bool secondaryReady = isUnitReady(false);
  KVLogUtils::debug(kTag, "📱 [MAX Interstitial] 主广告位%@, 备广告位%@",
                    primaryReady ? "就绪" : "未就绪", secondaryReady ? "就绪" : "未就绪");
  const auto slot = OVAdUnitChooser::choose({primaryReady, primaryAdECPM_},
                                            {secondaryReady, secondaryAdECPM_}, OVNoneReady::None);
  if (!slot) {
    KVLogUtils::warning(kTag, "📱 [MAX Interstitial] 没有可用的广告位");
    return std::nullopt;
  }
  const bool primary = slot == OVAdUnitSlot::Primary;
  currentAdUnitId_ = primary ? currentPrimaryAdUnitId_ : currentSecondaryAdUnitId_;
  interstitialAd_ = primary ? primaryInterstitialAd_ : secondaryInterstitialAd_;
  return currentAdUnitId_;
}

void OrvaneMAXInterstitialManager::switchToSecondaryAdIfNeeded() {
  if (!isDualAdEnabled_ || isPrimaryAdLoaded_ || !isUnitReady(false)) return;
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] 主广告位不可用，切换到备用广告位");
  currentAdUnitId_ = currentSecondaryAdUnitId_;
  interstitialAd_ = secondaryInterstitialAd_;
  if (hasShowAd_ && !isUserClosed_) showInterAd(scene());
}

bool OrvaneMAXInterstitialManager::isInterstitialReady() {
  const bool ready = isDualAdEnabled_ ? isUnitReady(true) || isUnitReady(false)
                                      : interstitialAd_ && interstitialAd_->isReady();
  KVLogUtils::debug(kTag, "📱 [MAX Interstitial] 插屏广告%@", ready ? "就绪" : "未就绪");
  return ready;
}

// Showing.

void OrvaneMAXInterstitialManager::showInterstitial() { showInterAd(std::string(kDefaultScene)); }

void OrvaneMAXInterstitialManager::showInterAd(const std::optional<std::string>& scene) {
  _showInterAd(scene, true);
}

void OrvaneMAXInterstitialManager::failShow(const std::string& scene, int64_t code,
                                            const std::string& message) {
  tellDelegate("ovAdManager:didFailToShowInterstitialForScene:error:", [&](OVAdDelegate& d) {
    d.didFailToShowInterstitialForScene(this, scene,
                                        Error::withDescription(kErrorDomain, code, message));
  });
}

void OrvaneMAXInterstitialManager::_showInterAd(const std::optional<std::string>& requested,
                                                bool recordTrigger) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::string sceneName =
      requested && !requested->empty() ? *requested : std::string(kDefaultScene);
  if (recordTrigger && isShowingInterstitial_) {
    if (!hasShowAd_) {
      KVLogUtils::info(kTag, "📱 [MAX Interstitial] 🚫 插屏广告正在展示中，跳过重复请求 - 场景: %@",
                       sceneName);
      return;
    }
    hasShowAd_ = false;
    ++pendingShowTimeoutToken_;
    pendingTimer_.cancel();
    isShowingInterstitial_ = false;
  }
  currentScene_ = sceneName;
  const int64_t level =
      platform::UserDefaults::standardUserDefaults().integerForKey("OVInterstitialCurrentLevel");
  OVInterstitialSceneInterceptor& interceptor = OVInterstitialSceneInterceptor::sharedInterceptor();
  if (recordTrigger) interceptor.recordSceneTrigger(sceneName, level);
  std::optional<OVInterstitialInterceptReason> reason;
  if (interceptor.shouldInterceptScene(sceneName, level, &reason)) {
    tellDelegate("ovAdManager:didFailToShowInterstitialForScene:error:", [&](OVAdDelegate& d) {
      d.didFailToShowInterstitialForScene(this, sceneName, OVInterstitialInterceptError(reason));
    });
    if (!recordTrigger) hasShowAd_ = true;  // the automatic show stays pending
    return;
  }
  if (recordTrigger) isShowingInterstitial_ = true;
  if (isUserClosed_) {
    failShow(sceneName, 1001, "用户已关闭");
    isShowingInterstitial_ = false;
    if (!recordTrigger) hasShowAd_ = true;
    return;
  }
  if (!presentingController()) {
    failShow(sceneName, 1002, "无法获取根视图控制器");
    isShowingInterstitial_ = false;
    if (!recordTrigger) hasShowAd_ = true;
    return;
  }
  if (isDualAdEnabled_ && !selectOptimalAdUnitId()) {
    failShow(sceneName, 1003, "双广告位模式下无可用广告位");
    keepPending(sceneName, recordTrigger, false);
    KVLogUtils::info(kTag, "📱 [MAX Interstitial] 设置 hasShowAd = YES，将在广告加载完成后自动展示");
    loadDualInterstitialAds();
    isShowingInterstitial_ = false;
    return;
  }
  if (interstitialAd_ && interstitialAd_->isReady()) {
    const std::string unit = interstitialAd_->adUnitIdentifier();
    Json request = {{"w_ad_scene", sceneName}, {"w_ad_type", kAdType}, {"w_ad_unit_id", unit}};
    const std::string position = positionOf(unit);
    if (isDualAdEnabled_ && !position.empty()) {
      request["w_ad_position"] = position;
      request["w_ad_revenue"] = position == "primary" ? primaryAdECPM_ : secondaryAdECPM_;
    }
    OVAdEvents::track(OVAdEvents::ShowRequest, request);
    // The request is served: its wait ends.
    hasShowAd_ = false;
    ++pendingShowTimeoutToken_;
    pendingTimer_.cancel();
    platform::dispatch::mainQueue().async([ad = interstitialAd_] { ad->showAd(); });
    return;
  }
  failShow(sceneName, 1003, "广告未准备就绪");
  keepPending(sceneName, recordTrigger, true);
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] 设置 hasShowAd = YES，将在广告加载完成后自动展示");
  reload();
}

void OrvaneMAXInterstitialManager::keepPending(const std::string& scene, bool recordTrigger,
                                               bool reportsTimeout) {
  hasShowAd_ = true;
  if (!recordTrigger && pendingTimer_.isPending()) return;  // the request keeps its deadline
  const std::optional<double> sceneWait = MaxShowWait::sceneWaitSeconds(scene);
  // Only a set wait reports its end, and only where a not-ready ad armed it.
  pendingReportsTimeout_ = reportsTimeout && sceneWait.has_value();
  if (reportsTimeout && !sceneWait) isShowingInterstitial_ = false;
  const double wait = sceneWait.value_or(kDefaultShowWaitSeconds);
  pendingDeadline_ = platform::Clock::nowSeconds() + wait;
  const uint64_t token = ++pendingShowTimeoutToken_;
  pendingTimer_.cancel();
  pendingTimer_ = platform::dispatch::mainQueue().after(
      std::chrono::duration_cast<platform::dispatch::Duration>(std::chrono::duration<double>(wait)),
      [weak = weak_from_this(), token] {
        if (auto self = weak.lock()) self->pendingWaitEnded(token);
      });
}

void OrvaneMAXInterstitialManager::pendingWaitEnded(uint64_t token) {
  if (token != pendingShowTimeoutToken_ || !hasShowAd_) return;
  const std::string sceneName = scene();
  KVLogUtils::warning(kTag, "📱 [MAX Interstitial] ⏰ 等待广告加载超时，放弃展示 - 场景: %@",
                      sceneName);
  hasShowAd_ = false;
  isShowingInterstitial_ = false;
  if (pendingReportsTimeout_ && !isInterstitialReady()) {
    failShow(sceneName, 1004, "ad_load_timeout");
  }
}

void OrvaneMAXInterstitialManager::cancelPendingShow() {
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] 🔄 取消待展示请求（关卡切换）");
  hasShowAd_ = false;
  ++pendingShowTimeoutToken_;
  pendingTimer_.cancel();
  isShowingInterstitial_ = false;
  currentScene_.reset();
  retry_.resetRetryState();
}

void OrvaneMAXInterstitialManager::pendingShowAfterLoad() {
  if (!hasShowAd_ || isUserClosed_) return;
  hasShowAd_ = false;
  _showInterAd(scene(), false);
}

void OrvaneMAXInterstitialManager::checkPendingInterstitialDisplay() {
  if (hasShowAd_ && isLoadInterstitial_ && !isUserClosed_) {
    showInterAd(scene());
    hasShowAd_ = false;
  }
}

void OrvaneMAXInterstitialManager::closeInterstitialAd() { isUserClosed_ = true; }

void OrvaneMAXInterstitialManager::closeInterstitial() {
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] 关闭插屏广告");
  closeInterstitialAd();
}

void OrvaneMAXInterstitialManager::resumeInterstitialAd() {
  isUserClosed_ = false;
  reload();
}

void OrvaneMAXInterstitialManager::resumeInterstitial() {
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] 恢复插屏广告");
  resumeInterstitialAd();
}

void OrvaneMAXInterstitialManager::setInterTimeSceneEnable(bool enabled) {
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] 时间场景插屏: %@", enabled ? "启用" : "禁用");
}

// Retry.

bool OrvaneMAXInterstitialManager::shouldRetry() {
  const OVAdRetryDecision decision = retry_.shouldRetry();
  if (decision.verdict == OVAdRetryVerdict::BrakedByFailureCount) {
    KVLogUtils::warning(kTag, "📱 [MAX Interstitial] 失败次数达到上限，停止重试");
  }
  return decision.allowed();
}

void OrvaneMAXInterstitialManager::retryLater() {
  KVLogUtils::info(kTag, "📱 [MAX Interstitial] %.1f秒后安排重试", kRetryDelaySeconds);
  retry_.scheduleRetryWithDelay(kRetryDelaySeconds, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    KVLogUtils::info(kTag, "📱 [MAX Interstitial] 执行重试 (%ld/%ld)", self->retry_.retryCount(),
                     self->retry_.maxRetryCount());
    self->reload();
  });
}

void OrvaneMAXInterstitialManager::afterLoadFailure() {
  isLoadInterstitial_ = false;
  retry_.countFailure();
  if (shouldRetry()) {
    retryLater();
    return;
  }
  KVLogUtils::warning(kTag, "📱 [MAX Interstitial] 已达到最大重试次数或重试已暂停");
  if (hasShowAd_) isShowingInterstitial_ = false;
}

}  // namespace orvane

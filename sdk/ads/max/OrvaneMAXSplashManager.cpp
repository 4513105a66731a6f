/*
 * Runs MAX app-open ads as a chain: a show or the start-up signal asks for a load, the load
 * callback displays the ad at once, and the display, click, close and revenue callbacks report to
 * analytics or the delegate. One stored scene decision, cold or hot, feeds both the strategy
 * checks and the scene name in the reports. Nothing loads until initSplashDelegate has made the ad
 * object and the switch is on. A show stopped by the strategy or the closed flag reaches the
 * delegate as a coded error; one stopped by the switch or a missing ad object is only logged.
 */
#include "sdk/ads/max/OrvaneMAXSplashManager.h"

#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/vendors/firebase/FirebaseAnalytics.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdRevenueReport.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::firebase::FirebaseAnalytics;
using platform::vendors::max::MAAppOpenAd;

// The prefixed format is a temporary string that lives until the logging call returns, so the
// pointer from c_str() is good for that call only.
template <class... Args>
void info(const char* format, const Args&... args) {
  KVLogUtils::info(KVLogTagAd, (std::string("🚀 [MAX Splash] ") + format).c_str(), args...);
}
template <class... Args>
void warning(const char* format, const Args&... args) {
  KVLogUtils::warning(KVLogTagAd, (std::string("🚀 [MAX Splash] ") + format).c_str(), args...);
}

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// The two common fields are written last, so they replace whatever a caller put under the same
// names.
void track(const char* event, Json properties) {
  properties["w_platform"] = "MAX";
  properties["w_ad_type"] = OrvaneMAXSplashManager::kAdType;
  OVAdEvents::track(event, properties);
}

std::string sceneName(KVAdScene scene) {
  return scene == OrvaneMAXSplashManager::kColdScene ? "SCENE_SPLASH_COOL" : "SCENE_SPLASH_HOT";
}

// Covers an absent and an empty message alike, so the failure events and the delegate get a
// non-empty text. Display failures share this fallback with load failures.
std::string errorMessage(const platform::vendors::max::MAError& error) {
  return error.message && !error.message->empty() ? *error.message : std::string("加载失败");
}

}  // namespace

void OrvaneMAXSplashManager::setSplashAdDisable(bool disabled) {
  isSplashDisabled_ = disabled;
  info("开屏广告已%@", std::string(disabled ? "禁用" : "启用"));
}

std::string OrvaneMAXSplashManager::splashAdUnitId() {
  for (const OVAdUnitConfig& entry : OVConfigReader::sharedInstance().splashAdConfigs()) {
    if (entry.ad_type == "MAX") return entry.ad_unitID;
  }
  return "";
}

// The gap runs from the previous decision, because each call overwrites the stored date. A second
// call in the same activation would see a gap of seconds and turn a cold launch hot, which is why
// the load path goes through currentDecision() instead.
KVAdScene OrvaneMAXSplashManager::determineSplashScene() {
  const std::optional<int64_t> last = defaults().dateForKey(kLastActiveDateKey);
  const int64_t now = platform::Clock::nowMillis();
  defaults().setDate(now, kLastActiveDateKey);
  KVAdScene scene = kColdScene;
  // Dividing by 1000.0 keeps the fraction: 1,800,000 ms is exactly 1800 s and still hot, while
  // 1,800,500 ms is 1800.5 s and cold. Without a stored date the scene stays cold.
  if (last && static_cast<double>(now - *last) / 1000.0 <= kHotLaunchSeconds) scene = kHotScene;
  sceneDecision_ = scene;
  currentScene_ = sceneName(scene);
  info("场景判定: %@", currentScene_);
  return scene;
}

// Deciding here also writes the date. If the start-up signal comes first and showSplash() follows
// 10 minutes later, that show measures 600 s from the signal and is hot.
KVAdScene OrvaneMAXSplashManager::currentDecision() {
  return sceneDecision_ ? *sceneDecision_ : determineSplashScene();
}

// An empty decision compares unequal to 17, so the hot name is returned until a decision exists.
std::string OrvaneMAXSplashManager::getCurrentSplashScene() const {
  return sceneDecision_ == kColdScene ? "SCENE_SPLASH_COOL" : "SCENE_SPLASH_HOT";
}

void OrvaneMAXSplashManager::initSplashDelegate() {
  ORVANE_ASSERT_MAIN_THREAD();
  currentAdId_ = splashAdUnitId();
  // An id of four characters stops here and one of five passes. currentAdId_ keeps the rejected
  // id, and an ad object from an earlier call stays in place.
  if (currentAdId_.size() < 5) {
    warning("无效广告位: %@", currentAdId_);
    return;
  }
  splashAd_ = MAAppOpenAd::make(currentAdId_);
  // Both delegates are set before the preload, because the load callback is what displays the ad.
  // shared_from_this() needs this object to be owned by a shared_ptr already.
  splashAd_->setDelegate(std::static_pointer_cast<MAAdDelegate>(shared_from_this()));
  splashAd_->setRevenueDelegate(std::static_pointer_cast<MAAdRevenueDelegate>(shared_from_this()));
  const KVAdScene scene = currentDecision();
  int64_t refusal = 0;
  // A strategy refusal of the preload is only logged; showSplash() is where the delegate is told
  // of one.
  if (!strategyAllows(scene, &refusal)) {
    info(refusal == kStrategyDisabledCode ? "策略禁用(ad_status=0)，不预加载"
                                          : "策略条件不满足，不预加载");
    return;
  }
  loadSplash();
}

bool OrvaneMAXSplashManager::shouldShowSplashBasedOnConfig() {
  auto strategies = KVAdStrategyManager::sharedUnlessTearingDown();
  if (!strategies) return false;
  // Before any decision the cold scene is judged, without storing it or touching the date.
  const KVAdScene scene = sceneDecision_.value_or(kColdScene);
  bool allowed = false;
  // The lambda writes to locals by reference and `allowed` is returned straight after, so the
  // answer has to arrive before reportLevelBehavior returns. If the lambda has not run by then,
  // the result is a refusal.
  strategies->reportLevelBehavior(
      scene, 1, 0, [&](bool shouldShow, const std::optional<Json>& conditions) {
        allowed = shouldShow;
        // Absent or non-object conditions become an empty object, so each value is logged as ""
        // instead of being looked up in something without keys.
        const Json values = conditions && conditions->is_object() ? *conditions : Json::object();
        auto value = [&](const char* key) { return values.contains(key) ? values[key] : Json(""); };
        info(
            "策略条件 - launch_times: %@, ad_day_interval: %@, ad_times_interval: %@, "
            "ad_daily_limit: %@, ad_wait_time: %@",
            value("launch_times"), value("ad_day_interval"), value("ad_times_interval"),
            value("ad_daily_limit"), value("ad_wait_time"));
      });
  return allowed;
}

// The enabled check comes first, so a scene that fails both checks is refused with 1002, not 1003.
// `failure` is written only on refusal, hence the callers' initial 0.
bool OrvaneMAXSplashManager::strategyAllows(KVAdScene scene, int64_t* failure) {
  auto strategies = KVAdStrategyManager::sharedUnlessTearingDown();
  if (!strategies || !strategies->isAdEnabledForScene(scene)) {
    *failure = kStrategyDisabledCode;
    return false;
  }
  // This check takes no scene and reads sceneDecision_. The callers pass the scene they have just
  // decided or read back, which keeps both checks on the same scene.
  if (!shouldShowSplashBasedOnConfig()) {
    *failure = kStrategyConditionCode;
    return false;
  }
  return true;
}

// Asks the ad object itself, so the answer is false before the start-up signal has made one.
bool OrvaneMAXSplashManager::isSplashAdReady() const { return splashAd_ && splashAd_->isReady(); }

bool OrvaneMAXSplashManager::canRun(const char* operation) const {
  if (isSplashDisabled_) {
    info("开屏广告已禁用，跳过%@", std::string(operation));
    return false;
  }
  if (!splashAd_) {
    warning("开屏广告对象不存在，跳过%@", std::string(operation));
    return false;
  }
  return true;
}

// An id already held is kept, so a changed configuration is picked up here only when the held id
// is empty.
bool OrvaneMAXSplashManager::fillAdUnitId() {
  if (currentAdId_.empty()) currentAdId_ = splashAdUnitId();
  if (currentAdId_.empty()) {
    warning("开屏广告位ID为空");
    return false;
  }
  return true;
}

void OrvaneMAXSplashManager::fail(const Error& error) {
  tellDelegate("ovAdManager:didFailToShowSplashAdForScene:error:", [&](OVAdDelegate& d) {
    d.didFailToShowSplashAdForScene(this, getCurrentSplashScene(), error);
  });
}

void OrvaneMAXSplashManager::showSplash() {
  ORVANE_ASSERT_MAIN_THREAD();
  // Stopping before the scene is decided leaves the stored date alone, so a disabled show does not
  // shorten the gap that the next decision measures.
  if (isSplashDisabled_) {
    info("开屏广告已禁用，跳过展示");
    return;
  }
  // One decision per activation, taken here even before MAX is up, so that the start-up's
  // preload in this activation judges the same launch.
  const KVAdScene scene = determineSplashScene();
  if (!canRun("展示")) return;
  // Unlike the switch and the missing ad object, this refusal and the strategy's are passed to the
  // delegate, with the code telling them apart.
  if (isUserClosed_) {
    fail(Error::withDescription(kErrorDomain, kUserClosedCode, "用户已关闭"));
    return;
  }
  int64_t refusal = 0;
  if (!strategyAllows(scene, &refusal)) {
    fail(Error::withDescription(
        kErrorDomain, refusal,
        refusal == kStrategyDisabledCode ? "策略禁用(ad_status=0)" : "策略条件不满足"));
    return;
  }
  if (!fillAdUnitId()) return;
  // The request event is sent only once the checks above have passed, so refused shows do not
  // count as requests. The display itself follows later, from didLoadAd.
  track(OVAdEvents::ShowRequest,
        {{"w_ad_scene", sceneName(scene)}, {"w_ad_unit_id", currentAdId_}});
  loadSplash();
}

void OrvaneMAXSplashManager::loadSplash() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!canRun("加载")) return;
  if (isUserClosed_) {
    info("用户已关闭，跳过加载");
    return;
  }
  int64_t refusal = 0;
  // Repeats the strategy check because the preload and outside callers also enter here. After
  // showSplash() the decision is already stored, so the scene is the same one and the date is not
  // rewritten.
  if (!strategyAllows(currentDecision(), &refusal)) {
    info("策略不允许，跳过加载");
    return;
  }
  if (!fillAdUnitId()) return;
  track(OVAdEvents::FillRequest, {{"w_ad_unit_id", currentAdId_}});
  splashAd_->loadAd();
}

std::shared_ptr<platform::ui::ViewController> OrvaneMAXSplashManager::getParentViewController() {
  auto window = platform::ui::ApplicationWindows::keyWindow();
  // Without a key window or a root controller the result is null. Otherwise the loop follows
  // presented controllers to the last one, which presents nothing itself.
  auto top = window ? window->rootViewController() : nullptr;
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

// MAX callbacks.

void OrvaneMAXSplashManager::didLoadAd(const MAAd& ad) {
  isSplashAdReady_ = true;
  track(OVAdEvents::FillSuccess,
        {{"w_ad_unit_id", ad.adUnitIdentifier}, {"w_network", ad.networkName.value_or("")}});
  // The controller serves only as a test that something can present the ad. If there is none, the
  // loaded ad is left unshown and the delegate is not told.
  if (!getParentViewController()) {
    warning("无法获取父视图控制器");
    return;
  }
  if (splashAd_) splashAd_->showAd();
}

void OrvaneMAXSplashManager::didFailToLoadAdForAdUnitIdentifier(const std::string& unit,
                                                                const MAError& error) {
  // No retry is scheduled here; another attempt needs a new show, load or start-up signal.
  isSplashAdReady_ = false;
  track(
      OVAdEvents::FillFail,
      {{"w_ad_unit_id", unit}, {"w_error_code", error.code}, {"w_error_msg", errorMessage(error)}});
  fail(Error::withDescription(kErrorDomain, error.code, errorMessage(error)));
}

Json OrvaneMAXSplashManager::displayFields(const MAAd& ad) const {
  return {{"w_ad_scene", getCurrentSplashScene()},
          {"w_ad_unit_id", ad.adUnitIdentifier},
          {"w_network", ad.networkName && !ad.networkName->empty() ? *ad.networkName : "N/A"},
          {"w_ad_revenue", ad.revenue}};
}

void OrvaneMAXSplashManager::didDisplayAd(const MAAd& ad) {
  // A new ad: its close reports its own clicks only.
  isUserClicked_ = false;
  hasShowAd_ = true;
  // Fetched once so that the success event and the splash event below carry the same auction id.
  // The completed event is sent without it.
  const std::string auctionId = OVConfigReader::auctionId();
  Json fields = displayFields(ad);
  Json success = fields;
  success["w_auctionId"] = auctionId;
  track(OVAdEvents::ShowSuccess, success);
  OVUserProfileManager::sharedManager().increaseAdViewCount();
  track(OVAdEvents::ShowCompleted, fields);
  OrvaneMAXManager::trackAppLovinEvent("ad_view", {{"ad_type", kAdType},
                                                   {"ad_unit_id", ad.adUnitIdentifier},
                                                   {"ad_scene", getCurrentSplashScene()},
                                                   {"ad_network", ad.networkName.value_or("")},
                                                   {"ad_revenue", ad.revenue}});
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(
      OVAdEvents::SplashShow, OVAdEvents::formatShow("default", ad.revenue, auctionId).dump());
  // Adjust gets the revenue at display, whereas didPayRevenueForAd feeds Firebase and the facade,
  // so an ad that displays but reports no payment still counts in Adjust.
  OVAdRevenueReport::trackAdjustAdRevenue(
      {OVAdRevenueReport::MaxAdjustSource,
       ad.revenue,
       ad.networkName,
       ad.adUnitIdentifier,
       ad.placement,
       {{"ad_format", ad.format.label}, {"ad_unit_id", ad.adUnitIdentifier}}});
  tellDelegate("ovAdManager:didShowSplashAdForScene:adId:", [&](OVAdDelegate& d) {
    d.didShowSplashAdForScene(this, getCurrentSplashScene(), ad.adUnitIdentifier);
  });
}

void OrvaneMAXSplashManager::didClickAd(const MAAd& ad) {
  isUserClicked_ = true;
  track(OVAdEvents::ShowClick, displayFields(ad));
  OrvaneMAXManager::trackAppLovinEvent("ad_clicked", {{"ad_type", kAdType},
                                                      {"ad_unit_id", ad.adUnitIdentifier},
                                                      {"ad_scene", getCurrentSplashScene()},
                                                      {"ad_network", ad.networkName.value_or("")},
                                                      {"ad_revenue", ad.revenue}});
  tellDelegate("ovAdManager:didClickAd:adType:",
               [&](OVAdDelegate& d) { d.didClickAd(this, ad.adUnitIdentifier, kAdType); });
}

void OrvaneMAXSplashManager::didHideAd(const MAAd& ad) {
  // The click flag is read here and cleared at the next display, so isUserClicked() still answers
  // for the closed ad until then.
  tellDelegate("ovAdManager:didCloseSplashAdForScene:adId:isUserClicked:", [&](OVAdDelegate& d) {
    d.didCloseSplashAdForScene(this, getCurrentSplashScene(), ad.adUnitIdentifier, isUserClicked_);
  });
  isSplashAdReady_ = false;
}

void OrvaneMAXSplashManager::didFailToDisplayAd(const MAAd& ad, const MAError& error) {
  track(OVAdEvents::ShowFail, {{"w_ad_scene", getCurrentSplashScene()},
                               {"w_ad_unit_id", ad.adUnitIdentifier},
                               {"w_error_code", error.code},
                               {"w_error_msg", errorMessage(error)}});
  fail(Error::withDescription(kErrorDomain, error.code, errorMessage(error)));
}

void OrvaneMAXSplashManager::didPayRevenueForAd(const MAAd& ad) {
  const Json impression = {
      {"ad_platform", "MAX"},
      {"ad_source",
       ad.networkName && !ad.networkName->empty() ? *ad.networkName : std::string("unknown")},
      {"ad_unit_name", ad.adUnitIdentifier},
      {"ad_format", kAdType},
      {"currency", "USD"},
      {"value", ad.revenue}};
  // The same parameters go out under two event names.
  FirebaseAnalytics::logEventWithName(OVAdRevenueReport::ImpressionEvent, impression);
  FirebaseAnalytics::logEventWithName(OVAdRevenueReport::ImpressionRevenueEvent, impression);
  // The splash's own single-precision tier, apart from the shared tier engine.
  const float cache = static_cast<float>(defaults().doubleForKey(kRevenueCacheKey)) +
                      static_cast<float>(ad.revenue);
  // The running sum survives restarts in the user defaults. Two payments of 0.006 give 0.006,
  // which is stored, then 0.012, which is sent whole and resets the sum to 0; the 0.002 above the
  // threshold is not carried over.
  if (cache >= 0.01f) {
    FirebaseAnalytics::logEventWithName(
        "Total_Ads_Revenue_001", {{"value", static_cast<double>(cache)}, {"currency", "USD"}});
    defaults().setDouble(0, kRevenueCacheKey);
  } else {
    defaults().setDouble(static_cast<double>(cache), kRevenueCacheKey);
  }
  // Looked up by name, and skipped when no such instance is found. The scene falls back to
  // "splash" when the ad has no placement.
  if (auto facade = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic")) {
    facade->reportEventWithName(
        "ad_splash_show",
        OVAdRevenueReport::showEventParameters(
            {ad.placement && !ad.placement->empty() ? *ad.placement : std::string("splash"),
             ad.adUnitIdentifier, ad.networkName, ad.revenue, OVConfigReader::auctionId()}));
  }
}

}  // namespace orvane

/*
 * Carries one MAX native ad from configuration to screen and reports each step to event tracking
 * and to the delegate. loadNativeAd picks a unit and starts a loader, whose answer comes back
 * through didLoadNativeAd or the failure callback. renderNativeAd needs both an ad and a
 * container, and whichever arrives second triggers it, so the two may come in either order. The
 * held ad, its view and the show flags change together: a fill replaces them, and destroyNativeAd
 * clears them along with the container and loader.
 */
#include "sdk/ads/max/OrvaneMAXNativeADManager.h"

#include <chrono>
#include <exception>
#include <utility>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Window.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::max::MAAd;
using platform::vendors::max::MAError;
using platform::vendors::max::MANativeAdLoader;
using platform::vendors::max::MANativeAdView;

constexpr KVLogTag kTag = KVLogTagAd;
constexpr KVLogTag kNativeTag = KVLogTagNative;
constexpr const char* kNoUnitMessage = "No MAX Native ad unit configured";

// A missing message and an empty one are treated alike, so reports and the delegate get readable
// text either way.
std::string messageOr(const MAError& error, const char* fallback) {
  return error.message && !error.message->empty() ? *error.message : fallback;
}

// Used for the ids given to the delegate; tracked events keep an empty unit as it is.
std::string unitOrUnknown(const std::string& unit) { return unit.empty() ? "unknown" : unit; }

}  // namespace

OrvaneMAXNativeADManager::OrvaneMAXNativeADManager(Key) {
  KVLogUtils::info(KVLogTagSDKInit, "📰 [MAX Native] 单例管理器创建成功");
}

// Empty until an ad has loaded, so a show request made before the fill is reported with an empty
// unit id.
std::string OrvaneMAXNativeADManager::heldUnit() const {
  return nativeAd_ ? nativeAd_->adUnitIdentifier : std::string();
}

// Fields shared by the w_ events; callers add revenue or error fields to the returned copy. The
// scene falls back to kDefaultScene when none is set.
Json OrvaneMAXNativeADManager::baseSet(const std::string& unit) const {
  return {{"w_ad_type", kAdType},
          {"w_ad_unit_id", unit},
          {"w_ad_scene", reportScene()},
          {"w_platform", "MAX"},
          {"w_network", "AppLovin"}};
}

// Describes the held ad, with an empty network and revenue 0.0 when there is none. The scene goes
// out exactly as set, without the default that baseSet applies.
Json OrvaneMAXNativeADManager::maxEventParameters() const {
  return {{"ad_type", kAdType},
          {"ad_unit_id", heldUnit()},
          {"ad_scene", currentScene_},
          {"ad_network", nativeAd_ ? nativeAd_->networkName.value_or("") : std::string()},
          {"ad_revenue", nativeAd_ ? nativeAd_->revenue : 0.0}};
}

// Keeps an exception in reporting from stopping the load or render around it: it is logged and
// dropped. A throw skips the rest of the same work block, so events grouped in one call are lost
// from that point on.
void OrvaneMAXNativeADManager::guarded(const std::function<void()>& work) const {
  try {
    work();
  } catch (const std::exception& exception) {
    KVLogUtils::error(kTag, "📰 [MAX Native] 事件上报异常: %@", std::string(exception.what()));
  } catch (...) {
    KVLogUtils::error(kTag, "📰 [MAX Native] 事件上报异常: %@", std::string("unknown"));
  }
}

// Loading.

void OrvaneMAXNativeADManager::initWithNativead() {
  loadNativeAd();
  KVLogUtils::info(kTag, "📰 [MAX Native] 初始化 MAX 原生广告");
}

void OrvaneMAXNativeADManager::loadNativeAd() {
  ORVANE_ASSERT_MAIN_THREAD();
  // Tested before anything is touched, so a refused load leaves the current ad, its container and
  // a waiting reload as they were.
  if (isUserClosed_) {
    KVLogUtils::info(kTag, "📰 [MAX Native] ❌ 用户已主动关闭广告，拒绝加载");
    return;
  }
  KVLogUtils::info(kTag, "📰 [MAX Native] ========== 开始加载原生广告 ==========");
  // This load replaces a waiting reload, so that reload chains never multiply.
  reloadTimer_.cancel();
  // Only a held ad is torn down, and its container goes with it. With no ad yet, a container
  // already handed over survives this call and is filled by the coming load.
  if (nativeAd_) destroyNativeAd();

  auto& reader = OVConfigReader::sharedInstance();
  reader.loadConfig();
  std::string unit;
  // First match wins, and MAX entries with an empty id are passed over: from IS "nat-is", MAX "",
  // MAX "nat-max", MAX "nat-later" the unit is "nat-max".
  for (const auto& entry : reader.nativeAdConfigs()) {
    if (entry.ad_type == "MAX" && !entry.ad_unitID.empty()) {
      unit = entry.ad_unitID;
      break;
    }
  }
  // Nothing was requested from MAX here, so no failure callback follows and no reload is
  // scheduled; another attempt needs a new call.
  if (unit.empty()) {
    KVLogUtils::warning(kTag, "📰 [MAX Native] ❌ 配置中未找到 MAX 原生广告位，跳过加载");
    guarded([&] {
      Json event = baseSet("");
      // The manager's own codes are strings, while codes that come from MAX are passed on as
      // numbers.
      event["w_error_code"] = "400";
      event["w_error_msg"] = kNoUnitMessage;
      OVAdEvents::track(OVAdEvents::FillFail, event);
    });
    const std::string scene = reportScene();
    tellDelegate("ovAdManager:didFailToLoadNativeForScene:error:", [&](OVAdDelegate& d) {
      d.didFailToLoadNativeForScene(nullptr, scene,
                                    Error::withDescription(kErrorDomain, 400, kNoUnitMessage));
    });
    isLoadNativeAd_ = false;
    return;
  }

  nativeAdLoader_ = MANativeAdLoader::make(unit);
  // shared_from_this needs an owning shared_ptr, so a load can't be started from the constructor.
  nativeAdLoader_->setNativeAdDelegate(
      std::static_pointer_cast<platform::vendors::max::MANativeAdDelegate>(shared_from_this()));
  KVLogUtils::info(kTag, "📰 [MAX Native] 开始加载原生广告: %@", unit);
  // Tracked before loadAd, so the request is on record ahead of its outcome.
  guarded([&] { OVAdEvents::track(OVAdEvents::FillRequest, baseSet(unit)); });
  nativeAdLoader_->loadAd();
}

void OrvaneMAXNativeADManager::didLoadNativeAd(const std::shared_ptr<MANativeAdView>& view,
                                               const MAAd& ad) {
  // State is updated before the delegate is told, so a delegate that asks or renders from its
  // callback already finds the new ad. The view passed in is only held until renderNativeAd puts
  // the template in its place.
  nativeAd_ = ad;
  nativeAdView_ = view;
  isLoadNativeAd_ = true;
  hasShowAd_ = false;
  // Clearing the show record lets a new ad of the same unit report its show again.
  lastRenderedAdUnitId_.clear();
  guarded([&] {
    Json event = baseSet(ad.adUnitIdentifier);
    event["w_revenue"] = ad.revenue;
    OVAdEvents::track(OVAdEvents::FillSuccess, event);
  });
  const std::string scene = reportScene();
  const std::string adId = unitOrUnknown(ad.adUnitIdentifier);
  tellDelegate("ovAdManager:didLoadNativeForScene:adId:",
               [&](OVAdDelegate& d) { d.didLoadNativeForScene(nullptr, scene, adId); });
  // Checked after the delegate call, because the delegate may have closed or destroyed the ad in
  // it.
  if (containerView_ && !isUserClosed_) {
    KVLogUtils::info(kNativeTag, "📰 [MAX Native] 检测到待展示请求，立即渲染广告");
    renderNativeAd();
  }
}

void OrvaneMAXNativeADManager::didFailToLoadNativeAdForAdUnitIdentifier(
    const std::string& adUnitIdentifier, const MAError& error) {
  const std::string message = messageOr(error, "Unknown error");
  KVLogUtils::error(kNativeTag, "📰 [MAX Native] 原生广告加载失败: %@, 错误码: %ld", message,
                    error.code);
  // The container is left alone, so a later successful reload can still fill it.
  isLoadNativeAd_ = false;
  guarded([&] {
    Json event = baseSet(adUnitIdentifier);
    event["w_error_code"] = error.code;
    event["w_error_msg"] = message;
    OVAdEvents::track(OVAdEvents::FillFail, event);
  });
  const std::string scene = reportScene();
  tellDelegate("ovAdManager:didFailToLoadNativeForScene:error:", [&](OVAdDelegate& d) {
    d.didFailToLoadNativeForScene(nullptr, scene,
                                  Error::withDescription(kErrorDomain, error.code, message));
  });
  // One reload waits at a time: this failure's replaces any earlier one.
  reloadTimer_.cancel();
  // The delay is the same after each failure, with no back-off. The weak capture keeps the timer
  // from extending the manager's life.
  reloadTimer_ = platform::dispatch::mainQueue().after(
      std::chrono::duration_cast<platform::dispatch::Duration>(
          std::chrono::duration<double>(kReloadDelaySeconds)),
      [weak = weak_from_this()] {
        auto self = weak.lock();
        // The flag is read when the timer fires, so closing during the wait ends the chain.
        if (!self || self->isUserClosed_) return;
        KVLogUtils::info(kTag, "📰 [MAX Native] 5秒后重新加载原生广告");
        self->loadNativeAd();
      });
}

// Showing.

void OrvaneMAXNativeADManager::renderAdToContainer(
    const std::shared_ptr<platform::ui::View>& container) {
  ORVANE_ASSERT_MAIN_THREAD();
  // Counted before the container is checked, so a null container yields both a request and a
  // failure.
  guarded([&] { OVAdEvents::track(OVAdEvents::ShowRequest, baseSet(heldUnit())); });
  if (!container) {
    KVLogUtils::warning(kTag, "📰 [MAX Native] ❌ 容器视图为空，无法渲染广告");
    guarded([&] {
      Json event = baseSet(heldUnit());
      event["w_error_code"] = "4002";
      event["w_error_msg"] = "Container view is nil";
      OVAdEvents::track(OVAdEvents::ShowFail, event);
    });
    return;
  }
  // Replaces any earlier container, and is held until destroyNativeAd or the next hand-over.
  containerView_ = container;
  if (nativeAd_) {
    renderNativeAd();
  } else {
    KVLogUtils::info(kTag, "📰 [MAX Native] 广告尚未加载，等待加载完成后渲染");
  }
}

// Builds a fresh template for each render, lets the loader fill it with the ad, then attaches it
// and reports. It returns before changing any view if the ad, the container or the template is
// missing.
void OrvaneMAXNativeADManager::renderNativeAd() {
  auto templateView = nativeAd_ && containerView_
                          ? MANativeAdView::loadNibNamed(MANativeAdView::kNibName)
                          : nullptr;
  // A missing template is as good as no ad: nothing can be shown.
  if (!templateView) {
    KVLogUtils::warning(kTag, "📰 [MAX Native] ❌ 无法渲染：广告或容器为空");
    guarded([&] {
      Json event = baseSet(heldUnit());
      event["w_error_code"] = "4001";
      event["w_error_msg"] = "Native ad or container unavailable";
      OVAdEvents::track(OVAdEvents::ShowFail, event);
    });
    return;
  }
  // Without this, rendering into a second container would leave the old template visible in the
  // first.
  if (nativeAdView_) nativeAdView_->removeFromSuperview();
  nativeAdView_ = templateView;
  if (nativeAdLoader_) nativeAdLoader_->renderNativeAdView(nativeAdView_, *nativeAd_);
  containerView_->addSubview(nativeAdView_);
  // The pins refer to the superview, hence addSubview comes first. Default pins mean inset 0 on
  // all four edges.
  platform::ui::LayoutPins pins;
  pins.top = platform::ui::Pin{};
  pins.leading = platform::ui::Pin{};
  pins.trailing = platform::ui::Pin{};
  pins.bottom = platform::ui::Pin{};
  nativeAdView_->pin(pins);
  KVLogUtils::info(kTag, "📰 [MAX Native] ✅ 原生广告渲染完成");

  const std::string unit = nativeAd_->adUnitIdentifier;
  // True only for a repeat render of the same loaded ad: the first render of "nat-max" stores the
  // id and reports, the second finds it and skips the events. The delegate is told both times.
  if (hasShowAd_ && !lastRenderedAdUnitId_.empty() && lastRenderedAdUnitId_ == unit) {
    KVLogUtils::info(kTag, "📰 [MAX Native] 原生广告已展示，跳过重复成功/完成上报: %@", unit);
  } else {
    hasShowAd_ = true;
    lastRenderedAdUnitId_ = unit;
    guarded([&] {
      OVAdEvents::track(OVAdEvents::ShowSuccess, baseSet(unit));
      OVAdEvents::track(OVAdEvents::ShowCompleted, baseSet(unit));
      OVAdEvents::track(OVAdEvents::NativeShow,
                        OVAdEvents::formatShow(reportScene(), nativeAd_->revenue));
      OrvaneMAXManager::trackAppLovinEvent("ad_view", maxEventParameters());
    });
  }
  const std::string scene = reportScene();
  const std::string adId = unitOrUnknown(unit);
  tellDelegate("ovAdManager:didShowNativeForScene:adId:",
               [&](OVAdDelegate& d) { d.didShowNativeForScene(nullptr, scene, adId); });
}

// A click changes no state. The w_ event names the ad from the callback, the AppLovin event the
// held one.
void OrvaneMAXNativeADManager::didClickNativeAd(const MAAd& ad) {
  guarded([&] {
    OVAdEvents::track(OVAdEvents::ShowClick, baseSet(ad.adUnitIdentifier));
    OrvaneMAXManager::trackAppLovinEvent("ad_clicked", maxEventParameters());
  });
  const std::string scene = reportScene();
  const std::string adId = unitOrUnknown(ad.adUnitIdentifier);
  tellDelegate("ovAdManager:didClickNativeForScene:adId:",
               [&](OVAdDelegate& d) { d.didClickNativeForScene(nullptr, scene, adId); });
}

// Also takes the container itself off its parent, so the next show needs a new hand-over. Scene,
// delegate, the user-closed flag and a waiting reload are left untouched.
void OrvaneMAXNativeADManager::destroyNativeAd() {
  KVLogUtils::info(kTag, "📰 [MAX Native] 💥 销毁原生广告");
  if (containerView_) containerView_->removeFromSuperview();
  containerView_.reset();
  if (nativeAdView_) nativeAdView_->removeFromSuperview();
  nativeAdView_.reset();
  nativeAd_.reset();
  nativeAdLoader_.reset();
  isLoadNativeAd_ = false;
  hasShowAd_ = false;
  lastRenderedAdUnitId_.clear();
}

std::shared_ptr<platform::ui::ViewController> OrvaneMAXNativeADManager::topMostViewController() {
  auto window = platform::ui::ApplicationWindows::keyWindow();
  auto controller = window ? window->rootViewController() : nullptr;
  // Ends at the controller that presents nothing; without a key window or root controller the
  // result is null.
  while (controller && controller->presentedViewController()) {
    controller = controller->presentedViewController();
  }
  return controller;
}

}  // namespace orvane

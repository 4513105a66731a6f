// The facade's per-format ad operations, routed to the managers of the active mediation service,
// and the position-based native ad with its container.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Layout.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "sdk/ads/ironsource/OVInterstitialManager.h"
#include "sdk/ads/ironsource/OVNativeAdManager.h"
#include "sdk/ads/ironsource/OVRewardedVideoManager.h"
#include "sdk/ads/max/OrvaneMAXBannerManager.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXNativeADManager.h"
#include "sdk/ads/max/OrvaneMAXRewardedVideoManager.h"
#include "sdk/ads/strategy/OVNativeStrategyParser.h"
#include "sdk/facade/core/OVAdRoute.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAd;
// Stands in for an empty scene in the instance form of the rewarded show. The class form refuses
// an empty scene instead.
constexpr const char* kRewardedDefaultScene = "rewarded_video_show";
// Both manager names are looked up in the class registry at call time, so each must match the
// registered name letter for letter. A mismatch still compiles and ends in the skip warning of
// callManager.
constexpr const char* kSplashManager = "OrvaneMAXSplashManager";
constexpr const char* kIronSourceBanner = "OVBannerManager";

// For log lines. Any position other than 0 reads as "bottom".
const char* positionName(uint64_t position) { return position == 0 ? "top" : "bottom"; }

// An instance method of a class registered by name (a manager another area builds); a logged
// no-op while it is missing.
void callManager(const char* className, const std::string& selector,
                 const std::vector<Json>& args = {}) {
  // The selector is matched as a whole string, with its leading "-" and, where there is an
  // argument, its trailing colon, as in "-setSplashAdDisable:".
  platform::ClassRegistry& registry = platform::ClassRegistry::shared();
  if (!registry.responds(className, selector)) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] 未找到%@ %@，跳过", std::string(className),
                        selector);
    return;
  }
  // The answer of the called method is dropped, so this helper fits operations without a result.
  registry.call(className, selector, args);
}

// The remove-ads check that comes first in every show operation with a type.
bool removed(const OrvaneSDKPublic& facade, int64_t type, const char* operation) {
  // True means the caller must stop, the same sense as in the two argument checks below. Nothing
  // but a log line is written here, so an operation that owes its caller an answer has to send the
  // refusal itself, as showInterstitial does.
  if (!facade.isRemoveAd(type)) return false;
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] %@ 已开启免广告，跳过 %@",
                   OrvaneSDKPublic::adBanTypeToString(type), std::string(operation));
  return true;
}

// Reads as "was it empty, and therefore refused": true after logging the error, false when the
// operation may go on.
bool emptyArgument(const std::string& value, const char* what, const char* operation) {
  if (!value.empty()) return false;
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ %@: %@不能为空", std::string(operation),
                    std::string(what));
  return true;
}

// A template so that view controllers and container views share one check. It tests the pointer
// alone, not the state of the object behind it.
template <class T>
bool nilArgument(const std::shared_ptr<T>& value, const char* what, const char* operation) {
  if (value) return false;
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ %@: %@为空", std::string(operation),
                    std::string(what));
  return true;
}

// A readiness operation by placement: NO for an empty placement and without a service;
// IronSource answers NO without asking (with its line, a warning where it has no such ads), MAX
// asks its manager.
bool placementReadiness(const OrvaneSDKPublic& facade, const std::string& placementId,
                        const char* operation, const char* ironSourceLine,
                        const std::function<bool()>& askMAX, bool ironSourceWarns = false) {
  // Checked ahead of the routing, so an empty placement leaves its own error line and the service
  // is not looked up for it.
  if (emptyArgument(placementId, "广告位ID", operation)) return false;
  switch (OVRouteAdRequest(facade.activeSDKType(), operation)) {
    case OVAdRoute::IronSource:
      if (ironSourceWarns) {
        KVLogUtils::warning(kTag, ironSourceLine);
      } else {
        KVLogUtils::info(kTag, ironSourceLine);
      }
      return false;
    case OVAdRoute::MAX:
      // The placement is not handed on: the answer covers whatever the MAX manager holds, so two
      // different non-empty placements get the same one.
      return askMAX();
    // No service and an unsupported one both end here as not ready.
    default:
      return false;
  }
}

// An operation without an answer: the call of the active service; the routing logs the rest.
void routeCall(const OrvaneSDKPublic& facade, const char* operation,
               const std::function<void()>& ironSource, const std::function<void()>& max) {
  // At most one of the two callbacks runs, and it runs before this returns. With no service or an
  // unsupported one neither does, and the caller isn't told, so operations that must answer a
  // refusal do their own routing instead.
  switch (OVRouteAdRequest(facade.activeSDKType(), operation)) {
    case OVAdRoute::IronSource:
      ironSource();
      return;
    case OVAdRoute::MAX:
      max();
      return;
    default:
      return;
  }
}

}  // namespace

// Refusals.

void OrvaneSDKPublic::refuseRewardedVideo(const std::string& scene, const std::string& reason) {
  // The error and the scene are captured by reference in the callback, so it has to run before
  // this method returns. The selector string and the method called in the lambda name the same
  // delegate callback; change them together.
  const Error error = OVAdRefusalError(reason);
  OVAdDelegate::send(adDelegate(),
                     "ovAdManager:didFailToShowRewardedVideoForScene:error:", [&](OVAdDelegate& d) {
                       d.didFailToShowRewardedVideoForScene(this, scene, error);
                     });
}

// Same pattern as the rewarded refusal. The scene comes from the caller because the interstitial
// operation has no scene parameter of its own.
void OrvaneSDKPublic::refuseInterstitial(const std::string& scene, const std::string& reason) {
  const Error error = OVAdRefusalError(reason);
  OVAdDelegate::send(adDelegate(),
                     "ovAdManager:didFailToShowInterstitialForScene:error:", [&](OVAdDelegate& d) {
                       d.didFailToShowInterstitialForScene(this, scene, error);
                     });
}

// Unlike the two refusals above, this one takes an error code, so the delegate can tell an empty
// scene, no service and an unsupported service apart without reading the text.
void OrvaneSDKPublic::refuseNative(const std::string& scene, uint64_t position, int64_t code,
                                   const std::string& reason) {
  const Error error = Error::withDescription(kErrorDomain, code, reason);
  OVAdDelegate::send(adDelegate(), "onNativeShowFail:position:error:", [&](OVAdDelegate& d) {
    d.onNativeShowFail(scene, position, error);
  });
}

// Rewarded video.

void OrvaneSDKPublic::showRewardedVideo(
    const std::string& placementId,
    const std::shared_ptr<platform::ui::ViewController>& viewController, const std::string& scene) {
  constexpr const char* kOperation = "showRewardedVideo:viewController:scene:";
  // Settled before the checks so that refusals carry it too: with scene "" and an empty placement
  // the delegate hears a failure for "rewarded_video_show", not for an empty name.
  const std::string shownScene = scene.empty() ? kRewardedDefaultScene : scene;
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 展示激励视频: placement=%@ scene=%@", placementId,
                   shownScene);
  // Each early return below is paired with a refusal, because a game waiting for the outcome of a
  // rewarded video would otherwise hear nothing. The placement and controller only gate the show;
  // the managers are given the scene.
  if (emptyArgument(placementId, "广告位ID", kOperation)) {
    refuseRewardedVideo(shownScene, "广告位ID不能为空");
    return;
  }
  if (nilArgument(viewController, "视图控制器", kOperation)) {
    refuseRewardedVideo(shownScene, "视图控制器为空");
    return;
  }
  // Read once and used for both the route and the refusal text, so the reason names the same value
  // that was routed.
  const std::optional<std::string> type = activeSDKType();
  const OVAdRoute route = OVRouteAdRequest(type, kOperation);
  if (route == OVAdRoute::IronSource) {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] IronSource 展示激励视频: %@", shownScene);
    OVRewardedVideoManager::shareRewardedVideoManager().showIrSourceRV(shownScene);
  } else if (route == OVAdRoute::MAX) {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] MAX 展示激励视频: %@", shownScene);
    OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager().showRewardedVideoForScene(
        shownScene);
  } else {
    // Reached with no service or an unsupported one. For type "admob" the reason is "不支持的SDK类型:
    // admob"; for an unset type it is "SDK类型配置为空".
    refuseRewardedVideo(shownScene, OVAdRouteRefusalReason(route, type));
  }
}

// On IronSource this is false even while its manager has a video ready;
// isRewardedVideoReadyForScene is the form that asks that manager.
bool OrvaneSDKPublic::isRewardedVideoReady(const std::string& placementId) {
  return placementReadiness(
      *this, placementId, "isRewardedVideoReady:", "[OrvaneSDKPublic] IronSource 激励视频未就绪",
      [] {
        return OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager().isLoadRewardedVideo();
      });
}

// Class form: it works on the shared instance, so both the active service and the delegate that
// hears a refusal are those of the shared facade.
void OrvaneSDKPublic::showRewardedVideoForScene(const std::string& scene) {
  constexpr const char* kOperation = "showRewardedVideoForScene:";
  OrvaneSDKPublic& facade = sharedInstance();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 按场景展示激励视频: %@", scene);
  // No default scene is filled in here. The refusal goes out with the empty scene it was given.
  if (emptyArgument(scene, "场景", kOperation)) {
    facade.refuseRewardedVideo(scene, "场景值不能为空");
    return;
  }
  const std::optional<std::string> type = facade.activeSDKType();
  const OVAdRoute route = OVRouteAdRequest(type, kOperation);
  if (route == OVAdRoute::IronSource) {
    OVRewardedVideoManager::shareRewardedVideoManager().showIrSourceRV(scene);
  } else if (route == OVAdRoute::MAX) {
    OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager().showRewardedVideoForScene(scene);
  } else {
    facade.refuseRewardedVideo(scene, OVAdRouteRefusalReason(route, type));
  }
}

// Takes a scene where the instance form takes a placement, and passes it to the manager of either
// service. That is why it does not go through placementReadiness, which answers for IronSource
// without asking.
bool OrvaneSDKPublic::isRewardedVideoReadyForScene(const std::string& scene) {
  constexpr const char* kOperation = "isRewardedVideoReadyForScene:";
  if (emptyArgument(scene, "场景", kOperation)) return false;
  switch (OVRouteAdRequest(sharedInstance().activeSDKType(), kOperation)) {
    case OVAdRoute::IronSource:
      return OVRewardedVideoManager::shareRewardedVideoManager().isRewardedVideoReadyForScene(
          scene);
    case OVAdRoute::MAX:
      return OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager()
          .isRewardedVideoReadyForScene(scene);
    default:
      return false;
  }
}

// Interstitial.

void OrvaneSDKPublic::showInterstitial(
    const std::string& placementId,
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
  constexpr const char* kOperation = "showInterstitial:viewController:";
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 展示插屏: placement=%@", placementId);
  // The scene the refusal names: the one each manager shows by default.
  const std::optional<std::string> type = activeSDKType();
  // Needed before the first check, since even the remove-ads refusal names a scene. Only the exact
  // type "MAX" picks the MAX default; an unset type compares unequal and, like "admob" or "is",
  // gets the IronSource default.
  const std::string scene = type == std::optional<std::string>("MAX")
                                ? OrvaneMAXInterstitialManager::kDefaultScene
                                : OVInterstitialManager::kDefaultScene;
  // Comes before the argument checks, so with ads removed and an empty placement the delegate
  // hears one refusal, the remove-ads one. This is the one show operation that answers the
  // delegate when ads are removed.
  if (removed(*this, OVRemoveAdTypeInterstitial, kOperation)) {
    refuseInterstitial(scene, "插屏广告已开启免广告");
    return;
  }
  if (emptyArgument(placementId, "广告位ID", kOperation)) {
    refuseInterstitial(scene, "广告位ID不能为空");
    return;
  }
  if (nilArgument(viewController, "视图控制器", kOperation)) {
    refuseInterstitial(scene, "视图控制器为空");
    return;
  }
  // Uses the type read at the top, so the scene, the route and the refusal reason all follow from
  // a single reading.
  const OVAdRoute route = OVRouteAdRequest(type, kOperation);
  if (route == OVAdRoute::IronSource) {
    OVInterstitialManager::shareInterstitialManager().showInterstitial();
  } else if (route == OVAdRoute::MAX) {
    OrvaneMAXInterstitialManager::sharedInterstitialManager().showInterstitial();
  } else {
    refuseInterstitial(scene, OVAdRouteRefusalReason(route, type));
  }
}

bool OrvaneSDKPublic::isInterstitialReady(const std::string& placementId) {
  return placementReadiness(
      *this, placementId, "isInterstitialReady:", "[OrvaneSDKPublic] IronSource 插屏未就绪", [] {
        return OrvaneMAXInterstitialManager::sharedInterstitialManager().isLoadInterstitial();
      });
}

// Splash.

void OrvaneSDKPublic::showSplash(
    const std::string& placementId,
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
  constexpr const char* kOperation = "showSplash:viewController:";
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 展示开屏: placement=%@", placementId);
  // The refusals of this operation end in log lines; no delegate callback follows any of these
  // three returns.
  if (removed(*this, OVRemoveAdTypeSplash, kOperation)) return;
  if (emptyArgument(placementId, "广告位ID", kOperation)) return;
  if (nilArgument(viewController, "视图控制器", kOperation)) return;
  // The MAX splash manager is reached by name through the registry. If no class is registered
  // under that name the show is skipped with a warning.
  routeCall(
      *this, kOperation,
      [] {
        KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ IronSource 不支持开屏广告");
      },
      [] { callManager(kSplashManager, "-showSplash"); });
}

// False on every route. IronSource logs a warning because of the final true argument, and the MAX
// callback returns false without consulting the splash class. showSplash does not look at this
// answer.
bool OrvaneSDKPublic::isSplashReady(const std::string& placementId) {
  return placementReadiness(
      *this, placementId,
      "isSplashReady:", "[OrvaneSDKPublic] ⚠️ IronSource 不支持开屏广告",
      [] {
        KVLogUtils::info(kTag, "[OrvaneSDKPublic] MAX 开屏未就绪");
        return false;
      },
      true);
}

// No remove-ads check here: this changes a setting and shows nothing, so it goes through whether
// or not ads are removed.
void OrvaneSDKPublic::setSplashAdDisable(bool disable) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 设置开屏禁用: %@", disable ? "YES" : "NO");
  routeCall(
      *this, "setSplashAdDisable:",
      [] {
        KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ IronSource 不支持开屏设置");
      },
      [disable] { callManager(kSplashManager, "-setSplashAdDisable:", {Json(disable)}); });
}

// Banner.

void OrvaneSDKPublic::showBanner(const std::string& placementId,
                                 const std::shared_ptr<platform::ui::View>& containerView,
                                 OVBannerPosition /*position*/) {
  constexpr const char* kOperation = "showBanner:containerView:position:";
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 展示Banner: placement=%@", placementId);
  if (removed(*this, OVRemoveAdTypeBanner, kOperation)) return;
  if (emptyArgument(placementId, "广告位ID", kOperation)) return;
  if (nilArgument(containerView, "容器视图", kOperation)) return;
  // The two services are reached differently: the IronSource banner by class name through the
  // registry, the MAX one directly through its shared manager. Only the first can be skipped as
  // missing at run time.
  routeCall(
      *this, kOperation, [] { callManager(kIronSourceBanner, "-showBanner"); },
      [] { OrvaneMAXBannerManager::sharedBannerManager().showBanner(); });
}

bool OrvaneSDKPublic::isBannerReady(const std::string& placementId) {
  return placementReadiness(
      *this, placementId, "isBannerReady:", "[OrvaneSDKPublic] IronSource Banner未就绪",
      [] { return OrvaneMAXBannerManager::sharedBannerManager().isLoadBanner(); });
}

void OrvaneSDKPublic::hideBanner(const std::string& placementId) {
  constexpr const char* kOperation = "hideBanner:";
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 隐藏Banner: placement=%@", placementId);
  // There is no remove-ads check before this one, so a banner already on screen can still be taken
  // down after ads were removed.
  if (emptyArgument(placementId, "广告位ID", kOperation)) return;
  routeCall(
      *this, kOperation, [] { callManager(kIronSourceBanner, "-hideBanner"); },
      [] { OrvaneMAXBannerManager::sharedBannerManager().hideBanner(); });
}

// Native ad in the caller's container.

void OrvaneSDKPublic::showNativeAd(const std::string& placementId,
                                   const std::shared_ptr<platform::ui::View>& containerView,
                                   const std::shared_ptr<platform::ui::View>& /*adView*/) {
  constexpr const char* kOperation = "showNativeAd:containerView:adView:";
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 展示原生广告: placement=%@", placementId);
  if (removed(*this, OVRemoveAdTypeNative, kOperation)) return;
  if (emptyArgument(placementId, "广告位ID", kOperation)) return;
  if (nilArgument(containerView, "容器视图", kOperation)) return;
  // Either service is asked to load. The container set-up and the render call belong to the
  // position-based path, in performNativeAdShowWithScene.
  routeCall(
      *this, kOperation, [] { OVNativeAdManager::sharedInstance().loadNativeAd(); },
      [] { OrvaneMAXNativeADManager::sharedNativeADManager().loadNativeAd(); });
}

bool OrvaneSDKPublic::isNativeAdReady(const std::string& placementId) {
  return placementReadiness(
      *this, placementId, "isNativeAdReady:", "[OrvaneSDKPublic] IronSource 原生广告未就绪",
      [] { return OrvaneMAXNativeADManager::sharedNativeADManager().isLoadNativeAd(); });
}

// The answer is null JSON on each path, so callers must be ready for null. The route decides only
// whether the failure line is logged.
Json OrvaneSDKPublic::getNativeAdData(const std::string& placementId) {
  constexpr const char* kOperation = "getNativeAdData:";
  if (emptyArgument(placementId, "广告位ID", kOperation)) return nullptr;
  const OVAdRoute route = OVRouteAdRequest(activeSDKType(), kOperation);
  if (route == OVAdRoute::IronSource || route == OVAdRoute::MAX) {
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 获取原生广告数据失败: %@", placementId);
  }
  return nullptr;
}

// Native ad by position.

OVNativeAdForwarder& OrvaneSDKPublic::nativeAdForwarder() {
  // Built on first use and then kept in the member. That member is what keeps it alive, because
  // the managers are handed a weak pointer to it.
  if (!nativeAdForwarder_) {
    // The facade owns the forwarder and the forwarder owns this callback, so a strong pointer here
    // would form a cycle and neither would be freed. The facade must itself be held by a
    // shared_ptr, or the weak pointer is empty and the callback yields null.
    const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
    nativeAdForwarder_ = std::make_shared<OVNativeAdForwarder>([weak] {
      // Looked up on each call, so a delegate replaced after the forwarder was built is still the
      // one that gets the events.
      auto self = weak.lock();
      return self ? self->adDelegate() : nullptr;
    });
  }
  return *nativeAdForwarder_;
}

void OrvaneSDKPublic::showNative(const std::string& scene, OVNativeAdPosition position) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 展示原生广告: scene=%@ position=%@", scene,
                   positionName(position));
  // A show dropped for removed ads or a disabled scene ends with a log line and no callback. An
  // empty scene, by contrast, is answered through onNativeShowFail.
  if (removed(*this, OVRemoveAdTypeNative, "showNative:position:")) return;
  if (scene.empty()) {
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ showNative:position: 场景值不能为空");
    refuseNative(scene, position, kNativeEmptySceneCode, "场景值不能为空");
    return;
  }
  OVNativeStrategyParser& strategies = OVNativeStrategyParser::sharedParser();
  if (!strategies.isNativeEnabledForScene(scene)) {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 场景 %@ 的原生广告已关闭", scene);
    return;
  }
  // Only a position the scene's settings really hold overrides the caller's: the reader answers
  // "bottom" for none.
  const Json settings = strategies.getAllNativeStrategies().value(scene, Json::object());
  // The iterator points into the local copy of the settings, which outlives its use. Settings that
  // aren't an object yield end() and leave the caller's position alone.
  const auto given = settings.is_object() ? settings.find("position") : settings.end();
  if (settings.is_object() && given != settings.end() && given->is_string() &&
      !given->get_ref<const std::string&>().empty()) {
    // With "top" in the settings, a caller asking for the bottom gets the top. A number, an empty
    // string or a word such as "left" changes nothing.
    const std::string& strategyPosition = given->get_ref<const std::string&>();
    if (strategyPosition == "top") {
      position = OVNativeAdPositionTop;
    } else if (strategyPosition == "bottom") {
      position = OVNativeAdPositionBottom;
    }
  }
  const int64_t wait = strategies.getNativeWaitTimeForScene(scene);
  // In whole seconds. Zero or a negative wait shows at once, inside this call; a wait of 3 queues
  // the show on the main queue for three seconds later.
  if (wait < 1) {
    performNativeAdShowWithScene(scene, position);
    return;
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 原生广告 %ld 秒后展示: %@", wait, scene);
  // Held weakly so that a waiting show does not keep the facade alive. Scene and the already
  // overridden position are copied into the task, as the parameters are gone when it runs.
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // Drops the handles of shows that already ran, so the list does not grow with each delayed show.
  std::erase_if(pendingNativeShows_,
                [](const platform::dispatch::DelayedTask& task) { return !task.isPending(); });
  // The handle is kept because hideNative needs it to cancel the show.
  pendingNativeShows_.push_back(
      platform::dispatch::mainQueue().after(std::chrono::seconds(wait), [weak, scene, position] {
        if (auto self = weak.lock()) self->performNativeAdShowWithScene(scene, position);
      }));
}

void OrvaneSDKPublic::performNativeAdShowWithScene(const std::string& scene,
                                                   OVNativeAdPosition position) {
  constexpr const char* kOperation = "performNativeAdShowWithScene:position:";
  // Read when the show runs, not when it was requested: if the service changes during the wait,
  // the ad goes to the new one.
  const std::optional<std::string> type = activeSDKType();
  const OVAdRoute route = OVRouteAdRequest(type, kOperation);
  // The two failed routes are told apart here, as each has its own error code for the delegate.
  if (route == OVAdRoute::NoService) {
    refuseNative(scene, position, kNativeNoServiceCode, "SDK类型配置为空");
    return;
  }
  if (route == OVAdRoute::Unsupported) {
    refuseNative(scene, position, kNativeUnsupportedServiceCode,
                 OVAdRouteRefusalReason(route, type));
    return;
  }
  OVNativeAdForwarder& forwarder = nativeAdForwarder();
  // Must precede the load. loadNativeAd can fail before it returns, and currentRequestFailed,
  // asked just after it, has to speak of this request and not of an earlier one.
  forwarder.beginRequest();
  // Relies on the nativeAdForwarder() call above having filled the member. The managers thus
  // report to the forwarder, which passes events to the game's delegate.
  const std::weak_ptr<OVAdDelegate> delegate = nativeAdForwarder_;
  std::shared_ptr<platform::ui::View> container;
  if (route == OVAdRoute::IronSource) {
    OVNativeAdManager& manager = OVNativeAdManager::sharedInstance();
    // Delegate and scene are set before the load, so a failure reported from within loadNativeAd
    // already reaches the forwarder and belongs to the right scene.
    manager.setDelegate(delegate);
    manager.setCurrentScene(scene);
    manager.loadNativeAd();
    // A load that failed at once leaves no container behind.
    if (!forwarder.currentRequestFailed())
      container = createNativeContainerViewForPosition(position);
    // The container is null after an immediate failure and also when no top view controller was
    // found; in both cases nothing is rendered.
    if (container) manager.renderAdToContainer(container);
  } else {
    // The same steps in the same order as for IronSource; a change to one branch usually belongs
    // in the other as well.
    OrvaneMAXNativeADManager& manager = OrvaneMAXNativeADManager::sharedNativeADManager();
    manager.setDelegate(delegate);
    manager.setCurrentScene(scene);
    manager.loadNativeAd();
    if (!forwarder.currentRequestFailed())
      container = createNativeContainerViewForPosition(position);
    if (container) manager.renderAdToContainer(container);
  }
  // Logged after an immediate failure too, so this line proves that the load was asked for, not
  // that an ad is visible.
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] %@ 原生广告请求已发出: scene=%@ position=%@",
                   route == OVAdRoute::IronSource ? "IronSource" : "MAX", scene,
                   positionName(position));
}

// Returns a new empty container already attached to the top controller's view and recorded with
// the forwarder, or null if there is no such controller. The managers fill it later through
// renderAdToContainer.
std::shared_ptr<platform::ui::View> OrvaneSDKPublic::createNativeContainerViewForPosition(
    OVNativeAdPosition position) {
  const std::shared_ptr<platform::ui::ViewController> top = topMostViewController();
  if (!top) {
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 未找到顶层视图控制器，无法创建原生广告容器");
    return nullptr;
  }
  OVNativeAdForwarder& forwarder = nativeAdForwarder();
  // Takes away the container of an earlier show at the same position, so repeated shows do not
  // stack views on top of each other.
  forwarder.removeContainerAt(position);
  auto container = std::make_shared<platform::ui::View>();
  // Without this the view's autoresizing mask would produce constraints of its own that conflict
  // with the pins below.
  container->setTranslatesAutoresizingMaskIntoConstraints(false);
  container->setBackgroundColor(platform::ui::Color::clear());
  // Lets the rounded corners cut off the ad content placed inside as well, not just the
  // container's own background.
  container->setClipsToBounds(true);
  container->setCornerRadius(kNativeContainerCornerRadius);
  const std::shared_ptr<platform::ui::View> view = top->view();
  // Has to come before the pins, which refer to the superview and its safe area.
  view->addSubview(container);
  platform::ui::LayoutPins pins;
  const platform::ui::Pin edge{kNativeContainerInset, platform::ui::PinAnchor::SafeArea};
  // Only one vertical edge is pinned, as the height is fixed; pinning both would over-determine
  // the layout. The safe area keeps that edge clear of system bars and cut-outs, while the sides
  // measure from the superview.
  if (position == OVNativeAdPositionTop) {
    pins.top = edge;
  } else {
    pins.bottom = edge;
  }
  pins.leading = platform::ui::Pin{kNativeContainerInset, platform::ui::PinAnchor::Superview};
  pins.trailing = platform::ui::Pin{kNativeContainerInset, platform::ui::PinAnchor::Superview};
  pins.height = kNativeContainerHeight;
  container->pin(pins);
  // Recorded so that the next show at this position, or hideNative, can find and remove it.
  forwarder.keepContainer(position, container);
  return container;
}

void OrvaneSDKPublic::hideNative(const std::string& scene) {
  constexpr const char* kOperation = "hideNative:";
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 隐藏原生广告: %@", scene);
  if (scene.empty()) {
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ hideNative: 场景值不能为空");
    return;
  }
  // A show still waiting would put the ad back after the game took it down.
  for (platform::dispatch::DelayedTask& task : pendingNativeShows_) task.cancel();
  // Every waiting show is cancelled, whatever its scene, since the handles carry none: hiding
  // scene A also stops a delayed show of scene B. This comes before the routing, so it takes
  // effect even with no service.
  pendingNativeShows_.clear();
  const OVAdRoute route = OVRouteAdRequest(activeSDKType(), kOperation);
  // With no service the method ends here, without onNativeRemoved. An unsupported service goes on:
  // no manager is called, but the containers are removed and the delegate is told.
  if (route == OVAdRoute::NoService) return;
  if (route == OVAdRoute::IronSource) {
    OVNativeAdManager::sharedInstance().destroyNativeAd();
  } else if (route == OVAdRoute::MAX) {
    OrvaneMAXNativeADManager::sharedNativeADManager().destroyNativeAd();
  }
  // The managers keep only the container they render into; the facade made the others.
  if (nativeAdForwarder_) nativeAdForwarder_->removeAllContainers();
  // Sent last, when the containers are already gone, and sent whether or not an ad was showing.
  OVAdDelegate::send(adDelegate(),
                     "onNativeRemoved:", [&](OVAdDelegate& d) { d.onNativeRemoved(scene); });
}

}  // namespace orvane

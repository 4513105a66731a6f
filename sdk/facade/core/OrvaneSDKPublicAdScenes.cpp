// Interstitials and banners by scene name or number: the facade's interstitial rules before the
// manager of the active service, and the banner operations through the banner scene router.

#include <map>
#include <memory>
#include <string>

#include "platform/system/UserDefaults.h"
#include "sdk/ads/ironsource/OVInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "sdk/ads/scenes/OVBannerStrategyParser.h"
#include "sdk/facade/core/OVAdRoute.h"
#include "sdk/facade/core/OVStandardUserScenes.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kInterstitialTag = KVLogTagInterstitial;
constexpr KVLogTag kBannerTag = KVLogTagBanner;

// The interstitial scene of each standard user scene that has one.
std::optional<std::string> interstitialSceneOf(const std::string& standardScene) {
  // The keys are only the SDK_ spellings. Aliases such as USER_LEVEL_WIN match because the caller
  // passes the result of OVNormalizedStandardUserScene, not the raw request. The map is static, so
  // it is built once, on the first call.
  static const std::map<std::string, std::string> table = {
      {"SDK_Level_Win", SCENE_INTER_LEVEL_WIN},
      {"SDK_Level_Lose", SCENE_INTER_LEVEL_FAIL},
      {"SDK_Level_Retry", SCENE_INTER_LEVEL_RETRY},
  };
  const auto found = table.find(standardScene);
  // An empty result means a standard scene without an interstitial, which the caller refuses. It
  // must stay distinct from a custom scene, which never gets as far as this lookup.
  if (found == table.end()) return std::nullopt;
  return found->second;
}

// Returns true when the caller must stop, and logs the operation name so that the failing entry
// point can be found. Nothing is sent to the ad delegate.
bool emptyScene(const std::string& scene, const char* operation) {
  if (!scene.empty()) return false;
  KVLogUtils::error(kBannerTag, "[OrvaneSDKPublic] ❌ %@: 场景值不能为空", std::string(operation));
  return true;
}

// Also returns true when the caller must stop. Only the show operations ask it; hide and destroy
// do not, so a banner shown before the switch was set can still be taken down.
bool bannersRemoved(const OrvaneSDKPublic& facade, const std::string& scene) {
  if (!facade.isRemoveAd(OVRemoveAdTypeBanner)) return false;
  KVLogUtils::info(kBannerTag, "[OrvaneSDKPublic] Banner已开启免广告，跳过场景: %@", scene);
  return true;
}

}  // namespace

// Interstitials.

std::string OrvaneSDKPublic::stringFromInterstitialScene(OVInterstitialScene scene) {
  // The default branch serves the win scene and every number outside the enum, so a cast 4 or -1
  // also yields SCENE_INTER_LEVEL_WIN and the result is never empty.
  switch (scene) {
    case OVInterstitialScene::LEVEL_FAIL:
      return SCENE_INTER_LEVEL_FAIL;
    case OVInterstitialScene::LEVEL_RETRY:
      return SCENE_INTER_LEVEL_RETRY;
    case OVInterstitialScene::LEVEL_WAIT:
      return SCENE_INTER_LEVEL_WAIT;
    default:
      return SCENE_INTER_LEVEL_WIN;
  }
}

// The checks run in a fixed order: remove-ads, global switch, empty name, standard scene mapping,
// level gate, service route. The first that fails answers the delegate and returns, so a refused
// request gets one failure from here. An empty name with remove-ads on is therefore reported as
// remove-ads, not as an empty scene.
void OrvaneSDKPublic::showInterstitialForScene(const std::string& requested) {
  constexpr const char* kOperation = "showInterstitialForScene:";
  KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 按场景展示插屏: %@",
                   requested.empty() ? std::string("未指定") : requested);
  if (isRemoveAd(OVRemoveAdTypeInterstitial)) {
    KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 插屏已开启免广告，跳过: %@", requested);
    refuseInterstitial(requested, "插屏广告已开启免广告");
    return;
  }
  if (KVSDKStartupConfigManager::sharedManager().isInterstitialGloballyDisabled()) {
    KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 插屏已全局关闭，跳过: %@", requested);
    refuseInterstitial(requested, "插屏广告已全局关闭");
    return;
  }
  if (requested.empty()) {
    KVLogUtils::error(kInterstitialTag, "[OrvaneSDKPublic] ❌ %@ 场景值不能为空",
                      std::string(kOperation));
    refuseInterstitial(requested, "场景值不能为空");
    return;
  }
  // Refusals up to the mapping name the scene as the host passed it; later ones name the mapped
  // scene. With an unsupported service, USER_LEVEL_RETRY is reported as SCENE_INTER_LEVEL_RETRY,
  // while USER_LEVEL_EXIT, which has no mapping, is reported under its own name.
  std::string scene = requested;
  // Three outcomes: USER_LEVEL_WIN becomes SCENE_INTER_LEVEL_WIN, USER_LEVEL_EXIT is a standard
  // scene with no entry and is refused, and MY_CUSTOM_SCENE is not a standard scene and goes on
  // unchanged.
  if (const std::optional<std::string> standard = OVNormalizedStandardUserScene(requested)) {
    const std::optional<std::string> mapped = interstitialSceneOf(*standard);
    if (!mapped) {
      KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 标准场景 %@ 没有插屏", requested);
      refuseInterstitial(requested, "该标准场景没有插屏: " + requested);
      return;
    }
    KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 标准场景 %@ → %@", requested, *mapped);
    scene = *mapped;
  } else {
    KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 自定义场景 %@，不经标准场景规则", scene);
  }
  // The level is read from the stored defaults, where showInterstitialForSceneEnum writes it. A
  // call by name is judged by whatever level was stored last.
  const int64_t level =
      platform::UserDefaults::standardUserDefaults().integerForKey(kInterstitialCurrentLevelKey);
  // The comparison uses the mapped name, so USER_LEVEL_LOSE meets the same gate as
  // SCENE_INTER_LEVEL_FAIL. Retry, wait and custom scenes skip the gate and go straight to
  // routing.
  if (scene == SCENE_INTER_LEVEL_WIN || scene == SCENE_INTER_LEVEL_FAIL) {
    if (!shouldTriggerInterstitialForScene(scene, level)) {
      KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 未满足插屏触发条件，跳过: %@ level=%ld",
                       scene, level);
      // This failure is built here instead of through refuseInterstitial because it carries its
      // own code: the delegate sees -4 for unmet conditions and -5 for the other refusals, so a
      // host can tell them apart.
      const Error error = Error::withDescription(kErrorDomain, kInterstitialConditionsNotMetCode,
                                                 "未满足插屏触发条件");
      OVAdDelegate::send(
          adDelegate(), "ovAdManager:didFailToShowInterstitialForScene:error:",
          [&](OVAdDelegate& d) { d.didFailToShowInterstitialForScene(this, scene, error); });
      return;
    }
  }
  // The type is read once and kept, since both the route and the text of a refusal, such as the
  // one for the unsupported name "Max", must speak of the same value.
  const std::optional<std::string> type = activeSDKType();
  const OVAdRoute route = OVRouteAdRequest(type, kOperation);
  if (route == OVAdRoute::IronSource) {
    // Once a manager has taken the request, the facade sends nothing more; the outcome is the
    // manager's to report.
    OVInterstitialManager::shareInterstitialManager().showInterAd(scene);
  } else if (route == OVAdRoute::MAX) {
    OrvaneMAXInterstitialManager::sharedInterstitialManager().showInterAd(scene);
  } else {
    refuseInterstitial(scene, OVAdRouteRefusalReason(route, type));
  }
}

// Asks neither the remove-ads switch, the global switch nor the level gate, so true does not
// promise that showInterstitialForScene will show anything. The scene only has to be non-empty:
// the MAX answer is the same for every name.
bool OrvaneSDKPublic::isInterstitialReadyForScene(const std::string& scene) {
  constexpr const char* kOperation = "isInterstitialReadyForScene:";
  if (scene.empty()) {
    KVLogUtils::error(kInterstitialTag, "[OrvaneSDKPublic] ❌ %@ 场景值不能为空",
                      std::string(kOperation));
    return false;
  }
  switch (OVRouteAdRequest(activeSDKType(), kOperation)) {
    case OVAdRoute::IronSource:
      KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] IronSource 插屏未就绪: %@", scene);
      return false;
    case OVAdRoute::MAX:
      return OrvaneMAXInterstitialManager::sharedInterstitialManager().isLoadInterstitial();
    default:
      return false;
  }
}

void OrvaneSDKPublic::showInterstitialForSceneEnum(
    OVInterstitialScene scene, const std::shared_ptr<platform::ui::ViewController>& /*vc*/,
    int64_t currentLevel, const std::shared_ptr<OVAdDelegate>& delegate) {
  KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 按场景编号展示插屏: scene=%lu level=%ld",
                   static_cast<uint64_t>(scene), currentLevel);
  if (delegate) {
    KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 已设置代理和关卡: level=%ld",
                     currentLevel);
  }
  // The level must be stored before the show, because the gate in showInterstitialForScene reads
  // it back from the defaults; in the other order a win scene would be judged by the previous
  // level. It stays stored even when the show is refused.
  platform::UserDefaults::standardUserDefaults().setInteger(currentLevel,
                                                            kInterstitialCurrentLevelKey);
  showInterstitialForScene(stringFromInterstitialScene(scene));
}

// The scene only appears in the log. Loading takes no scene, so preloading LEVEL_WAIT and
// LEVEL_WIN requests the same thing. Without a supported service the call ends without telling the
// delegate.
void OrvaneSDKPublic::preloadInterstitialForScene(OVInterstitialScene scene) {
  constexpr const char* kOperation = "preloadInterstitialForScene:";
  KVLogUtils::info(kInterstitialTag, "[OrvaneSDKPublic] 预加载插屏: %@",
                   stringFromInterstitialScene(scene));
  switch (OVRouteAdRequest(activeSDKType(), kOperation)) {
    case OVAdRoute::IronSource:
      OVInterstitialManager::shareInterstitialManager().loadInterstitial();
      return;
    case OVAdRoute::MAX:
      OrvaneMAXInterstitialManager::sharedInterstitialManager().loadInterstitial();
      return;
    default:
      return;
  }
}

// Banners.

std::string OrvaneSDKPublic::stringFromBannerScene(OVBannerScene scene) {
  // The default covers 0, the unused number 2 and anything past the last scene, such as 9. Since a
  // name always comes back, callers that start from a number need no empty check.
  switch (scene) {
    case OVBannerSceneLevelEnter:
      return "SCENE_BANNER_LEVEL_ENTER";
    case OVBannerSceneLevelWin:
      return "SCENE_BANNER_LEVEL_WIN";
    case OVBannerSceneLevelFail:
      return "SCENE_BANNER_LEVEL_FAIL";
    case OVBannerSceneGamePause:
      return "SCENE_BANNER_GAME_PAUSE";
    case OVBannerSceneMainMenu:
      return "SCENE_BANNER_MAIN_MENU";
    case OVBannerSceneShop:
      return "SCENE_BANNER_SHOP";
    case OVBannerSceneSettings:
      return "SCENE_BANNER_SETTINGS";
    default:
      return "SCENE_BANNER_INIT";
  }
}

std::string OrvaneSDKPublic::bannerPositionToString(OVBannerPosition position) {
  // The text is only used in log lines here; the router receives the enum value itself. Unknown
  // numbers read as "bottom".
  switch (position) {
    case OVBannerPosition::Top:
      return "top";
    case OVBannerPosition::BottomTop:
      return "bottom_top";
    default:
      return "bottom";
  }
}

void OrvaneSDKPublic::showBannerAd(const std::string& scene, OVBannerPosition position,
                                   bool enableShortScreenDetection) {
  KVLogUtils::info(kBannerTag, "[OrvaneSDKPublic] 展示Banner: scene=%@ position=%@ 短屏检测=%@",
                   scene, bannerPositionToString(position),
                   enableShortScreenDetection ? "YES" : "NO");
  // Remove-ads is asked before the empty check, so with the switch on an empty scene is logged as
  // a skip and not as an error.
  if (bannersRemoved(*this, scene)) return;
  if (emptyScene(scene, "showBannerAd:position:enableShortScreenDetection:")) return;
  OVBannerSceneManager::sharedManager().showBannerAd(scene, position, enableShortScreenDetection);
}

void OrvaneSDKPublic::showBannerForScene(const std::string& scene) {
  KVLogUtils::info(kBannerTag, "[OrvaneSDKPublic] 按场景展示Banner: %@", scene);
  if (bannersRemoved(*this, scene)) return;
  if (emptyScene(scene, "showBannerForScene:")) return;
  OVBannerSceneManager::sharedManager().showBannerForScene(scene);
}

void OrvaneSDKPublic::showBannerForScene(OVBannerScene number, OVBannerPosition position,
                                         bool enableShortScreenDetection,
                                         const std::shared_ptr<OVAdDelegate>& delegate) {
  const std::string scene = stringFromBannerScene(number);
  KVLogUtils::info(
      kBannerTag, "[OrvaneSDKPublic] 按场景编号展示Banner: scene=%@ position=%@ 短屏检测=%@", scene,
      bannerPositionToString(position), enableShortScreenDetection ? "YES" : "NO");
  if (delegate) {
    KVLogUtils::warning(
        kBannerTag,
        "[OrvaneSDKPublic] ⚠️ 忽略传入的代理：广告代理只能通过 setAdDelegate: "
        "设置");
  }
  // The overload by name holds the remove-ads check, so going through it keeps both forms under
  // the same rule.
  showBannerForScene(scene);
}

void OrvaneSDKPublic::hideBannerForScene(const std::string& scene) {
  KVLogUtils::info(kBannerTag, "[OrvaneSDKPublic] 隐藏Banner: %@", scene);
  if (emptyScene(scene, "hideBannerForScene:")) return;
  OVBannerSceneManager::sharedManager().hideBannerForScene(scene);
}

// Remove-ads is not consulted, so a banner can be ready while the show operations still skip it.
bool OrvaneSDKPublic::isBannerReadyForScene(const std::string& scene) {
  KVLogUtils::info(kBannerTag, "[OrvaneSDKPublic] 查询Banner是否就绪: %@", scene);
  if (emptyScene(scene, "isBannerReadyForScene:")) return false;
  return OVBannerSceneManager::sharedManager().isBannerReadyForScene(scene);
}

void OrvaneSDKPublic::destroyBannerForScene(const std::string& scene) {
  KVLogUtils::info(kBannerTag, "[OrvaneSDKPublic] 销毁Banner: %@", scene);
  if (emptyScene(scene, "destroyBannerForScene:")) return;
  OVBannerSceneManager::sharedManager().destroyBannerForScene(scene);
}

void OrvaneSDKPublic::preloadBannerForScene(OVBannerScene number) {
  const std::string scene = stringFromBannerScene(number);
  KVLogUtils::info(kBannerTag, "[OrvaneSDKPublic] 预加载Banner: %@", scene);
  OVBannerSceneManager::sharedManager().preloadBannerForScene(scene);
}

// The result is always a JSON object. An empty one stands for an empty scene name, for a scene
// without a strategy and for a stored value that is not an object; only the log tells them apart.
Json OrvaneSDKPublic::getBannerStrategyForScene(const std::string& scene) {
  if (emptyScene(scene, "getBannerStrategyForScene:")) return Json::object();
  const std::optional<Json> config =
      OVBannerStrategyParser::sharedParser().getBannerConfigForScene(scene);
  if (!config || !config->is_object()) {
    KVLogUtils::warning(kBannerTag, "[OrvaneSDKPublic] ⚠️ 场景 %@ 没有Banner策略", scene);
    return Json::object();
  }
  return *config;
}

// The conditions argument has no effect. The decision rests on the scene's own strategy and the
// router's current level: with a stored cur_level of 5, level 4 gives false and level 5 gives
// true, whatever the caller passes.
bool OrvaneSDKPublic::validateBannerConditions(const Json& /*conditions*/,
                                               const std::string& scene) {
  if (emptyScene(scene, "validateBannerConditions:forScene:")) return false;
  const int64_t level = OVBannerSceneManager::sharedManager().getCurrentLevel();
  const bool allowed = OVBannerStrategyParser::sharedParser().canShowBannerScene(scene, level, 0);
  KVLogUtils::info(kBannerTag, "[OrvaneSDKPublic] Banner条件校验: scene=%@ level=%ld 结果=%@",
                   scene, level, allowed ? "YES" : "NO");
  return allowed;
}

}  // namespace orvane

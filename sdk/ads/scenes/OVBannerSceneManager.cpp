/*
 * Routes banner operations by scene name to the IronSource or the MAX banner manager, chosen on
 * each call from the SDK type the facade reports as active. A show passes through the ad removal
 * switch, the scene's strategy and the last show time before it is routed; the other operations go
 * straight to the routing. Successful routes update the set of active scenes and the map of show
 * times, which the next show check reads. These members have no lock, and the routed operations
 * assert the main thread. Strategies are fetched once on construction.
 */
#include "sdk/ads/scenes/OVBannerSceneManager.h"

#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/dispatch/QueueAssert.h"
#include "sdk/ads/scenes/OVBannerManagerByName.h"
#include "sdk/ads/scenes/OVBannerStrategyParser.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/OVNativeStrategyParser.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAd;

using platform::ClassRegistry;

// Looked up by class name at each use and not kept. The result may be null, so callers test it
// first.
std::shared_ptr<OrvaneSDKPublicByName> facade() {
  return ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic");
}

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// The texts of one routed operation.
struct OperationTexts {
  const char* emptyScene;
  const char* noType;
  // Holds a %@ that is filled with the SDK type; the two texts above are logged without arguments.
  const char* otherType;
  const char* verb;
};

// The numbers are the values of Operation cast to int: 0 show, 1 hide, 2 ready, 3 preload, and the
// default destroy. Reordering that enum would pair operations with the wrong texts, and a new
// value would get the texts of destroy.
OperationTexts textsFor(int operation) {
  switch (operation) {
    case 0:
      return {"❌ Banner广告展示失败: 场景名称为空",
              "❌ Banner广告展示失败: sdk_config_sdk_type配置为空",
              "❌ Banner广告展示失败: 不支持的SDK类型 %@", "展示"};
    case 1:
      return {"❌ Banner广告隐藏失败: 场景名称为空",
              "❌ Banner广告隐藏失败: sdk_config_sdk_type配置为空",
              "❌ Banner广告隐藏失败: 不支持的SDK类型 %@", "隐藏"};
    case 2:
      return {"❌ 检查Banner广告状态失败: 场景名称为空",
              "❌ 检查Banner广告状态失败: sdk_config_sdk_type配置为空",
              "❌ Banner广告状态检查失败: 不支持的SDK类型 %@", "状态检查"};
    case 3:
      return {"❌ Banner广告预加载失败: 场景名称为空",
              "❌ Banner广告预加载失败: sdk_config_sdk_type配置为空",
              "❌ Banner广告预加载失败: 不支持的SDK类型 %@", "预加载"};
    default:
      return {"❌ Banner广告销毁失败: 场景名称为空",
              "❌ Banner广告销毁失败: sdk_config_sdk_type配置为空",
              "❌ Banner广告销毁失败: 不支持的SDK类型 %@", "销毁"};
  }
}

}  // namespace

OVBannerSceneManager::OVBannerSceneManager(Key) {
  KVLogUtils::info(kTag, "📱 [BannerSceneManager] Banner场景管理器初始化完成");
  initializeBannerStrategies();
}

// The completion captures nothing, so it does not depend on this object still being there when it
// runs. A failure is only logged.
void OVBannerSceneManager::initializeBannerStrategies() {
  KVLogUtils::info(kTag, "🔄 开始初始化Banner策略数据");
  OVBannerStrategyParser::sharedParser().fetchAndParseBannerStrategyWithCompletion(
      [](bool success, const std::optional<Error>& error) {
        if (success) {
          KVLogUtils::info(kTag, "✅ Banner策略初始化成功");
        } else {
          KVLogUtils::error(kTag, "❌ Banner策略初始化失败: %@",
                            error ? error->localizedDescription() : std::string("未知错误"));
        }
      });
}

// Tests the scene, then the SDK type, then the manager, and logs the first that fails. Position
// and short-screen flag matter to Show only. The ready field is filled by Ready only, so callers
// read routed first to tell "not ready" from "not asked".
OVBannerSceneManager::Routed OVBannerSceneManager::route(Operation operation,
                                                         const std::optional<std::string>& scene,
                                                         OVBannerPosition position,
                                                         bool shortScreen) {
  const OperationTexts texts = textsFor(static_cast<int>(operation));
  if (isEmpty(scene)) {
    KVLogUtils::error(kTag, texts.emptyScene);
    return {};
  }
  const auto sdk = facade();
  const std::optional<std::string> type = sdk ? sdk->activeSDKType() : std::nullopt;
  // A missing facade and a facade without a type end here alike, with the same message.
  if (isEmpty(type)) {
    KVLogUtils::error(kTag, texts.noType);
    return {};
  }
  KVLogUtils::info(kTag, "📋 当前SDK类型: %@", *type);
  Routed result;
  if (*type == "IS") {
    const auto manager = ClassRegistry::instance<OVBannerManagerByName>("OVBannerManager");
    if (!manager) {
      KVLogUtils::error(kTag, "❌ IronSource Banner管理器不可用");
      return {};
    }
    // This manager takes scenes as numbers, so a name outside the table reaches it as Init. The
    // MAX branch below passes the name on unchanged.
    const OVBannerSceneType number = bannerSceneFromString(scene);
    switch (operation) {
      case Operation::Show:
        manager->showBannerAd(number, position, shortScreen);
        break;
      case Operation::Hide:
        manager->hideBannerForScene(number);
        break;
      case Operation::Ready:
        result.ready = manager->isBannerReadyForScene(number);
        break;
      case Operation::Preload:
        manager->preloadBannerForScene(number);
        break;
      case Operation::Destroy:
        manager->destroyBannerForScene(number);
        break;
    }
    // Says that the call was made; apart from the readiness query the operations return nothing,
    // so the outcome is not known here.
    KVLogUtils::info(kTag, "✅ 调用IronSource Banner广告%@ - 场景: %@", std::string(texts.verb),
                     *scene);
  } else if (*type == "MAX") {
    const auto manager =
        ClassRegistry::instance<OrvaneMAXBannerManagerByName>("OrvaneMAXBannerManager");
    if (!manager) {
      KVLogUtils::error(kTag, "❌ MAX Banner管理器不可用");
      return {};
    }
    switch (operation) {
      case Operation::Show:
        manager->showBannerAd(*scene, position, shortScreen);
        break;
      case Operation::Hide:
        manager->hideBannerForScene(*scene);
        break;
      case Operation::Ready:
        result.ready = manager->isBannerReadyForScene(*scene);
        break;
      case Operation::Preload:
        manager->preloadBannerForScene(*scene);
        break;
      case Operation::Destroy:
        manager->destroyBannerForScene(*scene);
        break;
    }
    KVLogUtils::info(kTag, "✅ 调用MAX Banner广告%@ - 场景: %@", std::string(texts.verb), *scene);
  } else {
    KVLogUtils::error(kTag, texts.otherType, *type);
    return {};
  }
  // Set only once a manager has been called. It also tells callers that the scene is not empty,
  // which is why they dereference it without another test.
  result.routed = true;
  return result;
}

// Returns true when the request was handed to a banner manager, not when a banner is visible. The
// ad removal switch is read by the two void show methods before they come here; this one tests the
// manager's own switch, the scene and the strategy.
bool OVBannerSceneManager::showBannerForScene(const std::optional<std::string>& scene,
                                              OVBannerPosition position,
                                              bool enableShortScreenDetection) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!sceneManagerEnabled_) {
    KVLogUtils::info(kTag, "📱 [BannerSceneManager] 场景管理器已禁用，跳过Banner展示");
    return false;
  }
  KVLogUtils::info(kTag, "🏷️ 展示Banner广告 - 场景: %@, 位置: %ld, 短屏检测: %@",
                   scene.value_or("未指定"), static_cast<long>(position),
                   std::string(enableShortScreenDetection ? "启用" : "禁用"));
  // The request has been logged by now with a placeholder for a missing name, and no further error
  // is written.
  if (isEmpty(scene)) return false;
  if (!canShowBannerForScene(scene)) {
    KVLogUtils::warning(kTag, "⚠️ Banner展示条件不满足 - 场景: %@", *scene);
    return false;
  }
  if (!route(Operation::Show, scene, position, enableShortScreenDetection).routed) return false;
  // Recorded only after a successful route, so a refused or failed request neither marks the scene
  // active nor moves its last show time.
  activeBannerScenes_.insert(*scene);
  recordBannerShowForScene(scene);
  KVLogUtils::info(kTag, "✅ Banner展示请求成功 - 场景: %@", *scene);
  return true;
}

// The short form: position and short-screen detection come from the scene's strategy. The removal
// switch is read first, so with banners removed even an empty scene is logged as skipped rather
// than as an error.
void OVBannerSceneManager::showBannerForScene(const std::optional<std::string>& scene) {
  ORVANE_ASSERT_MAIN_THREAD();
  const auto sdk = facade();
  if (sdk && sdk->isRemoveAd(kRemoveAdTypeBanner)) {
    KVLogUtils::info(kTag, "🚫 Banner广告已被禁用，跳过展示 - 场景: %@", scene.value_or(""));
    return;
  }
  if (isEmpty(scene)) {
    KVLogUtils::error(kTag, "❌ Banner展示失败: 场景名称为空");
    return;
  }
  showBannerForScene(scene, getBannerPositionForScene(scene),
                     isShortScreenDetectionEnabledForScene(scene));
}

// Same checks as the short form, but the caller chooses the position and the detection, and the
// strategy's values for them are not read. The strategy can still refuse the show.
void OVBannerSceneManager::showBannerAd(const std::optional<std::string>& scene,
                                        OVBannerPosition position,
                                        bool enableShortScreenDetection) {
  ORVANE_ASSERT_MAIN_THREAD();
  const auto sdk = facade();
  if (sdk && sdk->isRemoveAd(kRemoveAdTypeBanner)) {
    KVLogUtils::info(kTag, "🚫 Banner广告已禁用，跳过展示 - 场景: %@", scene.value_or(""));
    return;
  }
  KVLogUtils::info(kTag, "📱 Banner广告展示请求 - 场景: %@, 位置: %ld", scene.value_or(""),
                   static_cast<long>(position));
  if (isEmpty(scene)) {
    KVLogUtils::error(kTag, "❌ Banner广告展示失败: 场景值为空");
    return;
  }
  showBannerForScene(scene, position, enableShortScreenDetection);
}

// The show time is kept on purpose of the interval check: a hidden scene still passes its last
// show to the next one.
void OVBannerSceneManager::hideBannerForScene(const std::optional<std::string>& scene) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!route(Operation::Hide, scene).routed) return;
  activeBannerScenes_.erase(*scene);
  KVLogUtils::info(kTag, "✅ Banner隐藏完成 - 场景: %@", *scene);
}

// False covers a failed route as well as a banner that is not ready; only an actual answer from
// the manager is logged as a state.
bool OVBannerSceneManager::isBannerReadyForScene(const std::optional<std::string>& scene) {
  ORVANE_ASSERT_MAIN_THREAD();
  const Routed result = route(Operation::Ready, scene);
  if (!result.routed) return false;
  KVLogUtils::info(kTag, "📋 Banner状态 - 场景: %@, 状态: %@", *scene,
                   std::string(result.ready ? "已准备" : "未准备"));
  return result.ready;
}

// Neither the strategy nor the removal switch is consulted, and the scene is not marked active.
// True means only that a manager received the call.
bool OVBannerSceneManager::preloadBannerForScene(const std::optional<std::string>& scene) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!route(Operation::Preload, scene).routed) return false;
  KVLogUtils::info(kTag, "%@ Banner预加载 - 场景: %@", std::string("✅"), *scene);
  return true;
}

// Unlike hiding, this also forgets the show time, so the next show check for the scene passes 0 as
// if it had never been shown.
void OVBannerSceneManager::destroyBannerForScene(const std::optional<std::string>& scene) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!route(Operation::Destroy, scene).routed) return;
  activeBannerScenes_.erase(*scene);
  sceneShowTimes_.erase(*scene);
  KVLogUtils::info(kTag, "✅ Banner销毁完成 - 场景: %@", *scene);
}

// Two gates in order: the ad_status switch of the general strategy, then the banner strategy with
// the current level and the last show time. It changes no state, so it may be called without a
// show following.
bool OVBannerSceneManager::canShowBannerForScene(const std::optional<std::string>& scene) {
  if (isEmpty(scene)) return false;
  const KVAdScene number = KVAdStrategyManager::sceneFromName(scene);
  const auto strategies = KVAdStrategyManager::sharedUnlessTearingDown();
  // During teardown there may be no strategy manager; the first gate is then skipped and the
  // banner strategy alone decides.
  if (strategies && !strategies->isAdEnabledForScene(number)) {
    KVLogUtils::warning(kTag, "🚫 Banner广告被策略(ad_status)禁用 - 场景: %@", *scene);
    return false;
  }
  const auto shown = sceneShowTimes_.find(*scene);
  // Seconds from the clock, or 0 for a scene with no recorded show.
  const double lastShow = shown == sceneShowTimes_.end() ? 0 : shown->second;
  const bool allowed =
      OVBannerStrategyParser::sharedParser().canShowBannerScene(scene, currentLevel_, lastShow);
  KVLogUtils::info(kTag, "🔍 Banner展示条件检查 - 场景: %@, 结果: %@", *scene,
                   std::string(allowed ? "满足" : "不满足"));
  return allowed;
}

void OVBannerSceneManager::updateCurrentLevel(int64_t level) {
  // Has no effect on banners already requested; the next show check uses it.
  currentLevel_ = level;
  KVLogUtils::info(kTag, "📊 更新当前关卡: %ld", static_cast<long>(level));
}

OVBannerPosition OVBannerSceneManager::getBannerPositionForScene(
    const std::optional<std::string>& scene) {
  const std::string position =
      OVBannerStrategyParser::sharedParser().getBannerPositionForScene(scene);
  if (position == "top") return OVBannerPosition::Top;
  if (position == "bottom_top") return OVBannerPosition::BottomTop;
  // An empty or unknown position falls back to the bottom, the same as "bottom".
  return OVBannerPosition::Bottom;
}

bool OVBannerSceneManager::isShortScreenDetectionEnabledForScene(
    const std::optional<std::string>& scene) {
  return OVBannerStrategyParser::sharedParser().isBannerShortShowEnabledForScene(scene);
}

// Names are compared exactly, case included. Init doubles as the fallback, so a caller cannot tell
// an empty or unknown name from "SCENE_BANNER_INIT" by the result; an unknown name also logs a
// warning, an empty one does not.
OVBannerSceneType OVBannerSceneManager::bannerSceneFromString(
    const std::optional<std::string>& scene) {
  if (isEmpty(scene)) return OVBannerSceneType::Init;
  static constexpr std::pair<const char*, OVBannerSceneType> kScenes[] = {
      {"SCENE_BANNER_INIT", OVBannerSceneType::Init},
      {"SCENE_BANNER_LEVEL_ENTER", OVBannerSceneType::LevelEnter},
      {"SCENE_BANNER_LEVEL_WIN", OVBannerSceneType::LevelWin},
      {"SCENE_BANNER_LEVEL_FAIL", OVBannerSceneType::LevelFail},
      {"SCENE_BANNER_GAME_PAUSE", OVBannerSceneType::GamePause},
      {"SCENE_BANNER_MAIN_MENU", OVBannerSceneType::MainMenu},
      {"SCENE_BANNER_SHOP", OVBannerSceneType::Shop},
      {"SCENE_BANNER_SETTINGS", OVBannerSceneType::Settings},
  };
  for (const auto& [name, number] : kScenes) {
    if (*scene == name) return number;
  }
  KVLogUtils::warning(kTag, "⚠️ 未知Banner场景: %@，使用默认场景", *scene);
  return OVBannerSceneType::Init;
}

void OVBannerSceneManager::recordBannerShowForScene(const std::optional<std::string>& scene) {
  if (isEmpty(scene)) return;
  const double now = platform::Clock::nowSeconds();
  // Overwrites the earlier time, so just the latest show of each scene is kept. The unit must stay
  // seconds, as this value is what the show check passes to the strategy.
  sceneShowTimes_[*scene] = now;
  KVLogUtils::info(kTag, "📊 记录Banner展示 - 场景: %@, 时间: %.0f", *scene, now);
}

// Builds the "ad_banner_show" event, leaving out values that are missing so that the report
// carries no empty fields. Only the scene is always present, with "banner_show" in place of a
// missing name. Neither the active scenes nor the show times change.
void OVBannerSceneManager::reportBannerShowForScene(const std::optional<std::string>& scene,
                                                    const std::optional<std::string>& adUnitId,
                                                    const std::optional<std::string>& adNetwork,
                                                    double adRevenue,
                                                    const std::optional<std::string>& auctionId) {
  Json parameters = {{"ad_scene", isEmpty(scene) ? std::string("banner_show") : *scene}};
  if (!isEmpty(adUnitId)) parameters["ad_unit_id"] = *adUnitId;
  if (!isEmpty(adNetwork)) parameters["ad_network"] = *adNetwork;
  // A revenue of 0 or below is treated as unknown and left out.
  if (adRevenue > 0) parameters["ad_revenue"] = adRevenue;
  // The caller's auction id wins; otherwise the one from the configuration is used, and if that is
  // empty too the field is left out.
  const std::string auction = isEmpty(auctionId) ? OVConfigReader::auctionId() : *auctionId;
  if (!auction.empty()) parameters["auction_id"] = auction;
  // Without a facade the event is dropped silently.
  if (const auto sdk = facade()) sdk->reportEventWithName("ad_banner_show", parameters);
}

// Clears the strategies of the shared banner and native parsers too, so native ads are affected as
// well. No banner manager is called, so this does not hide or destroy banners, and the current
// level is kept.
void OVBannerSceneManager::clearAllSceneData() {
  activeBannerScenes_.clear();
  sceneShowTimes_.clear();
  OVBannerStrategyParser::sharedParser().clearAllStrategies();
  OVNativeStrategyParser::sharedParser().clearAllStrategies();
  KVLogUtils::info(kTag, "🧹 已清空所有Banner场景数据");
}

// Only writes a log line. The time that the show check uses is set by recordBannerShowForScene.
void OVBannerSceneManager::recordShowEventForScene(const std::optional<std::string>& scene) {
  KVLogUtils::info(kTag, "📊 Banner展示事件 - 场景: %@, 时间: %.0f", scene.value_or(""),
                   platform::Clock::nowSeconds());
}

}  // namespace orvane

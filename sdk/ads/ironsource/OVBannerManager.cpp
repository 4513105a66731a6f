/*
 * Loads, shows, places and takes down one banner, fed by a single ad unit or by a primary and
 * secondary pair. A show request passes the strategy check and reaches performBannerShowWithScene,
 * which adds a ready view or notes the request in hasShowAd_ and showRequestTime_ and loads on
 * demand. When a load succeeds, its callback queues deferredShow, which completes a noted request
 * that is still fresh. In dual mode lpmBannerAdView_ is a second pointer to one of the unit views,
 * so it must be cleared before that view is destroyed. The flag isUserClosed_ stops single loads
 * and retries until an explicit show, a close or a resume clears it.
 */
#include "sdk/ads/ironsource/OVBannerManager.h"

#include <algorithm>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/format.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Application.h"
#include "platform/system/Screen.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdUnitChooser.h"
#include "sdk/ads/ironsource/OVBannerLog.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/foundation/config/OVConfigReader.h"

namespace orvane {

namespace {

namespace ui = platform::ui;
using banner_log::info;
using banner_log::warning;
using platform::Size;
using platform::vendors::levelplay::LPMAdSize;
using platform::vendors::levelplay::LPMBannerAdViewConfigBuilder;

double now() { return platform::Clock::nowSeconds(); }

// The first foreground-active scene's key window, else its first window; else the application's
// key window.
std::shared_ptr<ui::Window> activeWindow() {
  for (const auto& scene : ui::ApplicationWindows::connectedScenes()) {
    if (scene->activationState() != ui::SceneActivationState::ForegroundActive) continue;
    if (auto key = scene->keyWindow()) return key;
    const auto windows = scene->windows();
    if (!windows.empty()) return windows.front();
    // The search ends at the first active scene even if it has no window; later scenes are not
    // tried.
    break;
  }
  return ui::ApplicationWindows::keyWindow();
}

// The top-most presented controller over the active window's root.
std::shared_ptr<ui::ViewController> topMostController() {
  auto window = activeWindow();
  auto top = window ? window->rootViewController() : nullptr;
  while (top && top->presentedViewController()) top = top->presentedViewController();
  // Null if there is no window or no root controller, so callers must check the result.
  return top;
}

// A controller can exist while its view is not on screen; the show paths refuse in that case.
bool viewInWindow(const std::shared_ptr<ui::ViewController>& root) {
  return root && root->view() && root->view()->window();
}

long applicationState() {
  return static_cast<long>(platform::Application::sharedApplication().applicationState());
}

bool applicationActive() {
  return platform::Application::sharedApplication().applicationState() ==
         platform::ApplicationState::Active;
}

// Takes the view off the screen, destroys its ad and clears the caller's pointer. Another pointer
// to the same view is not cleared, so callers holding one must reset it first. A null view is
// skipped.
void takeDown(std::shared_ptr<OVBannerManager::BannerView>& view) {
  if (!view) return;
  view->removeFromSuperview();
  view->destroy();
  view.reset();
}

}  // namespace

OVBannerManager::OVBannerManager(Key) : retry_(OVAdRetrySettings::ironSourceBanner()) {
  info("单例管理器创建成功");
  retry_.initializeRetrySettings();
  info("重试设置初始化完成 - 最大重试次数: %ld", static_cast<long>(retry_.maxRetryCount()));
  // The mode is read once, here; the functions below only test the flag. The two unit ids are
  // filled in dual mode alone and are otherwise not used for loading.
  isDualAdEnabled_ = OVCommercialManager::isDualAdEnabledForAdType(std::string(kAdType));
  if (isDualAdEnabled_) {
    currentPrimaryAdUnitId_ = OVConfigReader::primaryBannerAdUnitId();
    currentSecondaryAdUnitId_ = OVConfigReader::secondaryBannerAdUnitId();
    info("双广告位模式启用");
    info("主广告位ID: %@", currentPrimaryAdUnitId_);
    info("备用广告位ID: %@", currentSecondaryAdUnitId_);
  } else {
    info("单广告位模式");
  }
}

// Starts no load. The manager becomes a view's delegate in makeView, when that view is created.
void OVBannerManager::setBannerDelegate() {
  info("开始设置横幅广告代理");
  info("已就绪，等待展示请求时加载");
}

// Takes effect at the next placement; a banner already on screen is not moved by this call.
void OVBannerManager::setBannerDirectionWithTop(bool top) {
  isTop_ = top;
  info("📍 设置横幅广告位置: %@", std::string(top ? "顶部" : "底部"));
}

// The strategy check looks scenes up by these names, so they must match the names the strategies
// are stored under.
std::string OVBannerManager::stringFromBannerScene(OVBannerSceneType scene) {
  switch (scene) {
    case OVBannerSceneType::LevelEnter:
      return "SCENE_BANNER_LEVEL_ENTER";
    case OVBannerSceneType::LevelWin:
      return "SCENE_BANNER_LEVEL_WIN";
    case OVBannerSceneType::LevelFail:
      return "SCENE_BANNER_LEVEL_FAIL";
    case OVBannerSceneType::GamePause:
      return "SCENE_BANNER_GAME_PAUSE";
    case OVBannerSceneType::MainMenu:
      return "SCENE_BANNER_MAIN_MENU";
    case OVBannerSceneType::Shop:
      return "SCENE_BANNER_SHOP";
    case OVBannerSceneType::Settings:
      return "SCENE_BANNER_SETTINGS";
    // Covers Init and any value without a case of its own.
    default:
      return "SCENE_BANNER_INIT";
  }
}

// A missing scene and an empty one both give the fallback, which differs by caller: events use
// "banner_show", load results "default".
std::string OVBannerManager::sceneOr(const char* fallback) const {
  return currentAdScene_ && !currentAdScene_->empty() ? *currentAdScene_ : fallback;
}

std::string OVBannerManager::eventScene() const { return sceneOr("banner_show"); }

std::string OVBannerManager::unitOrDefault() const {
  return currentAdUnitId_ && !currentAdUnitId_->empty() ? *currentAdUnitId_ : "banner_ad";
}

// Loading.

std::shared_ptr<OVBannerManager::BannerView> OVBannerManager::makeView(
    const std::string& adUnitId) {
  const LPMAdSize size = LPMAdSize::bannerSize();
  auto view =
      BannerView::make(adUnitId, LPMBannerAdViewConfigBuilder().setWithAdSize(size).build());
  // Sets a real size from the start, which validatedBannerSize later takes as its first candidate.
  view->setFrame(platform::Rect{{0, 0}, {size.width, size.height}});
  // shared_from_this needs a manager already owned by a shared pointer, so no view can be made
  // from the constructor.
  view->setDelegate(std::static_pointer_cast<LPMBannerAdViewDelegate>(shared_from_this()));
  return view;
}

void OVBannerManager::loadBanner() { loadSingle(false); }

// In single mode a preload differs from a load in its log prefix and the w_preload field of its
// event. In dual mode it is the ordinary load of both units.
void OVBannerManager::preloadBannerOnly() {
  if (isDualAdEnabled_) {
    loadDualBannerAds();
  } else {
    loadSingle(true);
  }
}

void OVBannerManager::loadAny() {
  if (isDualAdEnabled_) {
    loadDualBannerAds();
  } else {
    loadBanner();
  }
}

// Loads the single unit: refuses if the user closed the banner, finds the unit, reports the
// request, then replaces the old view with a new one that starts loading.
void OVBannerManager::loadSingle(bool preload) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::string prefix = preload ? "(预加载)" : "";
  // Show, close and resume clear this flag before they load; otherwise they would be refused here.
  if (isUserClosed_) {
    info("%@❌ 用户已主动关闭广告，拒绝加载新广告", prefix);
    return;
  }
  loadStartTime_ = now();
  // The first entry of this network: the other network's units never load here.
  std::string unit;
  for (const OVAdUnitConfig& entry : OVConfigReader::sharedInstance().bannerAdConfigs()) {
    if (entry.ad_type == kNetwork) {
      unit = entry.ad_unitID;
      break;
    }
  }
  if (unit.empty()) {
    warning("%@❌ 未配置IronSource横幅广告位，跳过加载", prefix);
    return;
  }
  // Set before the request goes out, because the callbacks report this id.
  currentAdUnitId_ = unit;
  Json request = {{"w_ad_type", kAdType}, {"w_ad_unit_id", unit}};
  if (preload) request["w_preload"] = 1;
  OVAdEvents::track(OVAdEvents::FillRequest, request);
  info("%@开始加载横幅广告: %@", prefix, unit);
  // A replaced view leaves the screen with its ad instead of staying there untracked.
  takeDown(lpmBannerAdView_);
  // Stored in the member before loading starts, so a result that arrives early already finds its
  // view there.
  lpmBannerAdView_ = makeView(unit);
  lpmBannerAdView_->loadAdWithViewController(topMostController());
}

void OVBannerManager::loadDualBannerAds() {
  if (!isDualAdEnabled_) {
    info("双广告位未启用，回退到单广告位模式");
    loadBanner();
    return;
  }
  loadPrimaryBannerAd();
  loadSecondaryBannerAd();
}

// Does the work for both units. The references bind to the chosen unit's members, so writing to
// them changes the manager's state and not a copy.
void OVBannerManager::loadUnit(bool primary) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::string unit = primary ? currentPrimaryAdUnitId_ : currentSecondaryAdUnitId_;
  bool& loading = primary ? isLoadingPrimary_ : isLoadingSecondary_;
  std::shared_ptr<BannerView>& slot = primary ? primaryBannerAdView_ : secondaryBannerAdView_;
  // The loading flag allows one request per unit at a time. It is cleared by the load callbacks
  // and by destroyBannerWithReload.
  if (unit.empty() || loading) {
    info(primary ? "主广告位ID为空或正在加载中，跳过加载"
                 : "备用广告位ID为空或正在加载中，跳过加载");
    return;
  }
  // Loading replaces the view, so refreshing a unit that is on screen would pull the visible
  // banner away.
  if (slot && slot->superview()) {
    info(primary ? "Banner 已在展示中，跳过主广告位后台刷新"
                 : "Banner 已在展示中，跳过备用广告位后台刷新");
    return;
  }
  loading = true;
  (primary ? primaryAdLoadTime_ : secondaryAdLoadTime_) = now();
  // If this unit is also the current banner, the shared pointer is dropped first. Otherwise it
  // would go on holding a view that takeDown has destroyed.
  if (lpmBannerAdView_ && lpmBannerAdView_ == slot) lpmBannerAdView_.reset();
  takeDown(slot);
  OVCommercialManager::sharedInstance().recordAdLoadRequest(unit, std::string(kAdType));
  OVAdEvents::track(OVAdEvents::FillRequest, {{"w_ad_type", kAdType},
                                              {"w_ad_unit_id", unit},
                                              {"w_ad_source", primary ? "primary" : "secondary"}});
  slot = makeView(unit);
  slot->loadAdWithViewController(topMostController());
}

// Hands the chooser each unit's loaded flag and last revenue, both set by the load callback. If it
// names no unit, the primary is the answer.
std::string OVBannerManager::selectOptimalAdUnitId() const {
  return OVAdUnitChooser::chooseUnitId(
             isDualAdEnabled_, currentPrimaryAdUnitId_, currentSecondaryAdUnitId_,
             {isPrimaryAdLoaded_, primaryAdECPM_}, {isSecondaryAdLoaded_, secondaryAdECPM_})
      .value_or(currentPrimaryAdUnitId_);
}

void OVBannerManager::switchToSecondaryAdIfNeeded() {
  if (!isDualAdEnabled_ ||
      !OVAdUnitChooser::shouldSwitchToSecondary(isPrimaryAdLoaded_, isSecondaryAdLoaded_)) {
    return;
  }
  // Unit id and view change together, so events and delegate calls name the unit that is actually
  // used.
  currentAdUnitId_ = currentSecondaryAdUnitId_;
  lpmBannerAdView_ = secondaryBannerAdView_;
  isLoadBanner_ = true;
  info("切换到备用广告位: %@", currentSecondaryAdUnitId_);
  // Asks for the primary again in the background, so that it can compete in a later choice.
  loadPrimaryBannerAd();
}

// Showing.

void OVBannerManager::showBannerAd(OVBannerSceneType scene, OVBannerPosition position,
                                   bool shortScreenDetection) {
  ORVANE_ASSERT_MAIN_THREAD();
  // Set before showing, because the placement reads it.
  isTop_ = position == OVBannerPosition::Top;
  const double height = platform::Screen::mainScreen().bounds().height();
  if (shortScreenDetection && height < 667) {
    info("检测到短屏设备 (高度: %.0f)，调整展示策略", height);
  }
  showBannerForScene(scene);
}

void OVBannerManager::showBannerForScene(OVBannerSceneType scene) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::string name = stringFromBannerScene(scene);
  pendingBannerScene_ = name;
  // An explicit show brings a hidden banner back, as the plain show does.
  if (isUserClosed_) {
    info("用户已主动关闭广告，收到显式展示请求，恢复展示");
    // Cleared before the show goes on, since a banner that is not ready leads to a load, and a
    // single load is refused while the flag is set.
    isUserClosed_ = false;
  }
  showScene(scene);
}

void OVBannerManager::showScene(OVBannerSceneType scene) {
  const std::string name = stringFromBannerScene(scene);
  // Strategies are kept per scene name; asking by a number no strategy is stored under would
  // refuse the scene for ever.
  auto strategies = KVAdStrategyManager::sharedUnlessTearingDown();
  // No strategy manager, as during teardown, counts as a refusal. The delegate gets an error and
  // neither the scene nor any view changes.
  if (!strategies || !strategies->shouldShowAdForSceneName(name, 1, 0)) {
    info("❌ 广告策略检查失败，不展示广告");
    tellDelegate("ovAdManager:didFailToShowBannerForScene:error:", [&](OVAdDelegate& d) {
      d.didFailToShowBannerForScene(
          this, name,
          Error::withDescription(kErrorDomain, kStrategyErrorCode, "Ad strategy check failed"));
    });
    return;
  }
  currentAdScene_ = name;
  performBannerShowWithScene(name);
}

void OVBannerManager::showBannerWithScene(KVAdScene scene) {
  showBannerForScene(scene == 32 ? OVBannerSceneType::Init : OVBannerSceneType::LevelEnter);
}

void OVBannerManager::showBanner() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (isUserClosed_) {
    info("用户已主动关闭广告，收到显式展示请求，恢复展示");
    isUserClosed_ = false;
  }
  const std::string scene = pendingBannerScene_ && !pendingBannerScene_->empty()
                                ? *pendingBannerScene_
                                : std::string("SCENE_BANNER_LEVEL_ENTER");
  // Asked with the remembered scene, or with the level-enter name if there is none. A refusal here
  // is logged and the delegate is not called.
  if (!OVBannerSceneManager::sharedManager().canShowBannerForScene(scene)) {
    info("展示条件不满足，拒绝展示: %@", scene);
    return;
  }
  pendingBannerScene_ = scene;
  showBannerForScene(OVBannerSceneType::LevelEnter);
}

// Has three outcomes: a banner already up is only placed again, a ready one is added to the
// container, and in the remaining case the request is noted and a load started. Sending the user
// back from another app does not repeat it; a noted request waits for the next successful load.
void OVBannerManager::performBannerShowWithScene(const std::string& scene) {
  if (lpmBannerAdView_ && lpmBannerAdView_->superview()) {
    std::weak_ptr<OVBannerManager> weak = weak_from_this();
    // The controller is looked up when the block runs, so the placement follows whatever is on top
    // by then.
    platform::dispatch::mainQueue().async([weak] {
      if (auto self = weak.lock()) self->placeShown(topMostController());
    });
    return;
  }
  if (isDualAdEnabled_) {
    const std::string chosen = selectOptimalAdUnitId();
    const bool primary = chosen == currentPrimaryAdUnitId_;
    // The chosen slot may still be empty; the pointer is then null and the code falls through to
    // the not-ready branch.
    lpmBannerAdView_ = primary ? primaryBannerAdView_ : secondaryBannerAdView_;
    currentAdUnitId_ = chosen;
    info(primary ? "使用主广告位展示" : "使用备用广告位展示");
  }
  currentAdScene_ = "banner_show";
  OVAdEvents::track(OVAdEvents::ShowRequest,
                    {{"w_ad_scene", "banner_show"}, {"w_ad_type", kAdType}});
  const auto root = topMostController();
  auto refuse = [&](const std::string& code, const std::string& message) {
    OVAdEvents::track(OVAdEvents::ShowFail, {{"w_ad_scene", eventScene()},
                                             {"w_ad_type", kAdType},
                                             {"w_error_code", code},
                                             {"w_error_msg", message}});
  };
  // Both are needed: the view exists as soon as a load begins, and the flag tells that one has
  // finished.
  if (lpmBannerAdView_ && isLoadBanner_) {
    if (!applicationActive()) {
      refuse("app_inactive", format("应用非活跃状态: %ld", applicationState()));
      // Notes the request with its time. deferredShow takes it up after the next successful load,
      // if it has not expired by then.
      hasShowAd_ = true;
      showRequestTime_ = now();
      return;
    }
    if (!viewInWindow(root)) {
      refuse("view_not_in_window", "根视图控制器不在窗口中");
      hasShowAd_ = true;
      showRequestTime_ = now();
      return;
    }
    // The noted request is cleared before the banner goes up, so a later fill does not carry it
    // out a second time.
    isReloadBanner_ = hasShowAd_ = false;
    showRequestTime_ = 0;
    const auto container = bannerContainerViewWithRootViewController(root);
    if (!container) {
      info("❌ 无可用容器视图，取消展示");
      return;
    }
    // Placed before it is added, so it appears in its final position. The container is passed in
    // because the view has no superview yet.
    applyPositionForBannerView(lpmBannerAdView_, container, "设置");
    container->addSubview(lpmBannerAdView_);
    if (auto strategies = KVAdStrategyManager::sharedUnlessTearingDown()) {
      // Uses the scene passed in, as currentAdScene_ has been overwritten with "banner_show"
      // above.
      strategies->updateAdShowRecord(KVAdStrategyManager::sceneFromName(scene), 1);
    }
    tellDelegate("ovAdManager:didShowBannerForScene:adId:", [&](OVAdDelegate& d) {
      d.didShowBannerForScene(this, eventScene(), unitOrDefault());
    });
    return;
  }
  info("❌ 横幅广告未就绪: %@",
       std::string(lpmBannerAdView_ ? "广告未加载完成" : "Banner View 不存在"));
  if (isDualAdEnabled_) {
    info("主广告位已加载: %@, 备用广告位已加载: %@", std::string(isPrimaryAdLoaded_ ? "是" : "否"),
         std::string(isSecondaryAdLoaded_ ? "是" : "否"));
  }
  // Noted before loadAny, so that the fill it leads to finds a waiting request.
  hasShowAd_ = true;
  showRequestTime_ = now();
  isReloadBanner_ = true;
  refuse("no_banner_view", "no bannerviwe");
  tellDelegate("ovAdManager:didFailToShowBannerForScene:error:", [&](OVAdDelegate& d) {
    d.didFailToShowBannerForScene(this, eventScene(),
                                  Error::withDescription(kShowErrorDomain, -1, "Banner展示失败"));
  });
  info(isDualAdEnabled_ ? "按需加载双广告位" : "按需加载单广告位");
  loadAny();
}

void OVBannerManager::placeShown(const std::shared_ptr<ui::ViewController>& root) {
  if (!root) {
    info("根控制器不存在，跳过位置校正");
    return;
  }
  const auto container = bannerContainerViewWithRootViewController(root);
  if (!lpmBannerAdView_ || !container) {
    info("根视图不存在，跳过位置校正");
    return;
  }
  // The top controller may have changed since the banner was added; adding the view to the new
  // container moves it out of the old one.
  if (lpmBannerAdView_->superview() != container) container->addSubview(lpmBannerAdView_);
  applyPositionForBannerView(lpmBannerAdView_, container, "校正为");
}

// Runs after each successful load. It places the new view and, if a show request is waiting,
// checks the app, the window and the request's age again before the banner goes up.
void OVBannerManager::deferredShow(const std::shared_ptr<BannerView>& loaded) {
  const auto root = topMostController();
  if (const auto container = bannerContainerViewWithRootViewController(root); loaded && container) {
    applyPositionForBannerView(loaded, container, "预设置");
  }
  // With no request waiting, as after a plain preload, the view is ready but stays off the screen.
  if (!hasShowAd_) return;
  auto refuse = [&](const std::string& code, const std::string& message) {
    OVAdEvents::track(OVAdEvents::ShowFail, {{"w_ad_scene", eventScene()},
                                             {"w_ad_type", kAdType},
                                             {"w_error_code", code},
                                             {"w_error_msg", message}});
  };
  // This refusal and the next two leave the request noted, with its original time. A later fill
  // tests it again, and its age keeps growing.
  if (!applicationActive()) {
    info("❌ 应用非活跃状态 (%ld)，取消展示以防刷量", applicationState());
    refuse("delay_app_inactive", format("延迟展示时应用非活跃状态: %ld", applicationState()));
    return;
  }
  if (!viewInWindow(root)) {
    refuse("delay_view_not_in_window", "延迟展示时根视图控制器不在窗口中");
    return;
  }
  // A request made at 100.0 s and filled at 103.5 s has an age of 3.5 s. An age equal to the limit
  // still passes.
  const double age = now() - showRequestTime_;
  if (age > kDeferredShowSeconds) {
    info("❌ 展示请求已过期 (%.1f秒前)，取消展示以防刷量", age);
    refuse("delay_request_expired", format("延迟展示请求已过期: %.1f秒前", age));
    return;
  }
  hasShowAd_ = false;
  showRequestTime_ = 0;
  const auto container = bannerContainerViewWithRootViewController(root);
  if (!container) {
    info("❌ 无可用容器视图，取消延迟展示");
    return;
  }
  if (isDualAdEnabled_) {
    // Chosen anew, because this fill may have changed which unit is best. The secondary is taken
    // if the primary is not the choice or has no view; with neither, the current view stays.
    if (selectOptimalAdUnitId() == currentPrimaryAdUnitId_ && primaryBannerAdView_) {
      lpmBannerAdView_ = primaryBannerAdView_;
      currentAdUnitId_ = currentPrimaryAdUnitId_;
    } else if (secondaryBannerAdView_) {
      lpmBannerAdView_ = secondaryBannerAdView_;
      currentAdUnitId_ = currentSecondaryAdUnitId_;
    }
  }
  if (!lpmBannerAdView_) return;
  container->addSubview(lpmBannerAdView_);
  info("✅ 横幅广告已安全展示");
  tellDelegate("ovAdManager:didShowBannerForScene:adId:", [&](OVAdDelegate& d) {
    d.didShowBannerForScene(this, eventScene(), unitOrDefault());
  });
}

bool OVBannerManager::isBannerReadyForScene(OVBannerSceneType scene) {
  const bool ready = lpmBannerAdView_ && isLoadBanner_ && !isUserClosed_;
  info("检查Banner准备状态 - 场景: %ld, 状态: %@", static_cast<long>(scene),
       std::string(ready ? "就绪" : "未就绪"));
  return ready;
}

void OVBannerManager::preloadBannerForScene(OVBannerSceneType scene) {
  currentAdScene_ = stringFromBannerScene(scene);
  loadBanner();
}

// Hiding, closing and destroying.

void OVBannerManager::tellRemoved(const std::string& scene) {
  tellDelegate("ovAdManager:didRemoveBannerForScene:adId:",
               [&](OVAdDelegate& d) { d.didRemoveBannerForScene(this, scene, unitOrDefault()); });
}

void OVBannerManager::hideBanner() {
  ORVANE_ASSERT_MAIN_THREAD();
  tellRemoved(sceneOr("banner_hide"));
  // From here single loads and retries are refused until showBanner, showBannerForScene,
  // closeBanner or resumeBanner clears the flag.
  isUserClosed_ = true;
  hasShowAd_ = false;
  pendingBannerScene_.reset();
  // Closed by the user: a pending retry would only be refused.
  retry_.cancelRetryTimer();
  destroyBannerWithReload(false);
  info("✅ 横幅广告已彻底关闭，等待下次 showBanner 时按需加载");
}

void OVBannerManager::hideBannerForScene(OVBannerSceneType scene) {
  hideBanner();
  tellRemoved(stringFromBannerScene(scene));
}

// Unlike hideBanner, this leaves the closed flag and the retry timer alone, so a pending retry may
// still load a new banner.
void OVBannerManager::destroyBannerForScene(OVBannerSceneType scene) {
  destroyBannerWithReload(false);
  tellRemoved(stringFromBannerScene(scene));
}

// Takes down all views and forgets any waiting request. It starts no load itself: the argument
// affects only the log line, and closeBanner does its own loading.
void OVBannerManager::destroyBannerWithReload(bool reload) {
  ORVANE_ASSERT_MAIN_THREAD();
  pendingBannerScene_.reset();
  // Read before the pointers are reset below, after which the answer would be lost.
  const bool hadShownView = lpmBannerAdView_ != nullptr;
  // Without this reset a view held by two pointers would be destroyed twice, once through each.
  if (lpmBannerAdView_ == primaryBannerAdView_ || lpmBannerAdView_ == secondaryBannerAdView_) {
    lpmBannerAdView_.reset();  // one of the unit views, taken down with them
  }
  takeDown(lpmBannerAdView_);
  takeDown(primaryBannerAdView_);
  takeDown(secondaryBannerAdView_);
  if (hadShownView) isLoadBanner_ = false;
  hasShowAd_ = false;
  showRequestTime_ = 0;
  if (isDualAdEnabled_) {
    isPrimaryAdLoaded_ = isSecondaryAdLoaded_ = false;
    // The loads in progress went with their views, so their flags are cleared here; if left set,
    // loadUnit would skip both units from then on.
    isLoadingPrimary_ = isLoadingSecondary_ = false;
    primaryAdECPM_ = secondaryAdECPM_ = 0;
    primaryAdLoadTime_ = secondaryAdLoadTime_ = 0;
  }
  if (!reload || isUserClosed_) info("不进行自动重载 (destroy阶段)");
}

void OVBannerManager::closeBanner() {
  tellRemoved(sceneOr("banner_close"));
  // Cleared first, because loadAny below would otherwise be refused in single mode.
  isUserClosed_ = false;
  destroyBannerWithReload(true);
  loadAny();
}

void OVBannerManager::resumeBanner() {
  isUserClosed_ = false;
  loadAny();
}

// Layout.

std::shared_ptr<ui::View> OVBannerManager::bannerContainerViewWithRootViewController(
    const std::shared_ptr<ui::ViewController>& root) {
  // Prefers the controller's own view, and uses the window if that view is missing or covers too
  // little of it. The result is null if there is neither.
  std::shared_ptr<ui::View> view = root ? root->view() : nullptr;
  std::shared_ptr<ui::View> window = view ? view->window() : nullptr;
  if (!window) window = activeWindow();
  if (window) {
    const double height = view ? view->frame().height() : 0;
    const double windowHeight = window->frame().height();
    // In a window 844 high the limit is 675.2: a root view 600 high, such as a partial sheet,
    // gives the window, and one 800 high is used itself. A height of 0 also gives the window.
    if (height <= 0 || (windowHeight > 0 && height < 0.8 * windowHeight)) return window;
  }
  return view ? view : window;
}

// Picks the first usable size, from the frame, the intrinsic size or the default, then cuts it to
// fit the container. A container side of 0 counts as unknown and skips the checks against it.
Size OVBannerManager::validatedBannerSize(const Size& frameSize, const Size& intrinsicSize,
                                          const Size& containerSize) {
  Size size = frameSize;
  if ((size.width <= 0 || size.height <= 0) && intrinsicSize.width > 0 &&
      intrinsicSize.height > 0) {
    size = intrinsicSize;
  }
  const LPMAdSize banner = LPMAdSize::bannerSize();
  const double defaultWidth =
      banner.width > 0 ? banner.width : platform::Screen::mainScreen().bounds().width();
  const double defaultHeight = banner.height > 0 ? banner.height : 50;
  // One side of 0 or less rejects the whole size, so a width and height from different sources are
  // not mixed.
  if (std::min(size.width, size.height) <= 0) size = {defaultWidth, defaultHeight};
  const double cw = containerSize.width;
  const double ch = containerSize.height;
  // With a default height of 50 the first limit is 125, so a height of 130 goes back to 50. In a
  // container 300 high the second limit is 105.
  if (size.height > std::max(2.5 * defaultHeight, 120.0) || (ch > 0 && size.height > 0.35 * ch)) {
    size.height = defaultHeight;
  }
  // In a container 320 wide, 400 exceeds 384 and becomes the default width, capped at 320. A width
  // of 350 passes this test and is cut to 320 by the next line.
  if (cw > 0 && size.width > 1.2 * cw) size.width = std::min(defaultWidth, cw);
  if (cw > 0 && size.width > cw) size.width = cw;
  // Catches very low containers: at 40 high, a default of 50 still does not fit and becomes 40.
  if (ch > 0 && size.height > ch) size.height = std::min(defaultHeight, ch);
  return size;
}

void OVBannerManager::applyPositionForBannerView(const std::shared_ptr<BannerView>& view,
                                                 const std::shared_ptr<ui::View>& container,
                                                 const std::string& logPrefix) {
  if (!view || !container) return;
  const Size size = validatedBannerSize(view->frame().size, view->intrinsicContentSize(),
                                        container->bounds().size);
  // Only the size matters here; the origin is kept for now and the centre set below decides the
  // final place.
  view->setFrame(platform::Rect{view->frame().origin, size});
  const platform::EdgeInsets insets = container->safeAreaInsets();
  const double x = container->bounds().midX();
  const double topY = size.height / 2 + insets.top;
  // In a container 844 high with insets of 47 and 34 and a banner 50 high, topY is 25 + 47 = 72
  // and bottomY is 844 - 34 - 25 = 785.
  const double bottomY = container->bounds().height() - insets.bottom - size.height / 2;
  // In a container too low for both insets, the bottom position would lie above the top one, so
  // the top is used. At 100 high, the same insets give 41 against 72.
  const bool top = isTop_ || bottomY < topY;
  const double y = top ? topY : bottomY;
  view->setCenter({x, y});
  info("横幅广告尺寸: %.1f x %.1f", size.width, size.height);
  info("安全区域: 顶部=%.1f, 底部=%.1f", insets.top, insets.bottom);
  info("📍 %@%@位置: (%.1f, %.1f)", logPrefix, std::string(top ? "顶部" : "底部"), x, y);
}

}  // namespace orvane

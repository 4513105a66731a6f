/*
 * Loads, shows, hides and destroys the MAX banner, from one ad unit or, in dual mode, from the
 * better paying of two. showBanner() either places a loaded view or notes a pending request and
 * starts loadBanner(); the load callback then returns through checkPendingBannerDisplay(). In dual
 * mode bannerAdView_ is a second pointer to one of the two unit views, so code that replaces a
 * view has to keep both in step. isLoadBanner_, isBannerShowing_, isUserClosed_ and
 * lastShownAdUnitId_ carry the state between calls. Loading and showing must happen on the main
 * thread.
 */
#include "sdk/ads/max/OrvaneMAXBannerManager.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Device.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::Rect;
using platform::Size;
using platform::vendors::max::MAAdFormat;
namespace ui = platform::ui;

constexpr KVLogTag kTag = KVLogTagAd;

// The retry rule of the MAX banner, with the brake waiting for enough counted loads.
OVAdRetrySettings bannerRetrySettings() {
  OVAdRetrySettings settings = OVAdRetrySettings::maxBanner();
  settings.brakeMinAttempts = OrvaneMAXBannerManager::kBrakeMinAttempts;
  return settings;
}

template <class... Args>
void info(const char* format, const Args&... args) {
  // The prefixed format is a temporary that lives until the end of this statement, so the pointer
  // from c_str() is valid for the call and no longer.
  KVLogUtils::info(kTag, (std::string("🏷️ [MAX Banner] ") + format).c_str(), args...);
}
template <class... Args>
void warning(const char* format, const Args&... args) {
  KVLogUtils::warning(kTag, (std::string("🏷️ [MAX Banner] ") + format).c_str(), args...);
}
template <class... Args>
void error(const char* format, const Args&... args) {
  KVLogUtils::error(kTag, (std::string("🏷️ [MAX Banner] ") + format).c_str(), args...);
}

bool isPad() {
  return platform::Device::currentDevice().userInterfaceIdiom() ==
         platform::UserInterfaceIdiom::Pad;
}

// The key window of the first foreground-active scene, else that scene's first window, else the
// application's first window.
std::shared_ptr<ui::Window> activeWindowForBanner() {
  for (const auto& scene : ui::ApplicationWindows::connectedScenes()) {
    if (scene->activationState() != ui::SceneActivationState::ForegroundActive) continue;
    if (auto key = scene->keyWindow()) return key;
    const auto windows = scene->windows();
    if (!windows.empty()) return windows.front();
    // A foreground-active scene without windows ends the search through the scenes; the
    // application's own window list is tried next.
    break;
  }
  const auto windows = ui::ApplicationWindows::windows();
  return windows.empty() ? nullptr : windows.front();
}

// The top controller's view when it covers most of the window, else the window itself.
std::shared_ptr<ui::View> bannerContainerViewForWindow(const std::shared_ptr<ui::Window>& window) {
  if (!window) return nullptr;
  // Follows the chain of presented controllers, so a banner goes onto a modal screen and not
  // behind it.
  auto top = window->rootViewController();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  if (!top) return window;
  auto view = top->view();
  const double height = view ? view->frame().height() : 0;
  // A sheet or popover that is too short is passed over. In a window 800 high the limit is 640: a
  // view of 700 takes the banner, while one of 400 leaves it to the window.
  if (!view || height <= 0 || height < 0.8 * window->frame().height()) return window;
  return view;
}

}  // namespace

OrvaneMAXBannerManager::OrvaneMAXBannerManager(Key) : retry_(bannerRetrySettings()) {}

// The constructor sets up just retry_; the mode and the unit ids are filled in here, so this has
// to run before the first load.
void OrvaneMAXBannerManager::didCreate() {
  initializeDualAdSettings();
  info("单例管理器创建成功");
}

void OrvaneMAXBannerManager::setAdDelegate(std::weak_ptr<OVAdDelegate> delegate) {
  delegate_ = std::move(delegate);
  info("广告代理已注册");
}

void OrvaneMAXBannerManager::initializeDualAdSettings() {
  isDualAdEnabled_ = OVCommercialManager::isDualAdEnabledForAdType(std::string(kAdType));
  currentPrimaryAdUnitId_ = OVConfigReader::primaryBannerAdUnitIdForMAX();
  // In single mode the secondary id is not read, which is why sourceOf() tests the mode before
  // comparing with it.
  if (isDualAdEnabled_) {
    currentSecondaryAdUnitId_ = OVConfigReader::secondaryBannerAdUnitIdForMAX();
    isPrimaryAdLoaded_ = isSecondaryAdLoaded_ = false;
    primaryAdECPM_ = secondaryAdECPM_ = 0;
    info("双广告位模式 - 主: %@, 备: %@", currentPrimaryAdUnitId_, currentSecondaryAdUnitId_);
  }
  initializeRetrySettings();
}

void OrvaneMAXBannerManager::initializeRetrySettings() { retry_.initializeRetrySettings(); }

// Starts no load. Loads come from a show request, a preload, a resume or a retry.
void OrvaneMAXBannerManager::setBannerDelegate() {
  info("开始设置横幅广告代理");
  info("已就绪，等待展示请求时加载");
}

double OrvaneMAXBannerManager::bannerWidthForCurrentDevice() { return isPad() ? 728 : 320; }
double OrvaneMAXBannerManager::bannerHeightForCurrentDevice() { return isPad() ? 90 : 50; }
// Rests on the same isPad() test as the width and height, so leader() goes with a 728x90 frame and
// banner() with 320x50. A change to one of the three needs the others changed too.
MAAdFormat OrvaneMAXBannerManager::adFormatForCurrentDevice() {
  return isPad() ? MAAdFormat::leader() : MAAdFormat::banner();
}

// Loading.

std::shared_ptr<OrvaneMAXBannerManager::MAAdView> OrvaneMAXBannerManager::makeView(
    const std::string& adUnitId) {
  auto view = MAAdView::make(adUnitId, adFormatForCurrentDevice());
  // Turns off the MAX library's own retries, so that retry_ alone sets their timing and number.
  view->setExtraParameterForKey("disable_auto_retries", "true");
  // shared_from_this() requires the manager to be owned by a shared_ptr already, so no view can be
  // made from the constructor.
  view->setDelegate(std::static_pointer_cast<MAAdViewAdDelegate>(shared_from_this()));
  view->setRevenueDelegate(std::static_pointer_cast<MAAdRevenueDelegate>(shared_from_this()));
  view->setFrame(Rect{{0, 0}, {bannerWidthForCurrentDevice(), bannerHeightForCurrentDevice()}});
  return view;
}

void OrvaneMAXBannerManager::loadBanner() {
  ORVANE_ASSERT_MAIN_THREAD();
  info("加载横幅广告 (%@)", std::string(isDualAdEnabled_ ? "双广告位" : "单广告位"));
  retry_.countAttempt();
  if (isDualAdEnabled_) {
    loadDualBannerAds();
    return;
  }
  OVConfigReader& config = OVConfigReader::sharedInstance();
  config.loadConfig();
  // The first MAX entry of the banner list: entries of the other network never load here.
  std::string unit;
  for (const OVAdUnitConfig& entry : config.bannerAdConfigs()) {
    if (entry.ad_type == "MAX") {
      unit = entry.ad_unitID;
      break;
    }
  }
  // Ends without a view and without a retry, since retries are scheduled from the failure callback
  // and no request was made that could fail.
  if (unit.empty()) {
    error("❌ 横幅广告单元ID为空");
    track(
        OVAdEvents::FillFail,
        {{"w_ad_unit_id", unit}, {"w_error_code", "2001"}, {"w_error_msg", "Ad unit ID is empty"}});
    return;
  }
  track(OVAdEvents::FillRequest, {{"w_ad_unit_id", unit}});
  // The old view is taken off screen first; once the pointer is overwritten this class could no
  // longer remove it.
  if (bannerAdView_) bannerAdView_->removeFromSuperview();
  bannerAdView_ = makeView(unit);
  currentAdUnitId_ = unit;
  bannerAdView_->loadAd();
  // Holds automatic refresh back until place() starts it for a view that is really put on screen.
  bannerAdView_->stopAutoRefresh();
}

void OrvaneMAXBannerManager::loadDualBannerAds() {
  // loadBanner() comes here in dual mode alone, so the two methods cannot call each other in a
  // loop.
  if (!isDualAdEnabled_) {
    loadBanner();
    return;
  }
  info("加载双广告位横幅广告");
  loadPrimaryBannerAd();
  loadSecondaryBannerAd();
}

void OrvaneMAXBannerManager::loadPrimaryBannerAd() { loadUnit(true); }
void OrvaneMAXBannerManager::loadSecondaryBannerAd() { loadUnit(false); }

void OrvaneMAXBannerManager::loadUnit(bool primary) {
  const std::string unit = primary ? currentPrimaryAdUnitId_ : currentSecondaryAdUnitId_;
  const char* position = primary ? "primary" : "secondary";
  if (unit.empty()) {
    error("❌ %@广告位ID为空", std::string(position));
    return;
  }
  // A reference, so that the assignment below marks the unit's own flag. The flag is cleared by
  // the load and failure callbacks and by destroyBanner().
  bool& loading = primary ? isLoadingPrimary_ : isLoadingSecondary_;
  if (loading) {
    info("%@广告位正在加载中，跳过", std::string(position));
    return;
  }
  // A new load would take the unit's view off its superview, so neither unit is reloaded while a
  // banner is on screen.
  if (isBannerShowing_ && bannerAdView_ && bannerAdView_->superview()) {
    info(primary ? "Banner 已在展示中，跳过主广告位后台刷新"
                 : "Banner 已在展示中，跳过备用广告位后台刷新");
    return;
  }
  loading = true;
  retry_.countAttempt();
  std::shared_ptr<MAAdView>& slot = primary ? primaryBannerAdView_ : secondaryBannerAdView_;
  if (slot) slot->removeFromSuperview();
  // Drops the second pointer to the view being replaced; otherwise a show could place the
  // discarded view. didLoadAd() sets it again.
  if (bannerAdView_ == slot) bannerAdView_.reset();
  track(OVAdEvents::FillRequest, {{"w_ad_unit_id", unit}, {"w_ad_position", position}});
  slot = makeView(unit);
  slot->loadAd();
  slot->stopAutoRefresh();
}

std::string OrvaneMAXBannerManager::selectOptimalAdUnitId() const {
  if (!isDualAdEnabled_) return currentPrimaryAdUnitId_;
  if (isPrimaryAdLoaded_ && !isSecondaryAdLoaded_) return currentPrimaryAdUnitId_;
  if (!isPrimaryAdLoaded_ && isSecondaryAdLoaded_) return currentSecondaryAdUnitId_;
  if (isPrimaryAdLoaded_ && isSecondaryAdLoaded_) {
    // Equal prices go to the primary: 0.002 against 0.002 keeps it, and 0.002 against 0.003 picks
    // the secondary.
    return primaryAdECPM_ >= secondaryAdECPM_ ? currentPrimaryAdUnitId_ : currentSecondaryAdUnitId_;
  }
  info("默认选择主广告位");
  return currentPrimaryAdUnitId_;
}

void OrvaneMAXBannerManager::switchToSecondaryAdIfNeeded() {
  // Acts when the primary is missing and the secondary is ready, and otherwise changes nothing.
  if (!isDualAdEnabled_ || isPrimaryAdLoaded_ || !isSecondaryAdLoaded_) return;
  currentAdUnitId_ = currentSecondaryAdUnitId_;
  bannerAdView_ = secondaryBannerAdView_;
  info("切换到备用广告位: %@", currentSecondaryAdUnitId_);
  // Tries to win the primary back while the secondary serves. loadUnit() turns this down if the
  // banner is on screen or the primary is already loading.
  loadPrimaryBannerAd();
}

// Showing.

void OrvaneMAXBannerManager::showBannerForScene(const std::optional<std::string>& scene) {
  if (!scene || scene->empty()) {
    warning("❌ 场景名称不能为空");
    return;
  }
  // Unlike showBannerAd(), this path leaves the position as last set and does not ask
  // strategyAllows().
  currentScene_ = scene;
  showBanner();
}

bool OrvaneMAXBannerManager::strategyAllows() {
  // Answers no when the strategy manager is not available. The question is put for the fixed
  // kStrategyScene, so the caller's scene name has no influence on it.
  auto strategies = KVAdStrategyManager::sharedUnlessTearingDown();
  return strategies && strategies->shouldShowAdForScene(kStrategyScene, 1, 0);
}

void OrvaneMAXBannerManager::showBannerAd(const std::string& scene, OVBannerPosition position,
                                          bool shortScreenDetection) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (scene.empty()) {
    warning("❌ 场景值不能为空");
    return;
  }
  currentScene_ = scene;
  switch (position) {
    case OVBannerPosition::Bottom:
      setBannerDirectionWithTop(false);
      break;
    case OVBannerPosition::Top:
      setBannerDirectionWithTop(true);
      break;
    case OVBannerPosition::BottomTop:
      setBannerDirectionWithTop(false);
      info("BottomTop位置暂时使用底部显示");
      break;
  }
  info("短屏检测: %@", std::string(shortScreenDetection ? "启用" : "禁用"));
  // The scene and the position are stored before this check, so a refused request still changes
  // them for the next show.
  if (!strategyAllows()) {
    info("❌ 广告策略检查失败，不展示广告");
    return;
  }
  info("展示横幅广告 - 策略场景: %ld", static_cast<long>(kStrategyScene));
  showBanner();
}

bool OrvaneMAXBannerManager::isBannerReadyForScene(const std::string& scene) {
  if (scene.empty()) {
    warning("❌ 场景值不能为空");
    return false;
  }
  if (!strategyAllows()) return false;
  // Reports load state and strategy. It ignores whether the user closed the banner, because an
  // explicit show lifts that anyway.
  return isDualAdEnabled_ ? (isPrimaryAdLoaded_ || isSecondaryAdLoaded_) : isLoadBanner_;
}

void OrvaneMAXBannerManager::hideBannerForScene(const std::string& scene) {
  if (scene.empty()) {
    warning("❌ 场景值不能为空");
    return;
  }
  // The scene is checked for being empty and no more: the manager has one banner, and it is hidden
  // whichever scene asks.
  hideBanner();
}

void OrvaneMAXBannerManager::destroyBannerForScene(const std::string& scene) {
  if (scene.empty()) {
    warning("❌ 场景值不能为空");
    return;
  }
  destroyBanner();
}

void OrvaneMAXBannerManager::preloadBannerForScene(const std::string& scene) {
  if (scene.empty()) {
    warning("❌ 场景值不能为空");
    return;
  }
  // Sets no pending request of its own, so the loaded banner stays off screen until a show is
  // asked for.
  loadBanner();
}

void OrvaneMAXBannerManager::showBanner() {
  ORVANE_ASSERT_MAIN_THREAD();
  // An explicit show overrides an earlier close. The flag has to fall before the load below,
  // because checkPendingBannerDisplay() shows nothing while it is set.
  if (isUserClosed_) {
    info("用户已主动关闭广告，收到显式展示请求，恢复展示");
    isUserClosed_ = false;
  }
  const std::string scene = currentScene_.value_or(kDefaultScene);
  if (!OVBannerSceneManager::sharedManager().canShowBannerForScene(scene)) {
    info("展示条件不满足，拒绝展示: %@", scene);
    return;
  }
  if (!isLoadBanner_) {
    info("广告未加载，先触发加载");
    // Set before the load, so that didLoadAd() finds the request and returns here through
    // checkPendingBannerDisplay().
    hasPendingShowRequest_ = true;
    loadBanner();
    return;
  }
  track(OVAdEvents::ShowRequest,
        {{"w_ad_unit_id", bannerAdView_ ? bannerAdView_->adUnitIdentifier() : std::string()}});
  info("展示状态 - 已加载: %@, 用户关闭: %@, 位置: %@", std::string(isLoadBanner_ ? "是" : "否"),
       std::string(isUserClosed_ ? "是" : "否"), std::string(isTop_ ? "顶部" : "底部"));
  if (isDualAdEnabled_) {
    if (!isPrimaryAdLoaded_ && !isSecondaryAdLoaded_) {
      warning("❌ 双广告位都未加载，无法展示");
      return;
    }
    // Chosen again at show time, since loads or failures after the last choice may have changed
    // the flags and prices.
    const std::string chosen = selectOptimalAdUnitId();
    const bool primary = chosen == currentPrimaryAdUnitId_;
    auto view = primary ? primaryBannerAdView_ : secondaryBannerAdView_;
    if (!view) {
      warning("❌ 无可用的广告位视图");
      return;
    }
    bannerAdView_ = view;
    currentAdUnitId_ = chosen;
    // Keeps the price of the view about to be shown, which reportShow() sends with the banner
    // event.
    ECPM_ = primary ? primaryAdECPM_ : secondaryAdECPM_;
  }
  if (!bannerAdView_ || (!isDualAdEnabled_ && !isLoadBanner_)) {
    track(OVAdEvents::ShowFail, {{"w_error_code", "4001"},
                                 {"w_error_msg", "Banner ad not ready or not loaded"},
                                 {"w_ad_unit_id", ""}});
    warning("❌ 横幅广告未准备好");
    return;
  }
  // Placing comes before reporting, because reportShow() judges the frame that place() sets.
  place(bannerAdView_);
  reportShow(bannerAdView_);
}

Size OrvaneMAXBannerManager::validatedBannerSize(const Size& viewSize, const Size& containerSize) {
  const double w0 = bannerWidthForCurrentDevice();
  const double h0 = bannerHeightForCurrentDevice();
  const double cw = containerSize.width;
  const double ch = containerSize.height;
  double width = viewSize.width > 0 ? viewSize.width : w0;
  // A width more than 20% over the container falls back to the device width. In a container of 375
  // the limit is 450, so 728 becomes 320 on a phone; 400 stays under the limit and is cut to 375
  // by the next line.
  if (cw > 0 && width > 1.2 * cw) width = std::min(w0, cw);
  if (cw > 0 && cw < width) width = cw;
  double height = viewSize.height > 0 ? viewSize.height : h0;
  // On a phone the first limit is max(125, 120) = 125, on a pad max(225, 120) = 225. The second is
  // 35% of the container, so in one 300 high anything above 105 also falls back to the device
  // height.
  if (height > std::max(2.5 * h0, 120.0) || (ch > 0 && height > 0.35 * ch)) height = h0;
  // The last cut is for a container shorter than the banner: with 40 available, 50 becomes 40.
  if (ch > 0 && ch < height) height = std::min(h0, ch);
  return {width, height};
}

void OrvaneMAXBannerManager::place(const std::shared_ptr<MAAdView>& view) {
  const auto container = bannerContainerViewForWindow(activeWindowForBanner());
  if (!container) {
    warning("未找到可用的容器视图，横幅暂不放置");
    return;
  }
  if (isDualAdEnabled_) {
    // Takes the losing unit's view off screen, so that two banners never lie over each other after
    // a change of unit.
    const auto& other =
        view == primaryBannerAdView_ ? secondaryBannerAdView_ : primaryBannerAdView_;
    if (other && other != view) other->removeFromSuperview();
  }
  // Added only when the parent differs, so showing again in the same container leaves the view
  // order alone.
  if (view->superview() != container) container->addSubview(view);
  const Size size = validatedBannerSize(view->frame().size, container->bounds().size);
  const platform::EdgeInsets insets = container->safeAreaInsets();
  // At the bottom of a container 844 high with an inset of 34, a banner of 50 starts at 844 - 34 -
  // 50 = 760. The next line keeps it below the top inset when the container is too short for that.
  double y = isTop_ ? insets.top : container->bounds().height() - insets.bottom - size.height;
  y = std::max(y, insets.top);
  const double x = std::max((container->bounds().width() - size.width) / 2, 0.0);
  view->setFrame(Rect{{x, y}, size});
  // The margin opposite the chosen edge is the flexible one, so the banner stays at its edge when
  // the container changes size.
  view->setAutoresizingMask(
      ui::autoresizing::kFlexibleWidth |
      (isTop_ ? ui::autoresizing::kFlexibleBottomMargin : ui::autoresizing::kFlexibleTopMargin));
  info("布局 - 尺寸: %.0fx%.0f, 安全区 上: %.0f 下: %.0f", size.width, size.height, insets.top,
       insets.bottom);
  view->startAutoRefresh();
  hasPendingShowRequest_ = false;
  isBannerShowing_ = true;
}

void OrvaneMAXBannerManager::reportShow(const std::shared_ptr<MAAdView>& view) {
  const Rect frame = view->frame();
  // A frame without area counts as a failed show; returning here keeps it out of the show record,
  // the view count and the success events.
  if (!(frame.width() > 0 && frame.height() > 0)) {
    std::string unit = currentAdUnitId_.value_or(view->adUnitIdentifier());
    track(OVAdEvents::ShowFail, {{"w_ad_unit_id", unit},
                                 {"w_error_code", "4003"},
                                 {"w_error_msg", "Banner frame size is zero"}});
    return;
  }
  // Stands before the repeat check, so the record is updated even when the events below are
  // skipped as a repeat.
  if (auto strategies = KVAdStrategyManager::sharedUnlessTearingDown()) {
    strategies->updateAdShowRecord(kStrategyScene, 1);
  }
  std::string unit = view->adUnitIdentifier();
  if (unit.empty()) unit = currentAdUnitId_.value_or("");
  // place() has normally set isBannerShowing_ by now, so the unit id is what tells a new show from
  // a repeat. Showing unit A twice without hiding reports it once; a change to unit B is reported
  // again.
  if (isBannerShowing_ && lastShownAdUnitId_ == unit) {
    info("Banner已在展示中，跳过重复成功/完成上报: %@", unit);
    return;
  }
  isBannerShowing_ = true;
  lastShownAdUnitId_ = unit;
  track(OVAdEvents::ShowSuccess,
        {{"w_ad_unit_id", unit}, {"w_auctionId", OVConfigReader::auctionId()}});
  OVUserProfileManager::sharedManager().increaseAdViewCount();
  track(OVAdEvents::ShowCompleted, {{"w_ad_unit_id", unit}});
  OrvaneMAXManager::trackAppLovinEvent("ad_view", {{"ad_type", kAdType},
                                                   {"ad_unit_id", unit},
                                                   {"ad_scene", currentScene_.value_or("")},
                                                   {"ad_network", "AppLovin"}});
  track(OVAdEvents::BannerShow, OVAdEvents::formatShow(currentScene_.value_or("default"), ECPM_,
                                                       OVConfigReader::auctionId()));
  warning("⚠️ Adjust 收入上报跳过: adUnitId=%@, revenue=%.6f", unit, ECPM_);
  tellDelegate("ovAdManager:didShowAd:adType:",
               [&](OVAdDelegate& d) { d.didShowAd(this, unit, kAdType); });
}

// Hiding and destroying.

void OrvaneMAXBannerManager::hideBanner() {
  hasPendingShowRequest_ = false;
  isBannerShowing_ = false;
  // Marks the hide as a close, so a load that finishes later does not bring the banner back by
  // itself. showBanner() and resumeBanner() lift it.
  isUserClosed_ = true;
  lastShownAdUnitId_.reset();
  // bannerAdView_ is often one of the two unit views, so the same view may be handled twice. The
  // views and load flags are kept, which lets a later show go ahead without a new load.
  for (const auto& view : {primaryBannerAdView_, secondaryBannerAdView_, bannerAdView_}) {
    if (!view) continue;
    view->stopAutoRefresh();
    view->removeFromSuperview();
  }
  info("横幅广告已隐藏");
}

void OrvaneMAXBannerManager::closeBanner() {
  isUserClosed_ = true;
  hideBanner();
}

void OrvaneMAXBannerManager::resumeBanner() {
  // Cleared before either branch, so a close does not outlast the resume when the banner still has
  // to load.
  isUserClosed_ = false;
  if (isLoadBanner_) {
    showBanner();
  } else {
    loadBanner();
  }
}

void OrvaneMAXBannerManager::checkPendingBannerDisplay() {
  if (hasPendingShowRequest_ && isLoadBanner_ && !isUserClosed_) {
    // The request is used up before showBanner() runs, so one request leads to one automatic show;
    // showBanner() sets it again if it has to wait for another load.
    hasPendingShowRequest_ = false;
    showBanner();
    return;
  }
  info("无待展示请求，跳过自动展示");
}

void OrvaneMAXBannerManager::destroyBanner() {
  // Goes over pointers to the members, so that reset() empties the members themselves and not
  // copies.
  for (auto* slot : {&primaryBannerAdView_, &secondaryBannerAdView_, &bannerAdView_}) {
    if (!*slot) continue;
    (*slot)->stopAutoRefresh();
    (*slot)->removeFromSuperview();
    slot->reset();
  }
  // Clearing the loading flags matters as much as the loaded ones: a flag left set would make
  // loadUnit() skip that unit.
  if (isDualAdEnabled_) {
    isPrimaryAdLoaded_ = isSecondaryAdLoaded_ = false;
    isLoadingPrimary_ = isLoadingSecondary_ = false;
    primaryAdECPM_ = secondaryAdECPM_ = 0;
    currentAdUnitId_.reset();
  }
  retry_.resetRetryState();
  // Unlike hideBanner(), this also forgets the user's close and the load, so the next show has to
  // load first.
  isLoadBanner_ = isUserClosed_ = isBannerShowing_ = hasPendingShowRequest_ = false;
  lastShownAdUnitId_.reset();
  info("横幅广告已销毁");
}

void OrvaneMAXBannerManager::track(const char* event, Json properties) {
  // The shared fields are written last and replace any the caller put under the same keys. The
  // scene is the fixed "default", not currentScene_.
  properties["w_ad_type"] = kAdType;
  properties["w_ad_scene"] = "default";
  properties["w_platform"] = "MAX";
  properties["w_network"] = "AppLovin";
  OVAdEvents::track(event, properties);
}

std::string OrvaneMAXBannerManager::sourceOf(const std::string& adUnitId) const {
  // Tested first so that an empty id cannot match a unit whose configured id is empty too. If both
  // units have the same id, the primary is named.
  if (adUnitId.empty()) return "unknown";
  if (adUnitId == currentPrimaryAdUnitId_) return "primary";
  if (isDualAdEnabled_ && adUnitId == currentSecondaryAdUnitId_) return "secondary";
  return "unknown";
}

}  // namespace orvane

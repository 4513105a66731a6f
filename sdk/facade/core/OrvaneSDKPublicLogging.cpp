// The facade's log switch and level, log forwarding, the on-screen log viewer, its floating
// button, the login-card test entry and the application-information screen.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Screen.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SheetPresentationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/account/login/KVLoginCustomDialogView.h"
#include "sdk/account/login/KVLoginDialogManager.h"
#include "sdk/facade/core/OVPassthroughWindow.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/log/RealTimeLogWindow.h"
#include "sdk/foundation/startup/AppInfoViewController.h"

namespace orvane {

namespace {

using platform::ui::ApplicationWindows;
using platform::ui::Window;

// Viewer, button and information-screen messages carry this tag. The switch, level and forwarded
// messages use the general tag, and the test cards use the login one.
constexpr KVLogTag kViewTag = KVLogTagSDKInit;
// setLogEnabled stores its flag under this string, so changing it would leave values already
// stored on devices unread.
constexpr const char* kLogEnabledDefaultsKey = "OVEncryptedConfigAlertLogEnabledKey";
constexpr const char* kFacadeErrorDomain = "OrvaneSDK";

// The floating button's look, in points.
constexpr double kButtonSize = 56;
// On a screen 400 points wide the button starts at x = 400 - 56 - 12 = 332.
constexpr double kButtonRightInset = 12;
constexpr double kButtonTopFraction = 0.6;
// The smaller inset limits the button while a finger moves it. The larger one below is where it
// rests after the drag.
constexpr double kDragInset = 2;
constexpr double kSnapInset = 8;
constexpr double kSnapDuration = 0.25;

// Both ends count as levels: 0 and 5 pass, while -1 and 6 are refused and setLogLevel then falls
// back to Info.
bool isLevel(int64_t level) { return level >= 0 && level <= 5; }

// A null or hidden window is always refused. The two flags each add a condition when true, and a
// null `excluded` rules nothing out.
bool takesViewer(const std::shared_ptr<Window>& window, bool mustBeKey, bool mustBeNormal,
                 const std::shared_ptr<Window>& excluded) {
  if (!window || window->isHidden()) return false;
  if (mustBeKey && !window->isKeyWindow()) return false;
  if (mustBeNormal && window->windowLevel() != Window::kLevelNormal) return false;
  return !excluded || window != excluded;
}

// A template so that one search serves whatever container a scene or the application returns. The
// first match in container order wins, and null means no match, which lets the callers chain their
// attempts with `if`.
template <class Windows>
std::shared_ptr<Window> firstWindow(const Windows& windows, bool mustBeKey, bool mustBeNormal,
                                    const std::shared_ptr<Window>& excluded = nullptr) {
  for (const auto& window : windows) {
    if (takesViewer(window, mustBeKey, mustBeNormal, excluded)) return window;
  }
  return nullptr;
}

// The window the viewer joins: an active scene's normal window (the key one first), else the
// application's, else its key window, else its first.
std::shared_ptr<Window> hostWindowForLogViewer(const std::shared_ptr<Window>& floating) {
  // An active scene goes through all three passes before the next scene is looked at, so a scene's
  // non-normal window is preferred to a normal window of a later scene.
  for (const auto& scene : ApplicationWindows::connectedScenes()) {
    if (scene->activationState() != platform::ui::SceneActivationState::ForegroundActive) continue;
    const auto windows = scene->windows();
    if (auto window = firstWindow(windows, true, true)) return window;
    if (auto window = firstWindow(windows, false, true)) return window;
    // This pass accepts windows of other levels, so the button's own window has to be excluded
    // here. The two passes before it ask for the normal level, and that window sits above the
    // status bar's level.
    if (auto window = firstWindow(windows, false, false, floating)) return window;
  }
  // Reached when no active scene offered a window. The normal level still comes first here, so a
  // key window at a higher level loses to a plain normal one.
  const auto windows = ApplicationWindows::knownWindows();
  if (auto window = firstWindow(windows, true, true)) return window;
  if (auto window = firstWindow(windows, false, true)) return window;
  if (auto window = ApplicationWindows::keyWindow()) return window;
  // Null is returned only when there is no known window at all, and showRealTimeLogWindow reports
  // that as an error.
  return windows.empty() ? nullptr : windows.front();
}

std::string flag(bool value) { return value ? "YES" : "NO"; }

}  // namespace

// Log switch and level.

void OrvaneSDKPublic::setLogEnabled(bool enabled) {
  // Three things have to agree after this call: the facade's own flag, the stored flag and the
  // logger with its outputs. enableLog below changes only the logger.
  logEnabled_ = enabled;
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setBool(enabled, kLogEnabledDefaultsKey);
  defaults.synchronize();
  const std::shared_ptr<KVLogConfig> config = KVLogUtils::currentConfig();
  // The outputs are set after this call, so the values written below are the ones that stand.
  KVLogUtils::enableLog(enabled);
  config->setEnableConsoleLog(enabled);
  config->setEnableFileLog(enabled);
  // Upload goes off for both values of the switch, so turning logs on from here does not start
  // sending them.
  config->setEnableUpload(false);
  // Monitors are dropped only on the way off. Turning logs on again does not bring them back, so a
  // monitor has to be added anew.
  if (!enabled) KVLogUtils::removeLogMonitor();
  KVLogUtils::info(KVLogTagGeneral,
                   enabled ? "📝 外部接口已开启日志输出" : "📝 外部接口已关闭日志输出");
}

void OrvaneSDKPublic::setLogLevel(int64_t level) {
  // A level outside 0 to 5 becomes Info: 7 and -1 both set 2, while 5 stays 5.
  KVLogUtils::setLogLevel(isLevel(level) ? static_cast<KVLogLevel>(level) : KVLogLevelInfo);
  // The requested number is logged, not the one that was set, so a refused -1 can be seen in the
  // log as -1.
  KVLogUtils::info(KVLogTagGeneral, "📝 日志级别设置为: %lld", static_cast<long long>(level));
}

int64_t OrvaneSDKPublic::currentLogLevel() {
  const KVLogLevel level = KVLogUtils::currentLogLevel();
  // The logger can also be set directly, past the range check in setLogLevel. A value above None,
  // such as 9, is then reported as Info (2).
  return static_cast<int64_t>(level <= KVLogLevelNone ? level : KVLogLevelInfo);
}

void OrvaneSDKPublic::enableLog(bool enable) {
  // Unlike setLogEnabled this leaves logEnabled_, the stored flag and the configured outputs as
  // they are. The message follows the switch, so the text for turning off finds logging already
  // off and is not written.
  KVLogUtils::enableLog(enable);
  KVLogUtils::info(KVLogTagGeneral, "📝 日志功能已%@", enable ? "启用" : "禁用");
}

void OrvaneSDKPublic::logVerbose(const std::string& message) {
  // The message goes in as an argument and not as the format, here and in the four methods below.
  // A caller's text such as "100% %d" is therefore written as it is instead of being read as
  // format specifiers.
  KVLogUtils::verbose(KVLogTagGeneral, "%@", message);
}
void OrvaneSDKPublic::logDebug(const std::string& message) {
  KVLogUtils::debug(KVLogTagGeneral, "%@", message);
}
void OrvaneSDKPublic::logInfo(const std::string& message) {
  KVLogUtils::info(KVLogTagGeneral, "%@", message);
}
void OrvaneSDKPublic::logWarning(const std::string& message) {
  KVLogUtils::warning(KVLogTagGeneral, "%@", message);
}
void OrvaneSDKPublic::logError(const std::string& message) {
  KVLogUtils::error(KVLogTagGeneral, "%@", message);
}

void OrvaneSDKPublic::enableRealtimeLogPopup() {
  KVLogUtils::enableRealtimeLogPopup();
  KVLogUtils::info(KVLogTagGeneral, "📝 实时日志弹窗已开启");
}

void OrvaneSDKPublic::disableRealtimeLogPopup() {
  KVLogUtils::disableRealtimeLogPopup();
  KVLogUtils::info(KVLogTagGeneral, "📝 实时日志弹窗已关闭");
}

std::optional<std::string> OrvaneSDKPublic::getLogFilePath() {
  std::optional<std::string> path = KVLogUtils::currentLogFilePath();
  // The placeholder is for the log message alone. The caller still receives an empty optional when
  // there is no current file.
  KVLogUtils::info(KVLogTagGeneral, "📝 当前日志文件: %@", path.value_or("无"));
  return path;
}

std::vector<std::string> OrvaneSDKPublic::getAllLogFilePaths() {
  std::vector<std::string> paths = KVLogUtils::allLogFilePaths();
  KVLogUtils::info(KVLogTagGeneral, "📝 日志文件数量: %zu", paths.size());
  return paths;
}

// The viewer.

namespace {

// The viewer's own close control brings the floating button back.
void watchClose(const std::shared_ptr<RealTimeLogWindow>& viewer,
                const std::weak_ptr<OrvaneSDKPublic>& facade) {
  // The facade holds the viewer and the viewer holds this callback, so a strong capture would keep
  // both alive for good. The callback leaves realTimeLogWindow_ set, so the next show reuses the
  // same viewer.
  viewer->setOnClose([facade] {
    auto self = facade.lock();
    if (self && self->floatingLogWindow()) self->floatingLogWindow()->setHidden(false);
  });
}

}  // namespace

void OrvaneSDKPublic::showRealTimeLogWindow() {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 显示实时日志窗口");
  // A host is looked for only when there is no viewer yet. One that a setting made earlier has no
  // superview and goes straight to show().
  if (!realTimeLogWindow_) {
    auto host = hostWindowForLogViewer(floatingLogWindow_);
    // Returning here leaves the floating button on screen, so the user can try again, and leaves
    // realTimeLogWindow_ empty, so the next call looks for a host again.
    if (!host) {
      KVLogUtils::error(kViewTag, "❌ 无法获取主窗口，实时日志窗口显示失败");
      return;
    }
    realTimeLogWindow_ = RealTimeLogWindow::make(host->bounds());
    host->addSubview(realTimeLogWindow_);
    watchClose(realTimeLogWindow_, weak_from_this());
  }
  // Hidden while the viewer is open. Both hideRealTimeLogWindow and the viewer's close callback
  // show it again.
  if (floatingLogWindow_) floatingLogWindow_->setHidden(true);
  realTimeLogWindow_->show();
}

void OrvaneSDKPublic::hideRealTimeLogWindow() {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 隐藏实时日志窗口");
  // Without a viewer the button's window is left as it is, neither shown nor hidden.
  if (!realTimeLogWindow_) return;
  // Its console capture ends now, not when the viewer goes (its hide animation keeps it a while):
  // a capture still running when the next viewer starts one would hold that one's pipe open.
  if (realTimeLogWindow_->isKVLogMonitoringEnabled()) {
    realTimeLogWindow_->enableKVLogMonitoring(false);
  }
  realTimeLogWindow_->hide();
  realTimeLogWindow_->removeFromSuperview();
  // Dropping the facade's reference means the next show or setting makes a new viewer. Closing
  // with the viewer's own control does not come through here and keeps the old one.
  realTimeLogWindow_.reset();
  if (floatingLogWindow_) floatingLogWindow_->setHidden(false);
}

bool OrvaneSDKPublic::isRealTimeLogWindowVisible() const {
  // The pointer alone is not enough: a viewer made by a setting, or closed by its own control,
  // exists without being visible.
  return realTimeLogWindow_ && realTimeLogWindow_->isVisible();
}

namespace {

// Takes the facade's pointer by reference, so a viewer made here is stored and every later setting
// and show works on the same one. It belongs to no window yet. The close callback is attached at
// once because showRealTimeLogWindow attaches it only to viewers it makes itself.
RealTimeLogWindow& viewerMadeIfMissing(std::shared_ptr<RealTimeLogWindow>& viewer,
                                       const std::weak_ptr<OrvaneSDKPublic>& facade) {
  if (!viewer) {
    viewer = RealTimeLogWindow::make();
    watchClose(viewer, facade);
  }
  return *viewer;
}

}  // namespace

void OrvaneSDKPublic::enableRealTimeLogMonitoring(bool enable) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 实时日志监听: %@", flag(enable));
  // Turning monitoring off also makes a viewer when there is none. Monitoring does not depend on
  // the viewer being shown.
  viewerMadeIfMissing(realTimeLogWindow_, weak_from_this()).enableKVLogMonitoring(enable);
}

void OrvaneSDKPublic::setRealTimeLogMinimumLevel(int64_t level) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 实时日志最低级别: %lld", static_cast<long long>(level));
  viewerMadeIfMissing(realTimeLogWindow_, weak_from_this())
      .setMinimumLogLevel(static_cast<KVLogLevel>(level));
}

void OrvaneSDKPublic::setRealTimeLogVisibleTags(const std::vector<int64_t>& tags) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 实时日志可见标签: %zu 个", tags.size());
  std::vector<KVLogTag> visible;
  for (int64_t tag : tags) visible.push_back(static_cast<KVLogTag>(tag));
  viewerMadeIfMissing(realTimeLogWindow_, weak_from_this()).setVisibleLogTags(std::move(visible));
}

void OrvaneSDKPublic::setRealTimeLogFormat(bool showTimestamp, bool showLevel, bool showTag,
                                           bool showThread) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 实时日志格式: 时间戳=%@ 级别=%@ 标签=%@ 线程=%@",
                   flag(showTimestamp), flag(showLevel), flag(showTag), flag(showThread));
  viewerMadeIfMissing(realTimeLogWindow_, weak_from_this())
      .setLogFormat(showTimestamp, showLevel, showTag, showThread);
}

void OrvaneSDKPublic::clearRealTimeLogWindow() {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 清空实时日志");
  if (realTimeLogWindow_) realTimeLogWindow_->clearLogs();
}

void OrvaneSDKPublic::exportRealTimeLogsWithSystemLogs(bool includeSystemLogs,
                                                       LogExportCompletion completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 导出实时日志, 包含系统日志: %@", flag(includeSystemLogs));
  // With a viewer, the completion is handed over and the answer may come later. Without one it is
  // called before this method returns, with no path and an error of code -1. An empty completion
  // is skipped in that case.
  if (realTimeLogWindow_) {
    realTimeLogWindow_->exportLogsWithSystemLogs(includeSystemLogs, std::move(completion));
    return;
  }
  if (completion)
    completion(std::nullopt,
               Error::withDescription(kFacadeErrorDomain, -1, "实时日志窗口未初始化"));
}

Json OrvaneSDKPublic::getRealTimeLogStatistics() const {
  // Callers get an empty object, not a null value, when there is no viewer.
  return realTimeLogWindow_ ? realTimeLogWindow_->getLogStatistics() : Json::object();
}

void OrvaneSDKPublic::searchRealTimeLogs(const std::string& keyword, bool caseSensitive) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!realTimeLogWindow_) {
    KVLogUtils::warning(kViewTag, "📊 实时日志窗口未初始化，无法搜索");
    return;
  }
  realTimeLogWindow_->searchLogs(keyword, caseSensitive);
}

// The floating button.

void OrvaneSDKPublic::showFloatingLogButton() {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 显示实时日志悬浮按钮");
  // The window is built once and then only hidden and shown, so the button stays where the user
  // last dragged it.
  if (floatingLogWindow_) {
    floatingLogWindow_->setHidden(false);
    return;
  }
  buildFloatingLogButton();
}

void OrvaneSDKPublic::buildFloatingLogButton() {
  std::shared_ptr<platform::ui::WindowScene> scene;
  // The first active scene takes the window. If there is none, the window is made without a scene.
  for (const auto& candidate : ApplicationWindows::connectedScenes()) {
    if (candidate->activationState() == platform::ui::SceneActivationState::ForegroundActive) {
      scene = candidate;
      break;
    }
  }
  auto window = scene ? std::make_shared<OVPassthroughWindow>(scene)
                      : std::make_shared<OVPassthroughWindow>();
  floatingLogWindow_ = window;
  // The frame has to be set before the button is placed, because the button's position is worked
  // out from the window's bounds.
  window->setFrame(platform::Screen::mainScreen().bounds());
  window->setBackgroundColor(platform::ui::Color::clear());
  window->setWindowLevel(Window::kLevelStatusBar + 1);
  auto root = std::make_shared<platform::ui::ViewController>();
  root->view()->setBackgroundColor(platform::ui::Color::clear());
  window->setRootViewController(root);
  window->setHidden(false);  // shown, never made key

  auto button = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  const platform::Rect bounds = window->bounds();
  // In a window of 400 x 800 the origin is (332, 480): 400 - 56 - 12 across and 0.6 of the height
  // down.
  button->setFrame({{bounds.size.width - kButtonSize - kButtonRightInset,
                     bounds.size.height * kButtonTopFraction},
                    {kButtonSize, kButtonSize}});
  button->setBackgroundColor(platform::ui::Color{0.38, 0.22, 0.73, 0.95});
  button->setTitle("📊", platform::ui::controlState::kNormal);
  button->setTitleColor(platform::ui::Color::white(), platform::ui::controlState::kNormal);
  button->titleLabel()->setFont(
      platform::ui::Font::systemFontOfSize(28, platform::ui::FontWeight::Semibold));
  // Half of the side turns the square into a circle: 56 / 2 = 28.
  button->setCornerRadius(kButtonSize / 2);
  button->setShadow({platform::ui::Color::black().withAlphaComponent(0.35), 0.6, {0, 3}, 6});
  button->setAccessibilityLabel("实时日志悬浮按钮");

  // The facade holds the window and the button, and the button holds both handlers. Weak captures
  // avoid a cycle and make a late tap or drag do nothing once the facade is gone.
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  button->addTarget(
      [weak] {
        if (auto self = weak.lock()) self->_ov_floatingLogButtonTapped();
      },
      platform::ui::controlEvent::kTouchUpInside);
  button->addGestureRecognizer(std::make_shared<platform::ui::PanGestureRecognizer>(
      [weak](platform::ui::GestureRecognizer& pan) {
        if (auto self = weak.lock()) self->_ov_handleFloatingPan(pan);
      }));
  root->view()->addSubview(button);
  // The window covers the whole screen. Naming the button as its hit-test view lets touches
  // elsewhere fall through to the app below.
  window->setHitTestView(button);
  floatingLogButton_ = button;
}

void OrvaneSDKPublic::hideFloatingLogButton() {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📊 隐藏实时日志悬浮按钮");
  if (floatingLogWindow_) floatingLogWindow_->setHidden(true);
}

bool OrvaneSDKPublic::isFloatingLogButtonVisible() const {
  return floatingLogWindow_ && !floatingLogWindow_->isHidden();
}

void OrvaneSDKPublic::_ov_floatingLogButtonTapped() {
  ORVANE_ASSERT_MAIN_THREAD();
  // The tap works as a toggle. Showing comes before monitoring because the monitoring call would
  // otherwise make the missing viewer itself, one without a host window.
  if (isRealTimeLogWindowVisible()) {
    hideRealTimeLogWindow();
    return;
  }
  showRealTimeLogWindow();
  enableRealTimeLogMonitoring(true);
}

void OrvaneSDKPublic::_ov_handleFloatingPan(platform::ui::GestureRecognizer& gesture) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto* pan = dynamic_cast<platform::ui::PanGestureRecognizer*>(&gesture);
  auto button = gesture.view();
  // The drag needs the pan's translation, the view it moves and the container that bounds it, so a
  // missing one means the event is ignored.
  if (!pan || !button || !floatingLogWindow_ || !floatingLogWindow_->rootViewController()) return;
  const auto container = floatingLogWindow_->rootViewController()->view();
  const platform::Size size = button->bounds().size;
  const platform::Size area = container->bounds().size;
  using State = platform::ui::GestureRecognizerState;
  switch (gesture.state()) {
    case State::Began:
      // The translation is measured from the start of the drag, so it is added to this stored
      // centre. Adding it to the current centre would count earlier movement again with every
      // event.
      floatingButtonInitialCenter_ = button->center();
      break;
    case State::Changed: {
      const platform::Point translation = pan->translationInView(container.get());
      // The lower bound wins when the two cross (a container narrower than the button).
      const auto clamp = [](double value, double half, double extent) {
        // For a button 56 wide in a container of 400 the centre stays between 30 and 370, so 2000
        // becomes 370. In a container of 40 the upper bound would be 10, and the result is 30.
        return std::max(half + kDragInset, std::min(value, extent - half - kDragInset));
      };
      button->setCenter(
          {clamp(floatingButtonInitialCenter_.x + translation.x, size.width / 2, area.width),
           clamp(floatingButtonInitialCenter_.y + translation.y, size.height / 2, area.height)});
      break;
    }
    case State::Ended:
    // A cancelled drag snaps like a finished one, so an interruption does not leave the button in
    // the middle of the screen.
    case State::Cancelled: {
      const platform::Point center = button->center();
      // In a container 400 wide, a centre at 199 goes to 28 + 8 = 36 and one at 200 goes to 400 -
      // 28 - 8 = 364. The exact middle counts as right.
      const double targetX = center.x < area.width / 2 ? size.width / 2 + kSnapInset
                                                       : area.width - size.width / 2 - kSnapInset;
      std::weak_ptr<platform::ui::View> weakButton = button;
      platform::ui::View::animateWithDuration(kSnapDuration, [weakButton, targetX] {
        // Only x changes; the height at which the user let go is kept.
        if (auto snapped = weakButton.lock()) snapped->setCenter({targetX, snapped->center().y});
      });
      break;
    }
    default:
      break;
  }
}

// The login cards and the information screen.

void OrvaneSDKPublic::showTestLoginDialog(int64_t type, std::function<void()> confirmBlock,
                                          std::function<void()> cancelBlock) {
  KVLogUtils::info(KVLogTagLogin, "[OrvaneSDKPublic] showTestLoginDialog called with type: %ld",
                   static_cast<long>(type));
  // Turns a yes-or-no answer into one of the two blocks, for the cards that report through a
  // single callback. It holds its own copies, so moving the originals in case 0 does not affect
  // it, and an empty block is skipped.
  auto answer = [confirmBlock, cancelBlock](bool confirmed) {
    const auto& block = confirmed ? confirmBlock : cancelBlock;
    if (block) block();
  };
  switch (type) {
    case 2:
      KVLoginDialogManager::sharedManager().showDataMigrationDialogWithOldData(
          Json::object(), Json::object(), answer);
      return;
    case 1:
      // The result and the error are ignored: whatever is not a success runs the cancel block.
      KVLoginDialogManager::sharedManager().showAsyncLoginDialogWithCompletion(
          [answer](bool success, const Json&, const std::optional<Error>&) { answer(success); });
      return;
    case 0:
      KVLoginCustomDialogView::showDialogWithType(0, std::move(confirmBlock),
                                                  std::move(cancelBlock));
      return;
    // Any other number is passed on as a card type. The wrappers log the answer before they run
    // the caller's block, which the three cases above do not do.
    default:
      KVLoginCustomDialogView::showDialogWithType(
          static_cast<KVLoginDialogType>(type),
          [confirmBlock] {
            KVLogUtils::info(KVLogTagLogin, "[OrvaneSDKPublic] Test dialog confirmed.");
            if (confirmBlock) confirmBlock();
          },
          [cancelBlock] {
            KVLogUtils::info(KVLogTagLogin, "[OrvaneSDKPublic] Test dialog cancelled.");
            if (cancelBlock) cancelBlock();
          });
      return;
  }
}

void OrvaneSDKPublic::showAppInfoViewController(
    const std::shared_ptr<platform::ui::ViewController>& presenter) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kViewTag, "📱 显示应用信息界面");
  if (!presenter) {
    KVLogUtils::error(kViewTag, "❌ 视图控制器不能为空");
    return;
  }
  auto navigation = platform::ui::NavigationController::withRootViewController(
      std::make_shared<AppInfoViewController>());
  // Set before the sheet controller is requested, so that what is configured below belongs to a
  // page sheet.
  navigation->setModalPresentationStyle(platform::ui::ModalPresentationStyle::PageSheet);
  // If there is no sheet controller, the screen is still presented, just without the two heights,
  // the grabber and the rounded corners.
  if (auto sheet = navigation->sheetPresentationController()) {
    sheet->setDetents({platform::ui::SheetDetent::Medium, platform::ui::SheetDetent::Large});
    sheet->setPrefersGrabberVisible(true);
    sheet->setPreferredCornerRadius(20);
  }
  // The completion logs success after the transition has ended, not when it starts.
  presenter->presentViewController(navigation, true,
                                   [] { KVLogUtils::info(kViewTag, "✅ 应用信息界面已打开"); });
}

}  // namespace orvane

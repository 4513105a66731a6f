/*
 * Drives the logging facade through a simulated app with windows, touches, time and a captured
 * log, and checks both the resulting state and the messages written. Calls go to the shared
 * facade, and the results are read from the logger, the stored defaults, the view tree or the card
 * on screen. Logging and some callbacks finish later, so the tests run the environment until idle
 * or advance its clock before they look. The cases cover the switch and level first, then the
 * viewer, the floating button, the test cards and the information screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Files.h"
#include "platform/system/Screen.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SheetPresentationController.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewTree.h"
#include "sdk/account/login/KVLoginCustomDialogView.h"
#include "sdk/facade/core/OVPassthroughWindow.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/log/RealTimeLogWindow.h"
#include "sdk/foundation/startup/AppInfoViewController.h"
#include "testing/support/LogWindowTestSupport.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

using platform::Point;
using platform::ui::ApplicationWindows;
using platform::ui::TouchPhase;
using platform::ui::TouchSandbox;
using platform::ui::Window;

// The helpers share the base class's environment `env`, whose log and clock the checks depend on.
class OrvaneSDKPublicLoggingTest : public platform::ui::test::UITest {
 protected:
  // The shared facade is touched first, then pending work is run and the log cleared, so a test
  // does not match messages left over from the setup.
  void SetUp() override {
    facade();
    KVLogUtils::setLogLevel(KVLogLevelInfo);  // the lines these tests read
    env.runUntilIdle();
    env.log().clear();
  }
  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }

  // Pending work runs first because a message may still be queued when the call that wrote it has
  // returned. The log is not cleared, so a match can come from any earlier step of the same test.
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
  // The index of the first captured line holding the fragment; -1 when none.
  long lineOf(std::string_view fragment) {
    // The position is used to compare the order of two messages, so everything queued has to be in
    // the log before it is searched.
    env.runUntilIdle();
    const auto lines = env.log().lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(fragment) != std::string::npos) return static_cast<long>(i);
    }
    return -1;
  }

  // The game's window, as the shell makes it.
  std::shared_ptr<Window> gameWindow() {
    game = platform::ui::test::named("GameViewController");
    // The fixture keeps the window as well as returning it, so it lives until the test ends even
    // when the caller ignores the result.
    windows.push_back(show(game));
    return windows.back();
  }

  // Gives a card 300 ms to appear and then searches the direct subviews of each window. Null means
  // that no card is shown.
  std::shared_ptr<KVLoginCustomDialogView> shownCard() {
    env.runUntilIdle();
    env.advance(std::chrono::milliseconds(300));
    for (const auto& window : ApplicationWindows::windows()) {
      for (const auto& view : window->subviews()) {
        if (auto card = std::dynamic_pointer_cast<KVLoginCustomDialogView>(view)) return card;
      }
    }
    return nullptr;
  }

  // Declared before the windows, so it is destroyed after them: members go in reverse order.
  test::StandardStreamsGuard streams;
  std::shared_ptr<platform::ui::test::NamedController> game;
  std::vector<std::shared_ptr<Window>> windows;
};

// The log switch and level.

TEST_F(OrvaneSDKPublicLoggingTest, TheLogLevelOutsideItsRangeIsInfo) {
  // `asked` goes to the facade and `set` is what both the logger and the facade must report
  // afterwards.
  struct Case {
    int64_t asked;
    int64_t set;
  };
  // 7, 6 and -1 lie outside the range and become 2. The two ends, 0 and 5, must come through
  // unchanged.
  for (const Case c : {Case{7, 2}, Case{-1, 2}, Case{6, 2}, Case{5, 5}, Case{0, 0}, Case{4, 4}}) {
    SCOPED_TRACE(c.asked);
    OrvaneSDKPublic::setLogLevel(c.asked);
    EXPECT_EQ(KVLogUtils::currentLogLevel(), static_cast<KVLogLevel>(c.set));
    EXPECT_EQ(OrvaneSDKPublic::currentLogLevel(), c.set);
  }
  // Set on the logger itself, because the facade would already turn 9 into Info and its reading
  // fallback would not be reached.
  KVLogUtils::setLogLevel(9);
  EXPECT_EQ(OrvaneSDKPublic::currentLogLevel(), 2) << "an unknown level reads as INFO";
  OrvaneSDKPublic::setLogLevel(2);
  // Cleared so that the message found below can only come from the last call.
  env.log().clear();
  OrvaneSDKPublic::setLogLevel(-1);
  EXPECT_TRUE(logged("📝 日志级别设置为: -1")) << "the asked level is logged";
}

TEST_F(OrvaneSDKPublicLoggingTest, TheSwitchSetsTheOutputsTheStoredFlagAndTheMonitor) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // This is the same configuration object that the facade changes, so later reads through it show
  // the effect of each switch.
  const auto config = KVLogUtils::currentConfig();
  EXPECT_FALSE(facade().isLogEnabled());

  facade().setLogEnabled(true);
  EXPECT_TRUE(facade().isLogEnabled());
  EXPECT_TRUE(defaults.boolForKey("OVEncryptedConfigAlertLogEnabledKey"));
  // One synchronize for each call of the switch: the count is 1 here and 2 after switching off.
  EXPECT_EQ(platform::UserDefaults::Sandbox::synchronizeCount(), 1u);
  EXPECT_TRUE(config->enableConsoleLog());
  EXPECT_TRUE(config->enableFileLog()) << "file logging stays on";
  EXPECT_FALSE(config->enableUpload());
  // The level that comes with enabling depends on the environment: Verbose in a debug one, Info
  // otherwise.
  EXPECT_EQ(KVLogUtils::currentLogLevel(),
            KVLogUtils::isDebugEnvironment() ? KVLogLevelVerbose : KVLogLevelInfo);
  EXPECT_TRUE(logged("📝 外部接口已开启日志输出"));

  std::vector<std::string> monitored;
  // Added while logging is on, so that the switch-off below is what removes it.
  KVLogUtils::addLogMonitor([&](const std::string& line) { monitored.push_back(line); });
  facade().setLogEnabled(false);
  EXPECT_FALSE(facade().isLogEnabled());
  EXPECT_FALSE(defaults.boolForKey("OVEncryptedConfigAlertLogEnabledKey"));
  EXPECT_EQ(platform::UserDefaults::Sandbox::synchronizeCount(), 2u);
  EXPECT_FALSE(config->enableConsoleLog());
  EXPECT_FALSE(config->enableFileLog());
  EXPECT_FALSE(config->enableUpload());
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelNone);
  // Logging goes on again through the logger. With the level still at None the message would be
  // dropped anyway, and an empty list would prove nothing about the monitor.
  KVLogUtils::enableLog(true);
  KVLogUtils::info(KVLogTagGeneral, "after the switch");
  env.runUntilIdle();
  EXPECT_TRUE(monitored.empty()) << "the line monitor is gone";
}

TEST_F(OrvaneSDKPublicLoggingTest, EnableLogTouchesOnlyTheLogger) {
  const auto config = KVLogUtils::currentConfig();
  // File output is turned off beforehand, so enableLog(true) would be caught if it switched the
  // outputs on as setLogEnabled does.
  config->setEnableFileLog(false);
  OrvaneSDKPublic::enableLog(false);
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelNone);
  OrvaneSDKPublic::enableLog(true);
  EXPECT_FALSE(config->enableFileLog());
  // Asks for the object and not the bool, because a missing key and a stored false would both read
  // as false.
  EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().objectForKey(
      "OVEncryptedConfigAlertLogEnabledKey"));
  EXPECT_FALSE(facade().isLogEnabled());
  EXPECT_TRUE(logged("📝 日志功能已启用"));
  EXPECT_FALSE(logged("📝 日志功能已禁用")) << "written with logging already off";
}

TEST_F(OrvaneSDKPublicLoggingTest, EachLevelWritesTheMessageAsItIs) {
  // The text contains format specifiers on purpose. It comes out unchanged only if the facade
  // passes it as an argument and not as the format.
  const std::string message = "score %d at 100% %@";
  struct Case {
    // Plain function pointers are enough because the five log methods are static.
    void (*log)(const std::string&);
    KVLogLevel level;
    bool shown;
  };
  // Verbose and debug messages are expected only in a debug environment, even though the level is
  // lowered to Verbose below.
  const bool debug = KVLogUtils::isDebugEnvironment();
  const std::vector<Case> cases = {
      {&OrvaneSDKPublic::logVerbose, KVLogLevelVerbose, debug},
      {&OrvaneSDKPublic::logDebug, KVLogLevelDebug, debug},
      {&OrvaneSDKPublic::logInfo, KVLogLevelInfo, true},
      {&OrvaneSDKPublic::logWarning, KVLogLevelWarning, true},
      {&OrvaneSDKPublic::logError, KVLogLevelError, true},
  };
  KVLogUtils::setLogLevel(KVLogLevelVerbose);
  for (const auto& c : cases) {
    SCOPED_TRACE(KVLogUtils::stringForLevel(c.level));
    env.log().clear();
    c.log(message);
    env.runUntilIdle();
    bool found = false;
    for (const auto& line : env.log().lines()) {
      // The message and the general tag must be on the same line; finding them on two different
      // lines would not count.
      if (line.find(message) != std::string::npos &&
          line.find(KVLogUtils::stringForTag(KVLogTagGeneral)) != std::string::npos) {
        found = true;
      }
    }
    EXPECT_EQ(found, c.shown);
  }
}

TEST_F(OrvaneSDKPublicLoggingTest, TheFileAndPopUpOperationsForwardAndLog) {
  // The expected values come from the logger itself, so the test does not depend on where the log
  // files are kept.
  EXPECT_EQ(OrvaneSDKPublic::getLogFilePath(), KVLogUtils::currentLogFilePath());
  EXPECT_EQ(OrvaneSDKPublic::getAllLogFilePaths(), KVLogUtils::allLogFilePaths());
  EXPECT_TRUE(logged("📝 日志文件数量: "));
  OrvaneSDKPublic::enableRealtimeLogPopup();
  OrvaneSDKPublic::disableRealtimeLogPopup();
  EXPECT_TRUE(logged("📝 实时日志弹窗已开启"));
  EXPECT_TRUE(logged("📝 实时日志弹窗已关闭"));
}

// The viewer.

TEST_F(OrvaneSDKPublicLoggingTest, WithoutAViewerEachOperationAnswersNeutrally) {
  EXPECT_FALSE(facade().isRealTimeLogWindowVisible());
  std::optional<Error> error;
  // Starts with a value so that the empty path checked below must have come from the callback.
  std::optional<std::string> path = "unset";
  facade().exportRealTimeLogsWithSystemLogs(
      true, [&](const std::optional<std::string>& exported, const std::optional<Error>& failure) {
        path = exported;
        error = failure;
      });
  // Checked without running the environment: with no viewer the completion is called before the
  // export method returns.
  EXPECT_FALSE(path);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "OrvaneSDK");
  EXPECT_EQ(error->code, -1);
  EXPECT_EQ(error->localizedDescription(), "实时日志窗口未初始化");
  // An empty completion has to be skipped rather than called.
  facade().exportRealTimeLogsWithSystemLogs(false, nullptr);
  EXPECT_EQ(facade().getRealTimeLogStatistics(), Json::object());
  facade().searchRealTimeLogs("level", false);
  EXPECT_TRUE(logged("📊 实时日志窗口未初始化，无法搜索"));
  facade().clearRealTimeLogWindow();
  facade().hideRealTimeLogWindow();
  EXPECT_FALSE(facade().realTimeLogWindow()) << "none of these makes a viewer";
}

TEST_F(OrvaneSDKPublicLoggingTest, WithNoWindowAtAllTheViewerIsNotShown) {
  facade().showRealTimeLogWindow();
  EXPECT_TRUE(logged("❌ 无法获取主窗口，实时日志窗口显示失败"));
  // No half-made viewer may stay behind, or the next show would reuse it instead of looking for a
  // host again.
  EXPECT_FALSE(facade().realTimeLogWindow());
}

TEST_F(OrvaneSDKPublicLoggingTest, ASettingBeforeAnyShowMakesTheDetachedViewerThatIsShownLater) {
  // The setting alone has to make the viewer, since nothing has been shown yet.
  facade().setRealTimeLogMinimumLevel(3);
  auto viewer = facade().realTimeLogWindow();
  ASSERT_TRUE(viewer);
  EXPECT_FALSE(viewer->superview()) << "in no window";
  EXPECT_EQ(viewer->minimumLogLevel(), 3u);
  facade().setRealTimeLogVisibleTags({1, 17});
  EXPECT_EQ(viewer->visibleLogTags(), (std::vector<KVLogTag>{1, 17}));
  facade().setRealTimeLogFormat(false, true, false, true);
  // The four values alternate, so two neighbouring arguments passed in the wrong order would be
  // noticed.
  EXPECT_FALSE(viewer->logFormat().showTimestamp);
  EXPECT_TRUE(viewer->logFormat().showLevel);
  EXPECT_FALSE(viewer->logFormat().showTag);
  EXPECT_TRUE(viewer->logFormat().showThread);
  facade().enableRealTimeLogMonitoring(true);
  EXPECT_TRUE(viewer->isKVLogMonitoringEnabled());
  EXPECT_EQ(facade().realTimeLogWindow(), viewer) << "one viewer for every setting";

  // No window anywhere: the viewer needs no host window of the facade's.
  facade().showRealTimeLogWindow();
  // The host search would fail here because no window exists. The missing error shows that an
  // existing viewer skips it.
  EXPECT_FALSE(logged("❌ 无法获取主窗口"));
  EXPECT_EQ(facade().realTimeLogWindow(), viewer);
  EXPECT_TRUE(facade().isRealTimeLogWindowVisible());
  facade().enableRealTimeLogMonitoring(false);
  EXPECT_FALSE(viewer->isKVLogMonitoringEnabled());
}

TEST_F(OrvaneSDKPublicLoggingTest, TheViewerJoinsTheWindowTheRulesChoose) {
  // One window to create: its level and whether it is made key. `host` is the index of the window
  // that must receive the viewer.
  struct Shown {
    double level;
    bool key;
  };
  struct Case {
    const char* name;
    std::vector<Shown> windows;
    size_t host;
  };
  // In the first case both windows are normal and the key one wins. In the second the key window
  // at 1000 is not normal, so the window at level 0 is taken. In the third there is no normal
  // window, and the key one wins although it is not first.
  const std::vector<Case> cases = {
      {"the key normal window", {{0, false}, {0, true}}, 1},
      {"a normal window before a key one above", {{2000, false}, {0, false}, {1000, true}}, 1},
      {"else the key window", {{2000, false}, {1000, true}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<Window>> made;
    for (const auto& shown : c.windows) {
      auto window = std::make_shared<Window>();
      window->setWindowLevel(shown.level);
      window->setRootViewController(platform::ui::test::named("Root"));
      window->setHidden(false);
      made.push_back(window);
    }
    // Keys are assigned after all windows are visible, so that showing a later window cannot
    // affect which one is key.
    for (size_t i = 0; i < c.windows.size(); ++i) {
      if (c.windows[i].key) made[i]->makeKeyAndVisible();
    }
    facade().showRealTimeLogWindow();
    auto viewer = facade().realTimeLogWindow();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->superview(), made[c.host]);
    EXPECT_EQ(viewer->frame(), made[c.host]->bounds());
    // Hiding drops the viewer. Without this the next case would reuse it and no host would be
    // chosen.
    facade().hideRealTimeLogWindow();
    EXPECT_FALSE(facade().realTimeLogWindow());
    EXPECT_FALSE(viewer->superview());
    // Hidden windows do not take the viewer through the search passes, so those of this case do
    // not compete in the next one.
    for (auto& window : made) window->setHidden(true);
  }
}

TEST_F(OrvaneSDKPublicLoggingTest, AnActiveScenesNormalWindowHostsTheViewer) {
  ASSERT_TRUE(platform::ui::test::coldStartWithScenes());
  // This window is visible and normal too and was created first, but it is not put in the scene.
  // The viewer must still go to the scene's window, because active scenes are searched before the
  // application's windows.
  auto plain = gameWindow();
  auto scene = ApplicationWindows::connectedScenes().front();
  auto sceneWindow = std::make_shared<Window>(scene);
  sceneWindow->setRootViewController(platform::ui::test::named("SceneRoot"));
  sceneWindow->setHidden(false);
  facade().showRealTimeLogWindow();
  ASSERT_TRUE(facade().realTimeLogWindow());
  EXPECT_EQ(facade().realTimeLogWindow()->superview(), sceneWindow);
}

TEST_F(OrvaneSDKPublicLoggingTest, TheViewerExportsAndSearchesWhatItHolds) {
  gameWindow();
  facade().showRealTimeLogWindow();
  auto viewer = facade().realTimeLogWindow();
  ASSERT_TRUE(viewer);
  viewer->addLogMessage("level 12 cleared");
  // The keyword is in capitals and the stored text is not, so the one expected hit exists only if
  // case is ignored.
  facade().searchRealTimeLogs("LEVEL 12", false);
  env.runUntilIdle();
  bool found = false;
  for (const auto& line : viewer->bufferSnapshot()) {
    if (line.find("🔍 搜索结果 \"LEVEL 12\" (共1条)") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found) << "a search that ignores case";
  viewer->addLogMessage("level 12 cleared");
  EXPECT_TRUE(facade().getRealTimeLogStatistics().is_object());
  EXPECT_FALSE(facade().getRealTimeLogStatistics().empty());

  std::optional<std::string> path;
  bool called = false;
  facade().exportRealTimeLogsWithSystemLogs(
      false, [&](const std::optional<std::string>& exported, const std::optional<Error>& error) {
        called = true;
        path = exported;
        EXPECT_FALSE(error);
      });
  // With a viewer the completion may come later, so the environment runs until the callback has
  // set the flag.
  ASSERT_TRUE(env.runUntil([&] { return called; }));
  ASSERT_TRUE(path);
  // Reads the exported file back, since a path alone would not show that the messages were written
  // to it.
  EXPECT_NE(platform::Files::readFile(*path).value_or("").find("level 12 cleared"),
            std::string::npos);
  facade().clearRealTimeLogWindow();
  env.runUntilIdle();
  EXPECT_TRUE(viewer->bufferSnapshot().empty());
}

// The floating button.

TEST_F(OrvaneSDKPublicLoggingTest, TheFloatingButtonIsBuiltOnceWithItsLook) {
  gameWindow();
  EXPECT_FALSE(facade().isFloatingLogButtonVisible());
  facade().hideFloatingLogButton();  // nothing to hide
  facade().showFloatingLogButton();
  auto window = facade().floatingLogWindow();
  auto button = facade().floatingLogButton();
  ASSERT_TRUE(window);
  ASSERT_TRUE(button);
  EXPECT_TRUE(facade().isFloatingLogButtonVisible());
  EXPECT_EQ(window->className(), "_OVPassthroughWindow");
  EXPECT_EQ(window->windowLevel(), Window::kLevelStatusBar + 1);
  EXPECT_FALSE(window->isKeyWindow());
  EXPECT_EQ(window->frame(), platform::Screen::mainScreen().bounds());
  EXPECT_EQ(window->backgroundColor(), platform::ui::Color::clear());
  EXPECT_EQ(window->rootViewController()->view()->backgroundColor(), platform::ui::Color::clear());
  EXPECT_EQ(window->hitTestView(), button);

  const platform::Size screen = window->bounds().size;
  // The numbers are written out instead of shared with the facade, so a changed size, inset or
  // height fraction fails here.
  EXPECT_EQ(button->frame(),
            (platform::Rect{{screen.width - 56 - 12, screen.height * 0.6}, {56, 56}}));
  EXPECT_EQ(button->buttonType(), platform::ui::ButtonType::Custom);
  EXPECT_EQ(button->backgroundColor(), (platform::ui::Color{0.38, 0.22, 0.73, 0.95}));
  EXPECT_EQ(button->titleForState(platform::ui::controlState::kNormal), "📊");
  EXPECT_EQ(button->titleColorForState(platform::ui::controlState::kNormal),
            platform::ui::Color::white());
  EXPECT_EQ(button->titleLabel()->font().pointSize, 28);
  EXPECT_EQ(button->titleLabel()->font().weight, platform::ui::FontWeight::Semibold);
  // Half of 56, which makes the button round.
  EXPECT_EQ(button->cornerRadius(), 28);
  EXPECT_EQ(button->shadow(),
            (platform::ui::Shadow{platform::ui::Color{0, 0, 0, 0.35}, 0.6, {0, 3}, 6}));
  EXPECT_EQ(button->accessibilityLabel(), "实时日志悬浮按钮");

  facade().hideFloatingLogButton();
  EXPECT_FALSE(facade().isFloatingLogButtonVisible());
  facade().showFloatingLogButton();
  EXPECT_TRUE(facade().isFloatingLogButtonVisible());
  // The same window and button must return after hiding, which also keeps the place the button was
  // dragged to.
  EXPECT_EQ(facade().floatingLogWindow(), window);
  EXPECT_EQ(facade().floatingLogButton(), button) << "no second button";
}

TEST_F(OrvaneSDKPublicLoggingTest, OnlyTouchesOnTheButtonAreTaken) {
  gameWindow();
  facade().showFloatingLogButton();
  auto window = facade().floatingLogWindow();
  auto button = facade().floatingLogButton();
  const Point onButton = TouchSandbox::centerOnScreen(*button);
  const Point elsewhere{20, 100};
  EXPECT_EQ(ApplicationWindows::hitTest(onButton), button);
  EXPECT_EQ(ApplicationWindows::hitTest(elsewhere), game->view()) << "the game gets it";
  // Half of the button is 28 points, so 30 to the right of its centre is 2 points outside.
  EXPECT_EQ(ApplicationWindows::hitTest({onButton.x + 30, onButton.y}), game->view())
      << "just outside the 56 x 56 button";

  // Each case changes one property of the window that must by itself make it let touches through,
  // even on the button.
  struct Case {
    const char* name;
    void (*change)(OVPassthroughWindow&);
  };
  const std::vector<Case> cases = {
      {"hidden", [](OVPassthroughWindow& w) { w.setHidden(true); }},
      {"transparent", [](OVPassthroughWindow& w) { w.setAlpha(0.005); }},
      {"not interactive", [](OVPassthroughWindow& w) { w.setUserInteractionEnabled(false); }},
      {"no hit-test view", [](OVPassthroughWindow& w) { w.setHitTestView(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(*window);
    EXPECT_EQ(window->hitTest(button->center()), nullptr);
    EXPECT_EQ(ApplicationWindows::hitTest(onButton), game->view());
    // Everything is restored after each case. Otherwise a later one could pass because of an
    // earlier change.
    window->setHidden(false);
    window->setAlpha(1);
    window->setUserInteractionEnabled(true);
    window->setHitTestView(button);
  }
  // A subview of the button takes its own touches.
  auto badge = std::make_shared<platform::ui::View>(platform::Rect{{0, 0}, {10, 10}});
  button->addSubview(badge);
  // The button's origin is its top left corner, which the 10 x 10 badge covers, so the badge must
  // be found and not the button.
  EXPECT_EQ(window->hitTest(button->frame().origin), badge);
}

TEST_F(OrvaneSDKPublicLoggingTest, TappingTheButtonOpensAndClosesTheViewer) {
  gameWindow();
  facade().showFloatingLogButton();
  auto button = facade().floatingLogButton();
  ASSERT_TRUE(TouchSandbox::tap(button));
  env.runUntilIdle();
  auto viewer = facade().realTimeLogWindow();
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(facade().isRealTimeLogWindowVisible());
  EXPECT_TRUE(viewer->isKVLogMonitoringEnabled());
  // The first window the fixture made is the game's. The button's own window is on screen as well
  // and must not become the host.
  EXPECT_EQ(viewer->superview(), windows.front()) << "over the game";
  EXPECT_FALSE(facade().isFloatingLogButtonVisible()) << "hidden while the viewer shows";

  // Called directly because the button is hidden while the viewer shows and cannot be tapped.
  facade()._ov_floatingLogButtonTapped();
  EXPECT_FALSE(facade().realTimeLogWindow());
  EXPECT_TRUE(facade().isFloatingLogButtonVisible());

  // The viewer's own close control brings the button back too.
  ASSERT_TRUE(TouchSandbox::tap(button));
  env.runUntilIdle();
  ASSERT_FALSE(facade().isFloatingLogButtonVisible());
  ASSERT_TRUE(TouchSandbox::tapText("✕"));
  // Leaves time for the viewer's closing animation before the state is read.
  env.advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(facade().isFloatingLogButtonVisible());
  EXPECT_FALSE(facade().isRealTimeLogWindowVisible());
}

TEST_F(OrvaneSDKPublicLoggingTest, ADetachedViewersCloseBringsTheButtonBack) {
  gameWindow();
  facade().showFloatingLogButton();
  // This setting makes the viewer before it is shown, so the close callback must have been
  // attached at that point and not by the show call.
  facade().setRealTimeLogMinimumLevel(2);
  facade().showRealTimeLogWindow();
  // Gives the viewer time to appear so that its close control can be tapped.
  env.advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(facade().isFloatingLogButtonVisible());
  ASSERT_TRUE(TouchSandbox::tapText("✕"));
  env.advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(facade().isFloatingLogButtonVisible());
}

TEST_F(OrvaneSDKPublicLoggingTest, ADragMovesTheButtonWithinBoundsThenItSnapsToAnEdge) {
  gameWindow();
  facade().showFloatingLogButton();
  auto button = facade().floatingLogButton();
  const platform::Size area = facade().floatingLogWindow()->bounds().size;
  const Point start = TouchSandbox::centerOnScreen(*button);

  // Far past the bottom right corner: held at 2 points from the edges while moving.
  TouchSandbox::touch(TouchPhase::Began, start);
  // A small step starts the drag before the large jump that tests the limits.
  TouchSandbox::touch(TouchPhase::Moved, {start.x + 10, start.y + 10});
  TouchSandbox::touch(TouchPhase::Moved, {start.x + 2000, start.y + 2000});
  // The centre stays half a button (28) plus 2 points away from the right and bottom edges.
  EXPECT_EQ(button->center(), (Point{area.width - 28 - 2, area.height - 28 - 2}));
  TouchSandbox::touch(TouchPhase::Moved, {start.x - 5000, start.y - 5000});
  // The same touch jumps to the opposite corner. The position is worked out from the start of the
  // drag, so having been held at the other limit leaves no offset.
  EXPECT_EQ(button->center(), (Point{28 + 2, 28 + 2}));
  TouchSandbox::touch(TouchPhase::Ended, {start.x - 5000, start.y - 5000});
  // The new centre can be read at once, although the animation still runs. x goes from 30 to 36
  // and y stays at 30.
  EXPECT_EQ(button->center(), (Point{28 + 8, 28 + 2})) << "snapped left, y kept";
  env.advance(std::chrono::milliseconds(300));

  struct Case {
    const char* name;
    double centerX;  // where the drag ends
    double snappedX;
  };
  // The three cases differ by one point around the middle. The exact middle has to go right,
  // because only a centre strictly below it goes left.
  const std::vector<Case> cases = {
      {"left of the middle", area.width / 2 - 1, 28 + 8},
      {"exactly the middle", area.width / 2, area.width - 28 - 8},
      {"right of the middle", area.width / 2 + 1, area.width - 28 - 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Point from = button->center();
    // The distance is measured from the current centre, since each case starts where the previous
    // one snapped. y grows by 40 every time: 30, 70, 110, 150.
    ASSERT_TRUE(TouchSandbox::drag(button, {c.centerX - from.x, 40}));
    EXPECT_EQ(button->center(), (Point{c.snappedX, from.y + 40}));
    env.advance(std::chrono::milliseconds(300));
  }
}

// The login cards and the information screen.

TEST_F(OrvaneSDKPublicLoggingTest, TheTestDialogsShowTheirCardsAndRunTheBlocks) {
  gameWindow();
  struct Case {
    int64_t type;
    KVLoginDialogType card;
    bool confirm;
    const char* line;  // written before the block
  };
  // Types 0 and 2 run the blocks without a message from the facade. Types 3 and 5 take the default
  // branch, which logs the answer first. Type 1 has its own test below.
  const std::vector<Case> cases = {
      {0, 0, true, nullptr},
      {0, 0, false, nullptr},
      {2, KVLoginDialogTypeDataMigration, true, nullptr},
      {2, KVLoginDialogTypeDataMigration, false, nullptr},
      {3, 3, true, "[OrvaneSDKPublic] Test dialog confirmed."},
      {5, 5, false, "[OrvaneSDKPublic] Test dialog cancelled."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.confirm ? " confirm" : " cancel"));
    env.log().clear();
    std::vector<std::string> ran;
    OrvaneSDKPublic::showTestLoginDialog(
        c.type,
        [&] {
          ran.push_back("confirm");
          KVLogUtils::info(KVLogTagLogin, "block ran");
        },
        [&] {
          ran.push_back("cancel");
          KVLogUtils::info(KVLogTagLogin, "block ran");
        });
    EXPECT_TRUE(logged("[OrvaneSDKPublic] showTestLoginDialog called with type: " +
                       std::to_string(c.type)));
    auto card = shownCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->currentType(), c.card);
    if (c.confirm) {
      card->confirmAction();
    } else {
      card->cancelAction();
    }
    // The card may run its block after closing, so time passes before the result is read.
    env.advance(std::chrono::milliseconds(400));
    // Comparing the whole list also catches a block that ran twice or both blocks running.
    EXPECT_EQ(ran, std::vector<std::string>{c.confirm ? "confirm" : "cancel"});
    if (c.line) {
      // Checked first because a missing message gives -1, which would pass the comparison below.
      ASSERT_GE(lineOf(c.line), 0);
      EXPECT_LT(lineOf(c.line), lineOf("block ran"));
    } else {
      // This beginning is shared by the confirmed and the cancelled message, so one check rules
      // out both.
      EXPECT_FALSE(logged("[OrvaneSDKPublic] Test dialog"));
    }
  }
}

TEST_F(OrvaneSDKPublicLoggingTest, TheReLoginTestCardCancelsAndNilBlocksAreSkipped) {
  gameWindow();
  std::vector<std::string> ran;
  // This card reports success or failure instead of calling two blocks, and cancelling must arrive
  // as the cancel block.
  OrvaneSDKPublic::showTestLoginDialog(
      1, [&] { ran.push_back("confirm"); }, [&] { ran.push_back("cancel"); });
  auto card = shownCard();
  ASSERT_TRUE(card);
  card->cancelAction();
  env.advance(std::chrono::milliseconds(400));
  EXPECT_EQ(ran, std::vector<std::string>{"cancel"});

  // The three types take different routes: 0 hands the empty blocks to the card, 2 goes through
  // the shared answer and 4 through the logging wrappers. Confirming must not call an empty block
  // in any of them.
  for (const int64_t type : {0, 2, 4}) {
    OrvaneSDKPublic::showTestLoginDialog(type, nullptr, nullptr);
    auto shown = shownCard();
    ASSERT_TRUE(shown);
    shown->confirmAction();
    env.advance(std::chrono::milliseconds(400));
  }
}

TEST_F(OrvaneSDKPublicLoggingTest, TheInformationScreenIsAPageSheetFromThePresenter) {
  // No window exists yet: the missing presenter has to be reported before anything is built or
  // presented.
  facade().showAppInfoViewController(nullptr);
  EXPECT_TRUE(logged("❌ 视图控制器不能为空"));

  gameWindow();
  facade().showAppInfoViewController(game);
  // The game's controller was the presenter, so the screen must be found as the one it presents,
  // wrapped in a navigation controller.
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(
      game->presentedViewController());
  ASSERT_TRUE(navigation);
  EXPECT_TRUE(std::dynamic_pointer_cast<AppInfoViewController>(navigation->topViewController()));
  EXPECT_EQ(navigation->modalPresentationStyle(), platform::ui::ModalPresentationStyle::PageSheet);
  auto sheet = navigation->sheetPresentationController();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->detents(),
            (std::vector<platform::ui::SheetDetent>{platform::ui::SheetDetent::Medium,
                                                    platform::ui::SheetDetent::Large}));
  EXPECT_TRUE(sheet->prefersGrabberVisible());
  EXPECT_EQ(sheet->preferredCornerRadius(), 20);
  // The success message belongs to the end of the transition. It must be absent here and appear
  // once the clock has moved on by the transition's length.
  EXPECT_FALSE(logged("✅ 应用信息界面已打开")) << "the animation is under way";
  env.advance(platform::ui::ViewController::kTransitionDuration);
  EXPECT_TRUE(logged("✅ 应用信息界面已打开"));
}

}  // namespace
}  // namespace orvane

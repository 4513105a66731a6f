#include "sdk/foundation/log/RealTimeLogWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/system/Device.h"
#include "platform/system/Files.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewTree.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/support/LogWindowTestSupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using std::chrono::milliseconds;
using Lines = std::vector<std::string>;

class RealTimeLogWindowTest : public test::LogWindowTest {
 protected:
  // Logger files in a folder of their own.
  fs::path logFolder() {
    fs::path folder = env.dataDirectory() / "KVLogs";
    fs::create_directories(folder);
    KVLogUtils::currentConfig()->setLogDirectory(folder.string());
    return folder;
  }
  static void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  static std::string readFile(const std::string& path) {
    return platform::Files::readFile(path).value_or("");
  }
};

TEST_F(RealTimeLogWindowTest, AFreshWindowIsHiddenWithItsViews) {
  EXPECT_EQ(logWindow->className(), "RealTimeLogWindow");
  EXPECT_FALSE(logWindow->isVisible());
  EXPECT_EQ(logWindow->alpha(), 0);
  EXPECT_EQ(logWindow->backgroundColor(), ui::Color::black().withAlphaComponent(0.6));
  EXPECT_EQ(shownText(), "📋 实时日志已启动，等待日志输出...\n");
  EXPECT_EQ(logWindow->logTextView()->font().name, "Menlo");
  EXPECT_EQ(logWindow->statusLabel()->text(), "📊 日志行数: 0 | 📱 内存: 正常 | ⚡ 状态: 就绪");
  for (const char* text : {"📊 实时日志监控", "🗑", "🔍", "📤", "✕", "搜索", "清除", "区分大小写"}) {
    EXPECT_TRUE(ui::ViewTree::findText(text, logWindow)) << text;
  }
  EXPECT_EQ(logWindow->searchTextField()->placeholder(), "输入搜索关键词...");
  EXPECT_EQ(logWindow->searchContainerView()->alpha(), 0);
  EXPECT_FALSE(logWindow->isKVLogMonitoringEnabled());
  EXPECT_EQ(logWindow->minimumLogLevel(), KVLogLevelInfo);
  EXPECT_EQ(logWindow->visibleLogTags(), std::nullopt);
  EXPECT_TRUE(logWindow->logFormat().showTimestamp);
  EXPECT_TRUE(logWindow->logFormat().showLevel);
  EXPECT_TRUE(logWindow->logFormat().showTag);
  EXPECT_FALSE(logWindow->logFormat().showThread);
  // The panel sits inside the window.
  const auto panel = logWindow->containerView()->frame();
  EXPECT_GE(panel.minX(), 0);
  EXPECT_LE(panel.maxX(), logWindow->frame().width());
}

TEST_F(RealTimeLogWindowTest, ShowingFadesInAndSaysSo) {
  ui::AnimationLog::clear();
  bool closed = false;
  logWindow->setOnClose([&] { closed = true; });
  logWindow->show();
  EXPECT_TRUE(logWindow->isVisible());
  EXPECT_EQ(logWindow->alpha(), 1);
  ASSERT_EQ(ui::AnimationLog::animations().size(), 1u);
  EXPECT_TRUE(ui::AnimationLog::animations()[0].springDamping);
  EXPECT_FALSE(holds("🚀 实时日志弹窗已启动")) << "after the animation";
  env.advance(milliseconds(300));
  EXPECT_TRUE(holds("🚀 实时日志弹窗已启动"));
  logWindow->hide();
  EXPECT_FALSE(logWindow->isVisible());
  EXPECT_EQ(logWindow->alpha(), 0);
  EXPECT_FALSE(closed) << "hiding is not closing";
}

TEST_F(RealTimeLogWindowTest, LinesGetTheTimeAndTheBufferKeepsTheNewestThousand) {
  logWindow->addLogMessage("");
  logWindow->addLog("first");
  env.runUntilIdle();
  EXPECT_EQ(logWindow->bufferSnapshot(), (Lines{"[08:00:00.000] first"}));
  for (int i = 2; i <= 1001; ++i) logWindow->addLogMessage("line " + std::to_string(i));
  const auto all = lines();
  ASSERT_EQ(all.size(), 1000u);
  EXPECT_EQ(all.front(), "line 2") << "the 1001st line pushed the oldest out";
  EXPECT_EQ(all.back(), "line 1001");
  logWindow->addLogMessage("one more");
  EXPECT_EQ(lines().size(), 1000u);
  logWindow->clearLogs();
  EXPECT_TRUE(lines().empty());
}

TEST_F(RealTimeLogWindowTest, RedrawsComeOnTheTimerAndOnlyWhileVisible) {
  logWindow->addLogMessage("hidden line");
  settle();
  EXPECT_EQ(shownText(), "📋 实时日志已启动，等待日志输出...\n") << "not visible";
  showNow();
  const std::string shown = "[08:00:00.000] hidden line\n[08:00:00.100] 🚀 实时日志弹窗已启动";
  EXPECT_EQ(shownText(), shown);
  EXPECT_EQ(logWindow->statusLabel()->text(), "📊 日志行数: 2 | 📱 内存: 充足 | ⚡ 状态: 运行中");

  env.advance(milliseconds(40));
  logWindow->addLogMessage("second");
  env.runUntilIdle();
  EXPECT_EQ(shownText(), shown) << "until the next tick";
  env.advance(milliseconds(60));
  EXPECT_EQ(shownText(), shown + "\n[08:00:00.240] second");

  // Lines keep arriving while hidden; the window shows them when it is shown again.
  logWindow->hideWithAnimation(false);
  logWindow->addLogMessage("third");
  settle();
  EXPECT_EQ(count("third"), 1u);
  EXPECT_EQ(shownText().find("third"), std::string::npos);
}

TEST_F(RealTimeLogWindowTest, TheTextScrollsToItsEnd) {
  showNow();
  for (int i = 0; i < 200; ++i) logWindow->addLogMessage("row " + std::to_string(i));
  settle();
  auto text = logWindow->logTextView();
  EXPECT_GT(text->contentSize().height, text->frame().height());
  EXPECT_DOUBLE_EQ(text->contentOffset().y, text->contentSize().height - text->frame().height());
}

TEST_F(RealTimeLogWindowTest, TheMemoryWordFollowsThePhone) {
  platform::HostInfo::Sandbox::setMemory(512ULL << 20, std::nullopt);
  showNow();
  logWindow->addLogMessage("x");
  settle();
  EXPECT_EQ(logWindow->statusLabel()->text(), "📊 日志行数: 2 | 📱 内存: 紧张 | ⚡ 状态: 运行中");
}

TEST_F(RealTimeLogWindowTest, LoggerLinesArriveOnceThroughTheMonitor) {
  logWindow->enableKVLogMonitoring(true);
  EXPECT_TRUE(logWindow->isKVLogMonitoringEnabled());
  EXPECT_TRUE(logWindow->isConsoleCaptureRunning());
  EXPECT_FALSE(streams.isOriginal(1));
  EXPECT_TRUE(holds("❌ 无法获取日志文件路径")) << "no current logger file";
  EXPECT_TRUE(holds("🔍 KVLogUtils实时监听已启用"));

  KVLogUtils::info(KVLogTagAd, "ad loaded");
  env.runUntilIdle();
  EXPECT_TRUE(holds("2026-01-01 08:00:00.000 INFO [AD] ad loaded")) << "the thread is hidden";
  // The same line written to standard error is not shown a second time.
  test::writeTo(2, "2026-01-01 08:00:00.000 INFO [Background] [AD] ad loaded\n");
  test::writeTo(2, "plain console text\n");
  ASSERT_TRUE(env.runUntil([&] { return count("[Console] plain console text") == 1; }));
  EXPECT_EQ(count("ad loaded"), 1u);

  logWindow->enableKVLogMonitoring(false);
  EXPECT_FALSE(logWindow->isConsoleCaptureRunning());
  EXPECT_TRUE(streams.isOriginal(1));
  EXPECT_TRUE(streams.isOriginal(2));
  EXPECT_TRUE(holds("⏹ KVLogUtils实时监听已停止"));
  KVLogUtils::info(KVLogTagAd, "after");
  env.runUntilIdle();
  EXPECT_EQ(count("after"), 0u);
}

TEST_F(RealTimeLogWindowTest, TheWindowGoingAwayRestoresTheDescriptorsAndTheMonitor) {
  logWindow->enableKVLogMonitoring(true);
  EXPECT_FALSE(streams.isOriginal(2));
  logWindow->removeFromSuperview();
  logWindow.reset();
  EXPECT_TRUE(streams.isOriginal(1));
  EXPECT_TRUE(streams.isOriginal(2));
  KVLogUtils::info(KVLogTagAd, "nobody listens");
  env.runUntilIdle();
}

TEST_F(RealTimeLogWindowTest, TheLevelFilter) {
  logWindow->enableKVLogMonitoring(true);
  logWindow->setMinimumLogLevel(KVLogLevelWarning);
  env.runUntilIdle();
  EXPECT_TRUE(holds("📊 日志级别过滤已设置为: WARNING"));
  KVLogUtils::info(KVLogTagAd, "an info line");
  KVLogUtils::error(KVLogTagAd, "an error line");
  env.runUntilIdle();
  EXPECT_EQ(count("an info line"), 0u);
  EXPECT_EQ(count("an error line"), 1u);

  logWindow->setMinimumLogLevel(5);
  env.runUntilIdle();
  EXPECT_TRUE(holds("❌ 无效的日志级别: 5"));
  EXPECT_EQ(logWindow->minimumLogLevel(), KVLogLevelWarning);
  logWindow->setMinimumLogLevel(KVLogLevelVerbose);
  env.runUntilIdle();
  EXPECT_TRUE(holds("📊 日志级别过滤已设置为: VERBOSE"));
}

TEST_F(RealTimeLogWindowTest, TheTagFilter) {
  logWindow->enableKVLogMonitoring(true);
  auto logBoth = [&](const std::string& label) {
    KVLogUtils::info(KVLogTagAd, "%@ ad", label);
    KVLogUtils::info(KVLogTagNetwork, "%@ network", label);
    env.runUntilIdle();
  };
  logBoth("none");
  EXPECT_EQ(count("none ad"), 1u);
  EXPECT_EQ(count("none network"), 1u);

  logWindow->setVisibleLogTags(std::vector<KVLogTag>{KVLogTagAd, KVLogTagLogin});
  env.advance(milliseconds(199));
  EXPECT_EQ(count("🏷 标签过滤已设置"), 0u);
  env.advance(milliseconds(1));
  EXPECT_TRUE(holds("🏷 标签过滤已设置: Tag_1, Tag_20"));
  logBoth("some");
  EXPECT_EQ(count("some ad"), 1u);
  EXPECT_EQ(count("some network"), 0u);

  logWindow->setVisibleLogTags(std::vector<KVLogTag>{});
  env.advance(milliseconds(200));
  EXPECT_TRUE(holds("🏷 标签过滤已设置: "));
  logBoth("empty");
  EXPECT_EQ(count("empty "), 0u);

  logWindow->setVisibleLogTags(std::nullopt);
  env.advance(milliseconds(200));
  EXPECT_TRUE(holds("🏷 标签过滤已清除，显示所有标签"));
  logBoth("again");
  EXPECT_EQ(count("again "), 2u);
}

TEST_F(RealTimeLogWindowTest, TheLineFormat) {
  logWindow->enableKVLogMonitoring(true);
  logWindow->setLogFormat(false, true, false, true);
  EXPECT_TRUE(holds("📝 日志格式: 级别 线程 "));
  KVLogUtils::warning(KVLogTagLogin, "slow login");
  env.runUntilIdle();
  EXPECT_TRUE(holds("WARNING [Background] slow login"));
  logWindow->setLogFormat(true, true, true, true);
  EXPECT_TRUE(holds("📝 日志格式: 时间戳 级别 标签 线程 "));
  logWindow->setLogFormat(false, false, false, false);
  EXPECT_TRUE(holds("📝 日志格式: "));
}

TEST_F(RealTimeLogWindowTest, SearchingCollectsMatchesAsNewLines) {
  logWindow->addLogMessage("Ad loaded");
  logWindow->addLogMessage("network");
  logWindow->addLogMessage("ad shown");
  env.advance(milliseconds(5));
  logWindow->searchLogs("AD", false);
  EXPECT_EQ(lines(), (Lines{"🔍 搜索结果 \"AD\" (共2条)", "[08:00:00.000] Ad loaded",
                            "[08:00:00.000] ad shown"}));
  EXPECT_EQ(logWindow->bufferSnapshot()[1], "[08:00:00.005] [08:00:00.000] Ad loaded");
  logWindow->searchLogs("Ad", true);
  EXPECT_EQ(lines().front(), "🔍 搜索结果 \"Ad\" (共1条)");
  logWindow->searchLogs(std::nullopt, false);
  logWindow->searchLogs("", false);
  EXPECT_EQ(count("❌ 搜索关键词不能为空"), 2u);
  EXPECT_FALSE(logWindow->isSearchMode()) << "the search state is untouched";
}

TEST_F(RealTimeLogWindowTest, Statistics) {
  const auto folder = logFolder();
  writeFile(folder / "kvlog_a.log", std::string(1048576, 'x'));
  writeFile(folder / "kvlog_b.log", std::string(524288, 'y'));
  writeFile(folder / "other.txt", "z");
  logWindow->addLogMessage("one");
  logWindow->addLogMessage("two");
  logWindow->setVisibleLogTags(std::vector<KVLogTag>{1, 5});
  env.runUntilIdle();
  EXPECT_EQ(logWindow->getLogStatistics(), (Json{{"弹窗日志行数", 2},
                                                 {"最大缓冲行数", 1000},
                                                 {"KVLogUtils监听状态", "禁用"},
                                                 {"最小日志级别", "Level_2"},
                                                 {"当前日志文件", "无"},
                                                 {"总日志文件数", 2},
                                                 {"日志文件总大小", "1.50 MB"},
                                                 {"标签过滤数量", 2},
                                                 {"标签过滤", {1, 5}}}));
  logWindow->enableKVLogMonitoring(true);
  logWindow->setVisibleLogTags(std::nullopt);
  const auto stats = logWindow->getLogStatistics();
  EXPECT_EQ(stats["KVLogUtils监听状态"], "启用");
  EXPECT_EQ(stats["标签过滤数量"], 0);
  EXPECT_EQ(stats["标签过滤"], "无");
}

TEST_F(RealTimeLogWindowTest, LoadingALoggerFile) {
  const auto folder = logFolder();
  writeFile(folder / "kvlog_20260101.log",
            "2026-01-01 07:59:00.000 INFO [Background] [AD] kept\n"
            "2026-01-01 07:59:00.001 DEBUG [Background] [AD] filtered out\n"
            "\n"
            "plain line\n");
  logWindow->addLogMessage("before");
  logWindow->loadLogFile((folder / "kvlog_20260101.log").string());
  env.runUntilIdle();
  EXPECT_EQ(lines(),
            (Lines{"📁 加载日志文件: kvlog_20260101.log", "2026-01-01 07:59:00.000 INFO [AD] kept",
                   "plain line", "✅ 已加载 5 行日志"}));

  logWindow->loadLogFile((folder / "missing.log").string());
  env.runUntilIdle();
  EXPECT_TRUE(holds("❌ 无法读取日志文件内容"));
  logWindow->loadCurrentLogFile();
  EXPECT_TRUE(holds("❌ 无法获取日志文件路径"));
}

TEST_F(RealTimeLogWindowTest, ExportWithoutTheLoggerFiles) {
  logWindow->addLogMessage("alpha");
  logWindow->addLogMessage("beta");
  std::optional<std::string> exported;
  std::optional<Error> failure;
  bool onMain = false;
  logWindow->exportLogsWithSystemLogs(
      false, [&](const std::optional<std::string>& path, const std::optional<Error>& error) {
        exported = path;
        failure = error;
        onMain = platform::dispatch::isMainThread();
      });
  EXPECT_FALSE(exported);
  env.runUntilIdle();
  ASSERT_TRUE(exported);
  EXPECT_FALSE(failure);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(*exported,
            (platform::Files::temporaryDirectory() / "Orvane_Log_20260101_080000.txt").string());
  EXPECT_EQ(readFile(*exported),
            "# Orvane 日志导出\n# 导出时间: 2026-01-01 08:00:00\n# 包含系统日志: 否\n\n"
            "## 弹窗实时日志\n[08:00:00.000] alpha\n[08:00:00.000] beta\n");
  EXPECT_TRUE(holds("✅ 日志已导出到: " + *exported));
}

TEST_F(RealTimeLogWindowTest, ExportWithTheLoggerFiles) {
  const auto folder = logFolder();
  const std::string big(70000, 'q');  // more than one piece of copying
  writeFile(folder / "kvlog_a.log", big);
  logWindow->addLogMessage("alpha");
  std::optional<std::string> exported;
  logWindow->exportLogsWithSystemLogs(true, [&](const std::optional<std::string>& path,
                                                const std::optional<Error>&) { exported = path; });
  env.runUntilIdle();
  ASSERT_TRUE(exported);
  EXPECT_EQ(readFile(*exported),
            "# Orvane 日志导出\n# 导出时间: 2026-01-01 08:00:00\n# 包含系统日志: 是\n\n"
            "## 弹窗实时日志\n[08:00:00.000] alpha\n\n## KVLogUtils系统日志\n"
            "### 文件: kvlog_a.log\n" +
                big + "\n\n");
}

TEST_F(RealTimeLogWindowTest, AnExportThatCannotBeWrittenFails) {
  fs::create_directories(platform::Files::temporaryDirectory() / "Orvane_Log_20260101_080000.txt");
  std::optional<Error> failure;
  bool called = false;
  logWindow->exportLogsWithSystemLogs(
      false, [&](const std::optional<std::string>& path, const std::optional<Error>& error) {
        called = true;
        EXPECT_FALSE(path);
        failure = error;
      });
  env.runUntilIdle();
  ASSERT_TRUE(called);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->domain, "RealTimeLogWindow");
  EXPECT_EQ(failure->code, -1);
  EXPECT_EQ(failure->localizedDescription(), "无法创建导出文件");
  EXPECT_EQ(count("日志已导出到"), 0u);
}

TEST_F(RealTimeLogWindowTest, TheExportButtonOffersTheFileThroughTheShareSheet) {
  showNow();
  ASSERT_TRUE(ui::TouchSandbox::tap(logWindow->exportButton()));
  EXPECT_TRUE(holds("📤 开始导出日志..."));
  env.runUntilIdle();
  auto sheet =
      std::dynamic_pointer_cast<ui::ActivityViewController>(root->presentedViewController());
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->activityItems().size(), 1u);
  EXPECT_EQ(
      sheet->activityItems()[0],
      "file://" +
          (platform::Files::temporaryDirectory() / "Orvane_Log_20260101_080000.txt").string());
  EXPECT_FALSE(holds("✅ 日志导出完成")) << "once the sheet is shown";
  env.advance(ui::ViewController::kTransitionDuration);
  EXPECT_TRUE(holds("✅ 日志导出完成"));
}

TEST_F(RealTimeLogWindowTest, OnAPadTheShareSheetPointsAtTheExportButton) {
  platform::Device::Sandbox::setProfile(platform::DeviceProfile::pad());
  showNow();
  ASSERT_TRUE(ui::TouchSandbox::tap(logWindow->exportButton()));
  env.advance(ui::ViewController::kTransitionDuration);
  auto sheet =
      std::dynamic_pointer_cast<ui::ActivityViewController>(root->presentedViewController());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->popoverPresentationController());
  EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), logWindow->exportButton());
  EXPECT_TRUE(holds("✅ 日志导出完成"));
}

TEST_F(RealTimeLogWindowTest, WithoutAPresenterOrAFileTheExportButtonSaysWhy) {
  showNow();
  fs::create_directories(platform::Files::temporaryDirectory() / "Orvane_Log_20260101_080000.txt");
  ASSERT_TRUE(ui::TouchSandbox::tap(logWindow->exportButton()));
  env.runUntilIdle();
  EXPECT_TRUE(holds("❌ 导出失败: 无法创建导出文件"));
  fs::remove(platform::Files::temporaryDirectory() / "Orvane_Log_20260101_080000.txt");

  window->setRootViewController(nullptr);
  ASSERT_TRUE(ui::TouchSandbox::tap(logWindow->exportButton()));
  env.runUntilIdle();
  EXPECT_TRUE(holds("❌ 未找到可用于展示分享界面的控制器"));
}

TEST_F(RealTimeLogWindowTest, ClosingAndTheBackground) {
  int closes = 0;
  logWindow->setOnClose([&] { ++closes; });
  showNow();
  // A tap inside the panel (on its text) does nothing.
  ui::TouchSandbox::tap(logWindow->logTextView());
  env.advance(milliseconds(300));
  EXPECT_TRUE(logWindow->isVisible());
  EXPECT_EQ(closes, 0);

  ASSERT_TRUE(ui::TouchSandbox::tapText("✕"));
  EXPECT_TRUE(holds("❌ 用户关闭了实时日志弹窗"));
  EXPECT_FALSE(logWindow->isVisible());
  EXPECT_EQ(closes, 0) << "after the fade";
  env.advance(milliseconds(300));
  EXPECT_EQ(closes, 1);

  showNow();
  ui::TouchSandbox::tap(platform::Point{5, 5});  // the dimmed background
  env.advance(milliseconds(300));
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(count("❌ 用户关闭了实时日志弹窗"), 2u);
}

TEST_F(RealTimeLogWindowTest, TheClearButton) {
  showNow();
  logWindow->addLogMessage("x");
  settle();
  ASSERT_TRUE(ui::TouchSandbox::tapText("🗑"));
  settle();
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(shownText(), "📋 日志已清空，等待新的日志输出...\n");
  EXPECT_EQ(logWindow->statusLabel()->text(), "📊 日志行数: 0 | 📱 内存: 充足 | ⚡ 状态: 运行中");
}

TEST_F(RealTimeLogWindowTest, DraggingTheHeaderMovesThePanelAndItComesBackInside) {
  showNow();
  auto panel = logWindow->containerView();
  const auto start = panel->frame();
  const auto from = ui::TouchSandbox::centerOnScreen(*logWindow->headerView());
  ui::TouchSandbox::drag({from.x - 100, from.y}, {0, 30});
  EXPECT_EQ(panel->frame().origin.y, start.origin.y + 30);
  EXPECT_EQ(panel->frame().origin.x, start.origin.x);
  // Dragged past the right and bottom edges, the panel is pulled in whole.
  ui::TouchSandbox::drag({from.x - 100, from.y + 30}, {300, 900});
  const auto bounds = logWindow->bounds();
  EXPECT_EQ(panel->frame().maxX(), bounds.maxX());
  EXPECT_EQ(panel->frame().maxY(), bounds.maxY());
  ui::TouchSandbox::drag(ui::TouchSandbox::centerOnScreen(*logWindow->headerView()),
                         {-2000, -2000});
  EXPECT_EQ(panel->frame().origin, (platform::Point{0, 0}));
}

TEST_F(RealTimeLogWindowTest, AViewerMadeWithoutAFrameJoinsTheKeyWindowWhenShown) {
  auto viewer = RealTimeLogWindow::make();
  EXPECT_EQ(viewer->frame(), platform::Rect{});
  viewer->showWithAnimation(false);
  EXPECT_EQ(viewer->superview(), window);
  EXPECT_EQ(viewer->frame(), window->bounds());
  env.runUntilIdle();
  EXPECT_GT(viewer->containerView()->frame().width(), 0);
  viewer->removeFromSuperview();
}

}  // namespace
}  // namespace orvane

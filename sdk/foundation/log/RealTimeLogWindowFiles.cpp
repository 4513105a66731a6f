// The log window's files: loading a logger file into it, and exporting what it holds.
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/format.h"
#include "platform/system/Files.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/log/RealTimeLogWindow.h"

namespace orvane {

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using platform::dispatch::globalQueue;
using platform::dispatch::mainQueue;
using platform::dispatch::Priority;

constexpr size_t kCopyPiece = 65536;

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

// Copies the file into `out` in pieces; false when it cannot be read.
bool copyFile(const fs::path& path, std::ofstream& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> piece(kCopyPiece);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    out.write(piece.data(), in.gcount());
  }
  return true;
}

// The controller to present from: the key window of the first foreground-active scene, else the
// application's key window, then down through what it shows.
std::shared_ptr<ui::ViewController> presenter() {
  std::shared_ptr<ui::Window> window;
  for (const auto& scene : ui::ApplicationWindows::connectedScenes()) {
    if (scene->activationState() == ui::SceneActivationState::ForegroundActive) {
      window = scene->keyWindow();
      break;
    }
  }
  if (!window) window = ui::ApplicationWindows::keyWindow();
  auto current = window ? window->rootViewController() : nullptr;
  while (current) {
    std::shared_ptr<ui::ViewController> next;
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(current)) {
      next = navigation->visibleViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(current)) {
      next = tabs->selectedViewController();
    } else {
      next = current->presentedViewController();
    }
    if (!next || next == current) break;
    current = std::move(next);
  }
  return current;
}

}  // namespace

void RealTimeLogWindow::loadCurrentLogFile() { loadLogFile(std::nullopt); }

void RealTimeLogWindow::loadLogFile(const std::optional<std::string>& path) {
  const std::optional<std::string> file = path ? path : KVLogUtils::currentLogFilePath();
  if (!file) {
    addLogMessage("❌ 无法获取日志文件路径");
    return;
  }
  globalQueue(Priority::Background).async([weak = weakSelf(), file = *file] {
    auto content = KVLogUtils::getLogFileContent(file);
    mainQueue().async([weak, file, content = std::move(content)] {
      auto window = weak.lock();
      if (!window) return;
      if (!content) {
        window->addLogMessage("❌ 无法读取日志文件内容");
        return;
      }
      const auto pieces = splitLines(*content);
      window->clearLogs();
      window->addLogMessage(format("📁 加载日志文件: %@", fs::path(file).filename().string()));
      for (const auto& piece : pieces) {
        if (!piece.empty() && window->shouldDisplayLogLine(piece)) {
          window->addFormattedLogLine(piece);
        }
      }
      window->addLogMessage(format("✅ 已加载 %lu 行日志", pieces.size()));
    });
  });
}

void RealTimeLogWindow::exportLogsWithSystemLogs(bool includeSystemLogs,
                                                 ExportCompletion completion) {
  globalQueue().async([weak = weakSelf(), queue = logQueue_, buffer = buffer_, includeSystemLogs,
                       completion = std::move(completion)]() mutable {
    std::vector<std::string> lines;
    queue.sync([&] { lines = buffer->logBuffer; });
    const int64_t now = platform::Clock::nowMillis();
    const fs::path path =
        platform::Files::temporaryDirectory() /
        format("Orvane_Log_%@.txt", platform::DateFormat::format(now, "yyyyMMdd_HHmmss"));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
      out << "# Orvane 日志导出\n"
          << format("# 导出时间: %@\n", platform::DateFormat::format(now, "yyyy-MM-dd HH:mm:ss"))
          << format("# 包含系统日志: %@\n\n", includeSystemLogs ? "是" : "否")
          << "## 弹窗实时日志\n";
      for (const auto& line : lines) out << line << "\n";
      if (includeSystemLogs) {
        out << "\n## KVLogUtils系统日志\n";
        for (const auto& file : KVLogUtils::allLogFilePaths()) {
          out << format("### 文件: %@\n", fs::path(file).filename().string());
          copyFile(file, out);
          out << "\n\n";
        }
      }
      out.close();
    }
    // A file that could not be written whole is no export either.
    std::optional<Error> error;
    if (!out) {
      error = Error::withDescription(kErrorDomain, -1, "无法创建导出文件");
      std::error_code ignored;
      fs::remove(path, ignored);
    }
    mainQueue().async([weak, completion = std::move(completion), path = path.string(), error] {
      if (error) {
        if (completion) completion(std::nullopt, error);
        return;
      }
      if (auto window = weak.lock()) window->addLogMessage(format("✅ 日志已导出到: %@", path));
      if (completion) completion(path, std::nullopt);
    });
  });
}

void RealTimeLogWindow::exportButtonTapped() {
  addLogMessage("📤 开始导出日志...");
  exportLogsWithSystemLogs(true, [weak = weakSelf()](const std::optional<std::string>& path,
                                                     const std::optional<Error>& error) {
    auto window = weak.lock();
    if (!window) return;
    if (path) {
      window->presentShareSheet(*path);
      return;
    }
    window->addLogMessage(
        format("❌ 导出失败: %@", error ? error->localizedDescription() : std::string("未知错误")));
  });
}

void RealTimeLogWindow::presentShareSheet(const std::string& path) {
  auto from = presenter();
  if (!from) {
    addLogMessage("❌ 未找到可用于展示分享界面的控制器");
    return;
  }
  auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<Json>{"file://" + path});
  if (auto popover = sheet->popoverPresentationController()) {
    popover->setSourceView(exportButton_);
    popover->setSourceRect(exportButton_->bounds());
  }
  from->presentViewController(sheet, true, [weak = weakSelf()] {
    if (auto window = weak.lock()) window->addLogMessage("✅ 日志导出完成");
  });
}

}  // namespace orvane

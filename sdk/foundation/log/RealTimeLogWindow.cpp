#include "sdk/foundation/log/RealTimeLogWindow.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/format.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/HostInfo.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::dispatch::mainQueue;
namespace ui = platform::ui;

constexpr double kHeaderHeight = 44;
constexpr double kFooterHeight = 28;
constexpr double kSearchHeight = 80;
constexpr double kHistoryHeight = 150;
constexpr double kButtonSize = 36;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

const ui::Color kTextGreen{0.2, 1, 0.4, 1};
const ui::Color kPanel{0.08, 0.08, 0.1, 0.95};

std::shared_ptr<ui::Button> makeButton(const std::string& title) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::System);
  button->setTitle(title);
  button->setTitleColor(ui::Color::white());
  button->titleLabel()->setFont(ui::Font::systemFontOfSize(18));
  return button;
}

}  // namespace

void RealTimeLogWindow::Buffer::append(std::string line) {
  logBuffer.push_back(std::move(line));
  if (logBuffer.size() > static_cast<size_t>(kMaxLogLines)) {
    logBuffer.erase(logBuffer.begin(), logBuffer.begin() + static_cast<std::ptrdiff_t>(
                                                               logBuffer.size() - kMaxLogLines));
  }
  needsUpdate.store(true);
}

std::shared_ptr<RealTimeLogWindow> RealTimeLogWindow::make(const Rect& frame) {
  auto window = std::make_shared<RealTimeLogWindow>(Token{}, frame);
  window->setUp();
  return window;
}

std::shared_ptr<RealTimeLogWindow> RealTimeLogWindow::make() { return make(Rect{}); }

RealTimeLogWindow::RealTimeLogWindow(Token, const Rect& frame)
    : View(frame), logQueue_(platform::dispatch::Queue::serial("com.orvanesdk.logqueue")) {}

RealTimeLogWindow::~RealTimeLogWindow() {
  updateTimer_.cancel();
  pendingSearch_.cancel();
  // The logger outlives its windows, except while the process goes down.
  if (kvLogMonitoringEnabled_ && KVLogUtils::existing()) KVLogUtils::removeLogMonitor();
  consoleCapture_.stop();
}

std::shared_ptr<RealTimeLogWindow> RealTimeLogWindow::self() {
  return std::static_pointer_cast<RealTimeLogWindow>(weak_from_this().lock());
}

std::weak_ptr<RealTimeLogWindow> RealTimeLogWindow::weakSelf() { return self(); }

void RealTimeLogWindow::onMain(std::function<void(RealTimeLogWindow&)> work) {
  mainQueue().async([weak = weakSelf(), work = std::move(work)] {
    if (auto window = weak.lock()) work(*window);
  });
}

std::function<void()> RealTimeLogWindow::action(void (RealTimeLogWindow::*step)()) {
  return [weak = weakSelf(), step] {
    if (auto window = weak.lock()) ((*window).*step)();
  };
}

void RealTimeLogWindow::setUp() {
  updateTimer_ =
      platform::dispatch::Timer::repeating(mainQueue(), kRedrawInterval, [weak = weakSelf()] {
        if (auto window = weak.lock()) {
          window->updateLogDisplay();
        }
      });
  minimumLogLevel_ = KVLogLevelInfo;
  visibleLogTags_.reset();
  format_ = RealTimeLogLines::Format{};
  isFullyInitialized_ = true;
  consoleCaptureEnabled_ = true;
  setBackgroundColor(ui::Color::black().withAlphaComponent(0.6));
  isVisible_ = false;
  setAlpha(0);
  buildViews();
}

// MARK: - Views

void RealTimeLogWindow::buildViews() {
  containerView_ = std::make_shared<ui::View>();
  containerView_->setBackgroundColor(kPanel);
  containerView_->setCornerRadius(12);
  containerView_->setClipsToBounds(true);
  addSubview(containerView_);

  headerView_ = std::make_shared<ui::View>();
  headerView_->setBackgroundColor(ui::Color{0.15, 0.15, 0.2, 1});
  containerView_->addSubview(headerView_);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setText("📊 实时日志监控");
  titleLabel_->setTextColor(ui::Color::white());
  titleLabel_->setFont(ui::Font::boldSystemFontOfSize(16));
  headerView_->addSubview(titleLabel_);

  clearButton_ = makeButton("🗑");
  searchButton_ = makeButton("🔍");
  exportButton_ = makeButton("📤");
  closeButton_ = makeButton("✕");
  clearButton_->addTarget(action(&RealTimeLogWindow::clearButtonTapped),
                          ui::controlEvent::kTouchUpInside);
  searchButton_->addTarget(action(&RealTimeLogWindow::searchButtonTapped),
                           ui::controlEvent::kTouchUpInside);
  exportButton_->addTarget(action(&RealTimeLogWindow::exportButtonTapped),
                           ui::controlEvent::kTouchUpInside);
  closeButton_->addTarget(action(&RealTimeLogWindow::closeButtonTapped),
                          ui::controlEvent::kTouchUpInside);
  for (const auto& button : {clearButton_, searchButton_, exportButton_, closeButton_}) {
    headerView_->addSubview(button);
  }

  logTextView_ = std::make_shared<ui::TextView>();
  logTextView_->setFont(ui::Font::fontWithName("Menlo", 12));
  logTextView_->setTextColor(kTextGreen);
  logTextView_->setBackgroundColor(ui::Color::black());
  logTextView_->setEditable(false);
  logTextView_->setText("📋 实时日志已启动，等待日志输出...\n");
  containerView_->addSubview(logTextView_);

  footerView_ = std::make_shared<ui::View>();
  footerView_->setBackgroundColor(ui::Color{0.15, 0.15, 0.2, 1});
  containerView_->addSubview(footerView_);
  statusLabel_ = std::make_shared<ui::Label>();
  statusLabel_->setFont(ui::Font::systemFontOfSize(11));
  statusLabel_->setTextColor(ui::Color{0.8, 0.8, 0.8, 1});
  statusLabel_->setText("📊 日志行数: 0 | 📱 内存: 正常 | ⚡ 状态: 就绪");
  footerView_->addSubview(statusLabel_);

  buildSearchBar();

  auto weak = weakSelf();
  panGesture_ = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& pan) {
    if (auto window = weak.lock()) window->handlePan(pan);
  });
  headerView_->addGestureRecognizer(panGesture_);
  auto background = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
    if (auto window = weak.lock()) window->handleBackgroundTap(tap);
  });
  // Taps on the buttons inside still reach them.
  background->setCancelsTouchesInView(false);
  addGestureRecognizer(background);
  setNeedsLayout();
}

void RealTimeLogWindow::buildSearchBar() {
  searchContainerView_ = std::make_shared<ui::View>();
  searchContainerView_->setBackgroundColor(ui::Color{0.12, 0.12, 0.16, 1});
  searchContainerView_->setAlpha(0);
  containerView_->addSubview(searchContainerView_);

  searchTextField_ = std::make_shared<ui::TextField>();
  searchTextField_->setPlaceholder("输入搜索关键词...");
  searchTextField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  searchTextField_->setReturnKeyType(ui::ReturnKeyType::Search);
  searchTextField_->setDelegate(weakSelf());
  searchTextField_->addTarget(action(&RealTimeLogWindow::searchTextChanged),
                              ui::controlEvent::kEditingChanged);
  searchContainerView_->addSubview(searchTextField_);
  searchExecuteButton_ = makeButton("搜索");
  searchExecuteButton_->addTarget(action(&RealTimeLogWindow::searchExecuteTapped),
                                  ui::controlEvent::kTouchUpInside);
  searchContainerView_->addSubview(searchExecuteButton_);
  searchClearButton_ = makeButton("清除");
  searchClearButton_->addTarget(action(&RealTimeLogWindow::searchClearTapped),
                                ui::controlEvent::kTouchUpInside);
  searchContainerView_->addSubview(searchClearButton_);
  caseSensitiveSwitch_ = std::make_shared<ui::Switch>();
  caseSensitiveSwitch_->addTarget(action(&RealTimeLogWindow::caseSensitiveChanged),
                                  ui::controlEvent::kValueChanged);
  searchContainerView_->addSubview(caseSensitiveSwitch_);
  caseSensitiveLabel_ = std::make_shared<ui::Label>();
  caseSensitiveLabel_->setText("区分大小写");
  caseSensitiveLabel_->setTextColor(ui::Color::white());
  caseSensitiveLabel_->setFont(ui::Font::systemFontOfSize(13));
  searchContainerView_->addSubview(caseSensitiveLabel_);

  searchHistoryTableView_ = std::make_shared<ui::TableView>();
  searchHistoryTableView_->setBackgroundColor(ui::Color{0.1, 0.1, 0.14, 0.98});
  searchHistoryTableView_->setAlpha(0);
  searchHistoryTableView_->setHidden(true);
  searchHistoryTableView_->registerClass(kHistoryCellIdentifier);
  searchHistoryTableView_->setDataSource(weakSelf());
  searchHistoryTableView_->setDelegate(weakSelf());
  containerView_->addSubview(searchHistoryTableView_);
}

void RealTimeLogWindow::layoutSubviews() {
  // The container keeps where it was dragged until the window itself changes size.
  if (frame().size != laidOutSize_) {
    laidOutSize_ = frame().size;
    const double width = std::max(0.0, frame().width() - 20);
    const double height = std::max(0.0, frame().height() - 100);
    containerView_->setFrame({{10, 50}, {width, height}});
  }
  layoutContainer();
  View::layoutSubviews();
}

void RealTimeLogWindow::layoutContainer() {
  const Size size = containerView_->frame().size;
  const double width = size.width;
  headerView_->setFrame({{0, 0}, {width, kHeaderHeight}});
  const double buttons = 4 * (kButtonSize + 4);
  titleLabel_->setFrame({{12, 0}, {std::max(0.0, width - 12 - buttons), kHeaderHeight}});
  double x = width - 4 - kButtonSize;
  for (const auto& button : {closeButton_, exportButton_, searchButton_, clearButton_}) {
    button->setFrame({{x, 4}, {kButtonSize, kButtonSize}});
    x -= kButtonSize + 4;
  }
  const double bodyHeight = std::max(0.0, size.height - kHeaderHeight - kFooterHeight);
  logTextView_->setFrame({{0, kHeaderHeight}, {width, bodyHeight}});
  footerView_->setFrame({{0, kHeaderHeight + bodyHeight}, {width, kFooterHeight}});
  statusLabel_->setFrame({{10, 0}, {std::max(0.0, width - 20), kFooterHeight}});

  searchContainerView_->setFrame({{0, kHeaderHeight}, {width, kSearchHeight}});
  const double fieldWidth = std::max(0.0, width - 20 - 2 * (56 + 8));
  searchTextField_->setFrame({{10, 6}, {fieldWidth, 32}});
  searchExecuteButton_->setFrame({{10 + fieldWidth + 8, 6}, {56, 32}});
  searchClearButton_->setFrame({{10 + fieldWidth + 8 + 56 + 8, 6}, {56, 32}});
  caseSensitiveSwitch_->setFrame({{10, 44}, ui::Switch::kSize});
  caseSensitiveLabel_->setFrame({{10 + ui::Switch::kSize.width + 8, 44}, {120, 31}});
  searchHistoryTableView_->setFrame(
      {{10, kHeaderHeight + 40}, {fieldWidth, std::min(kHistoryHeight, bodyHeight)}});
}

// MARK: - Showing

void RealTimeLogWindow::show() { showWithAnimation(true); }

void RealTimeLogWindow::hide() { hideWithAnimation(true); }

void RealTimeLogWindow::showWithAnimation(bool animated) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!superview()) {
    if (auto window = ui::ApplicationWindows::keyWindow()) {
      if (frame().size.width <= 0 || frame().size.height <= 0) setFrame(window->bounds());
      window->addSubview(self());
    }
  }
  isVisible_ = true;
  buffer_->needsUpdate.store(true);
  auto appeared = [weak = weakSelf()](bool) {
    if (auto window = weak.lock()) window->addLogMessage("🚀 实时日志弹窗已启动");
  };
  if (!animated) {
    setAlpha(1);
    containerView_->setTransform(ui::Transform::identity());
    appeared(true);
    return;
  }
  containerView_->setTransform(ui::Transform::scale(0.9, 0.9));
  View::animateWithDuration(
      0.3, 0, 0.8, 0.5, 0,
      [this] {
        setAlpha(1);
        containerView_->setTransform(ui::Transform::identity());
      },
      appeared);
}

void RealTimeLogWindow::hideWithAnimation(bool animated) {
  ORVANE_ASSERT_MAIN_THREAD();
  isVisible_ = false;
  if (!animated) {
    setAlpha(0);
    return;
  }
  View::animateWithDuration(0.25, [this] { setAlpha(0); });
}

// MARK: - Lines

void RealTimeLogWindow::addLogMessage(const std::string& message) {
  if (message.empty()) return;
  logQueue_.async([buffer = buffer_, message] {
    const std::string time =
        platform::DateFormat::format(platform::Clock::nowMillis(), "HH:mm:ss.SSS");
    buffer->append(format("[%@] %@", time, message));
  });
}

void RealTimeLogWindow::clearLogs() {
  logQueue_.async([buffer = buffer_] {
    buffer->logBuffer.clear();
    buffer->needsUpdate.store(true);
  });
}

std::vector<std::string> RealTimeLogWindow::bufferSnapshot() const {
  std::vector<std::string> lines;
  logQueue_.sync([&] { lines = buffer_->logBuffer; });
  return lines;
}

void RealTimeLogWindow::updateLogDisplay() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!isVisible_ || !buffer_->needsUpdate.load()) return;
  logQueue_.async([buffer = buffer_, weak = weakSelf()] {
    // Taken with the text, so a line added after the join asks for the next redraw.
    buffer->needsUpdate.store(false);
    std::string text = RealTimeLogLines::joined(buffer->logBuffer, "\n");
    const auto count = static_cast<int64_t>(buffer->logBuffer.size());
    mainQueue().async([weak, text = std::move(text), count] {
      if (auto window = weak.lock()) window->showText(text, count);
    });
  });
}

void RealTimeLogWindow::showText(const std::string& text, int64_t count) {
  logTextView_->setText(text);
  if (!text.empty()) logTextView_->scrollRangeToVisible({text.size() - 1, 1});
  // A search's highlight stays through the redraws that follow it.
  if (currentSearchKeyword_ && !currentSearchKeyword_->empty()) {
    highlightKeyword(*currentSearchKeyword_, caseSensitiveSwitch_->isOn());
  }
  updateStatusLabel(count);
}

void RealTimeLogWindow::updateStatusLabel(int64_t count) {
  statusLabel_->setText(format("📊 日志行数: %ld | 📱 内存: %@ | ⚡ 状态: %@", count,
                               RealTimeLogLines::memoryWord(platform::HostInfo::physicalMemory()),
                               isVisible_ ? "运行中" : "暂停"));
}

// MARK: - Logger hookup

void RealTimeLogWindow::enableKVLogMonitoring(bool enable) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (enable) {
    kvLogMonitoringEnabled_ = true;
    // The monitor is called on the main queue.
    KVLogUtils::addLogMonitor([weak = weakSelf()](const std::string& line) {
      auto window = weak.lock();
      if (window && window->shouldDisplayLogLine(line)) window->addFormattedLogLine(line);
    });
    if (consoleCaptureEnabled_) {
      consoleCapture_.start([queue = logQueue_, buffer = buffer_](std::string line) {
        // The reader's thread only hands the line over.
        queue.async([buffer, line = std::move(line)]() mutable {
          const std::string time =
              platform::DateFormat::format(platform::Clock::nowMillis(), "HH:mm:ss.SSS");
          buffer->append(format("[%@] %@", time, line));
        });
      });
    }
    loadCurrentLogFile();
    addLogMessage("🔍 KVLogUtils实时监听已启用");
  } else {
    kvLogMonitoringEnabled_ = false;
    KVLogUtils::removeLogMonitor();
    consoleCapture_.stop();
    addLogMessage("⏹ KVLogUtils实时监听已停止");
  }
}

bool RealTimeLogWindow::shouldDisplayLogLine(const std::string& line) const {
  return RealTimeLogLines::shouldDisplayLogLine(line, minimumLogLevel_, visibleLogTags_);
}

void RealTimeLogWindow::addFormattedLogLine(const std::string& line) {
  addLogMessage(RealTimeLogLines::formattedLine(line, format_));
}

void RealTimeLogWindow::setMinimumLogLevel(KVLogLevel level) {
  if (level > KVLogLevelError) {
    onMain([level](RealTimeLogWindow& window) {
      window.addLogMessage(format("❌ 无效的日志级别: %lu", level));
    });
    return;
  }
  minimumLogLevel_ = level;
  onMain([level](RealTimeLogWindow& window) {
    window.addLogMessage(format("📊 日志级别过滤已设置为: %@", KVLogUtils::stringForLevel(level)));
  });
}

void RealTimeLogWindow::setVisibleLogTags(std::optional<std::vector<KVLogTag>> tags) {
  visibleLogTags_ = std::move(tags);
  if (!isFullyInitialized_) return;
  std::string message;
  if (visibleLogTags_) {
    std::vector<std::string> names;
    for (KVLogTag tag : *visibleLogTags_) names.push_back(format("Tag_%@", tag));
    message = format("🏷 标签过滤已设置: %@", RealTimeLogLines::joined(names, ", "));
  } else {
    message = "🏷 标签过滤已清除，显示所有标签";
  }
  mainQueue().after(std::chrono::milliseconds(200), [weak = weakSelf(), message] {
    if (auto window = weak.lock()) window->addLogMessage(message);
  });
}

void RealTimeLogWindow::setLogFormat(bool showTimestamp, bool showLevel, bool showTag,
                                     bool showThread) {
  format_ = {showTimestamp, showLevel, showTag, showThread};
  addLogMessage(format("📝 日志格式: %@%@%@%@", showTimestamp ? "时间戳 " : "",
                       showLevel ? "级别 " : "", showTag ? "标签 " : "",
                       showThread ? "线程 " : ""));
}

// MARK: - Buttons and gestures

void RealTimeLogWindow::closeButtonTapped() {
  addLogMessage("❌ 用户关闭了实时日志弹窗");
  isVisible_ = false;
  View::animateWithDuration(
      0.25, [this] { setAlpha(0); },
      [weak = weakSelf()](bool) {
        auto window = weak.lock();
        if (window && window->onClose_) window->onClose_();
      });
}

void RealTimeLogWindow::clearButtonTapped() {
  logQueue_.async([buffer = buffer_, weak = weakSelf()] {
    buffer->logBuffer.clear();
    buffer->needsUpdate.store(false);
    mainQueue().async([weak] {
      auto window = weak.lock();
      if (!window) return;
      window->logTextView_->setText("📋 日志已清空，等待新的日志输出...\n");
      window->updateStatusLabel(0);
    });
  });
}

void RealTimeLogWindow::handleBackgroundTap(ui::GestureRecognizer& tap) {
  if (tap.state() != ui::GestureRecognizerState::Ended) return;
  const Point point = tap.locationInView(this);
  const Rect panel = containerView_->frame();
  const bool inside = point.x >= panel.minX() && point.x < panel.maxX() &&
                      point.y >= panel.minY() && point.y < panel.maxY();
  if (!inside) closeButtonTapped();
}

void RealTimeLogWindow::handlePan(ui::GestureRecognizer& gesture) {
  auto& pan = static_cast<ui::PanGestureRecognizer&>(gesture);
  switch (pan.state()) {
    case ui::GestureRecognizerState::Began:
      lastPanPoint_ = containerView_->center();
      break;
    case ui::GestureRecognizerState::Changed: {
      const Point moved = pan.translationInView(this);
      containerView_->setCenter({lastPanPoint_.x + moved.x, lastPanPoint_.y + moved.y});
      break;
    }
    case ui::GestureRecognizerState::Ended:
    case ui::GestureRecognizerState::Cancelled: {
      // Back inside the window's bounds, edge by edge.
      Rect panel = containerView_->frame();
      const Rect limits = bounds();
      if (panel.maxX() > limits.maxX()) panel.origin.x = limits.maxX() - panel.width();
      if (panel.maxY() > limits.maxY()) panel.origin.y = limits.maxY() - panel.height();
      panel.origin.x = std::max(panel.origin.x, 0.0);
      panel.origin.y = std::max(panel.origin.y, 0.0);
      View::animateWithDuration(0.25, [this, panel] { containerView_->setFrame(panel); });
      break;
    }
    default:
      break;
  }
}

Json RealTimeLogWindow::getLogStatistics() const {
  const auto lines = bufferSnapshot();
  const auto files = KVLogUtils::allLogFilePaths();
  const auto path = KVLogUtils::currentLogFilePath();
  Json tags = Json();
  if (visibleLogTags_) tags = Json(*visibleLogTags_);
  return Json{
      {"弹窗日志行数", lines.size()},
      {"最大缓冲行数", kMaxLogLines},
      {"KVLogUtils监听状态", kvLogMonitoringEnabled_ ? "启用" : "禁用"},
      {"最小日志级别", format("Level_%lu", minimumLogLevel_)},
      {"当前日志文件", path ? *path : std::string("无")},
      {"总日志文件数", files.size()},
      {"日志文件总大小",
       format("%.2f MB", static_cast<double>(KVLogUtils::totalLogFileSize()) / 1048576.0)},
      {"标签过滤数量", visibleLogTags_ ? visibleLogTags_->size() : 0},
      {"标签过滤", visibleLogTags_ ? tags : Json("无")},
  };
}

}  // namespace orvane

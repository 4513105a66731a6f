#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "sdk/foundation/log/KVLogTypes.h"
#include "sdk/foundation/log/RealTimeLogConsoleCapture.h"
#include "sdk/foundation/log/RealTimeLogLines.h"

namespace orvane {

// A floating debug view that shows the SDK's log live over the game: the logger's lines (through
// its line monitor) and, while monitoring, what the process writes to standard output and error.
// It keeps the newest 1000 lines, redraws at most ten times a second while visible, filters by
// level and tag, searches, and exports what it holds (with the logger's files) to a text file
// offered through the share sheet.
//
// The buffer lives on the window's serial queue "com.orvanesdk.logqueue"; the views and the rest
// of the state belong to the main thread. Made with make(); a window made without a frame takes
// its key window's bounds when shown (see show()).
class RealTimeLogWindow : public platform::ui::View,
                          public platform::ui::TextFieldDelegate,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate {
  struct Token {};

 public:
  using ExportCompletion = std::function<void(const std::optional<std::string>& path,
                                              const std::optional<Error>& error)>;
  using CloseHandler = std::function<void()>;

  static constexpr int64_t kMaxLogLines = 1000;
  static constexpr const char* kErrorDomain = "RealTimeLogWindow";
  static constexpr const char* kHistoryCellIdentifier = "HistoryCell";
  static constexpr size_t kMaxSearchHistory = 10;

  // initWithFrame: — hidden (alpha 0) until shown.
  static std::shared_ptr<RealTimeLogWindow> make(const platform::Rect& frame);
  // init — no frame yet.
  static std::shared_ptr<RealTimeLogWindow> make();
  RealTimeLogWindow(Token, const platform::Rect& frame);
  ~RealTimeLogWindow() override;

  std::string className() const override { return "RealTimeLogWindow"; }

  // Fades in and marks the window visible. A window in no view yet joins the key window, and
  // one without a size takes the key window's bounds.
  void show();
  void hide();
  void showWithAnimation(bool animated);  // showWithAnimation:
  void hideWithAnimation(bool animated);  // hideWithAnimation:
  bool isVisible() const { return isVisible_; }
  void setIsVisible(bool visible) { isVisible_ = visible; }
  const CloseHandler& onClose() const { return onClose_; }
  void setOnClose(CloseHandler handler) { onClose_ = std::move(handler); }

  // Lines.
  void addLog(const std::string& message) { addLogMessage(message); }  // addLog:
  // "[HH:mm:ss.SSS] <message>" joins the buffer; an empty message is ignored.
  void addLogMessage(const std::string& message);  // addLogMessage:
  void clearLogs();

  // The logger hookup: its line monitor, the console capture and the current log file.
  void enableKVLogMonitoring(bool enable);  // enableKVLogMonitoring:
  bool isKVLogMonitoringEnabled() const { return kvLogMonitoringEnabled_; }
  KVLogLevel minimumLogLevel() const { return minimumLogLevel_; }
  void setMinimumLogLevel(KVLogLevel level);  // 0-4, else refused with a line
  const std::optional<std::vector<KVLogTag>>& visibleLogTags() const { return visibleLogTags_; }
  void setVisibleLogTags(std::optional<std::vector<KVLogTag>> tags);  // none: every tag
  // setLogFormat:showLevel:showTag:showThread:
  void setLogFormat(bool showTimestamp, bool showLevel, bool showTag, bool showThread);
  const RealTimeLogLines::Format& logFormat() const { return format_; }
  bool shouldDisplayLogLine(const std::string& line) const;  // shouldDisplayLogLine:
  void addFormattedLogLine(const std::string& line);         // addFormattedLogLine:
  bool isConsoleCaptureRunning() const { return consoleCapture_.isRunning(); }

  // Search.
  void searchLogs(const std::optional<std::string>& keyword,
                  bool caseSensitive);  // searchLogs:caseSensitive:
  void performSearchWithKeyword(const std::string& keyword,
                                bool caseSensitive);  // performSearchWithKeyword:caseSensitive:
  void clearSearchResults();
  void addToSearchHistory(const std::string& keyword);  // addToSearchHistory:
  const std::vector<std::string>& searchHistory() const { return searchHistory_; }
  bool isSearchMode() const { return isSearchMode_; }
  const std::optional<std::string>& currentSearchKeyword() const { return currentSearchKeyword_; }
  bool isShowingHistory() const { return isShowingHistory_; }

  // Files.
  // exportLogsWithSystemLogs:completion: — the path, or the error, on the main queue.
  void exportLogsWithSystemLogs(bool includeSystemLogs, ExportCompletion completion);
  void loadLogFile(const std::optional<std::string>& path);  // loadLogFile:
  void loadCurrentLogFile();
  Json getLogStatistics() const;

  // What tests and the facade look at.
  std::vector<std::string> bufferSnapshot() const;
  const platform::dispatch::Queue& logQueue() const { return logQueue_; }
  std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
  std::shared_ptr<platform::ui::View> headerView() const { return headerView_; }
  std::shared_ptr<platform::ui::TextView> logTextView() const { return logTextView_; }
  std::shared_ptr<platform::ui::Label> statusLabel() const { return statusLabel_; }
  std::shared_ptr<platform::ui::View> searchContainerView() const { return searchContainerView_; }
  std::shared_ptr<platform::ui::TextField> searchTextField() const { return searchTextField_; }
  std::shared_ptr<platform::ui::Switch> caseSensitiveSwitch() const { return caseSensitiveSwitch_; }
  std::shared_ptr<platform::ui::TableView> searchHistoryTableView() const {
    return searchHistoryTableView_;
  }
  std::shared_ptr<platform::ui::Button> exportButton() const { return exportButton_; }

  // The timer's step, on the main thread.
  void updateLogDisplay();

  // Views.
  void layoutSubviews() override;
  // Text-field delegate (the search field).
  void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
  void textFieldDidEndEditing(platform::ui::TextField& textField) override;
  std::optional<bool> textFieldShouldReturn(platform::ui::TextField& textField) override;
  // Table data source and delegate (the search history).
  int64_t numberOfRowsInSection(platform::ui::TableView& tableView, int64_t section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
      platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                const platform::ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                               const platform::ui::IndexPath& indexPath) override;

 private:
  // The buffer and what the redraw needs of it; touched only on the log queue, except the flag.
  struct Buffer {
    std::vector<std::string> logBuffer;
    std::vector<std::string> originalLogBuffer;
    std::atomic<bool> needsUpdate{false};
    void append(std::string line);
  };

  std::shared_ptr<RealTimeLogWindow> self();
  std::weak_ptr<RealTimeLogWindow> weakSelf();
  void setUp();
  void buildViews();
  void buildSearchBar();
  void layoutContainer();
  void updateStatusLabel(int64_t count);
  void showText(const std::string& text, int64_t count);
  void onMain(std::function<void(RealTimeLogWindow&)> work);
  // A control's action that runs `step` while the window lives.
  std::function<void()> action(void (RealTimeLogWindow::*step)());

  // Buttons and gestures.
  void closeButtonTapped();
  void clearButtonTapped();
  void exportButtonTapped();
  void searchButtonTapped();
  void searchExecuteTapped();
  void searchClearTapped();
  void searchTextChanged();
  void caseSensitiveChanged();
  void performDelayedSearch();
  void handlePan(platform::ui::GestureRecognizer& pan);
  void handleBackgroundTap(platform::ui::GestureRecognizer& tap);

  // Search steps.
  void showSearchHistory();
  void hideSearchHistory();
  void highlightKeyword(const std::string& keyword, bool caseSensitive);
  void clearHighlight();

  // Sharing.
  void presentShareSheet(const std::string& path);

  std::shared_ptr<Buffer> buffer_ = std::make_shared<Buffer>();
  platform::dispatch::Queue logQueue_;
  platform::dispatch::Timer updateTimer_;
  RealTimeLogConsoleCapture consoleCapture_;
  bool consoleCaptureEnabled_ = false;

  // Main thread only.
  bool isVisible_ = false;
  bool isFullyInitialized_ = false;
  bool kvLogMonitoringEnabled_ = false;
  KVLogLevel minimumLogLevel_ = KVLogLevelInfo;
  std::optional<std::vector<KVLogTag>> visibleLogTags_;
  RealTimeLogLines::Format format_;
  std::vector<std::string> searchHistory_;
  bool isSearchMode_ = false;
  std::optional<std::string> currentSearchKeyword_;
  bool isShowingHistory_ = false;
  platform::Point lastPanPoint_;
  platform::Size laidOutSize_{-1, -1};
  platform::dispatch::DelayedTask pendingSearch_;
  CloseHandler onClose_;

  std::shared_ptr<platform::ui::View> containerView_;
  std::shared_ptr<platform::ui::View> headerView_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Button> closeButton_;
  std::shared_ptr<platform::ui::Button> clearButton_;
  std::shared_ptr<platform::ui::Button> exportButton_;
  std::shared_ptr<platform::ui::Button> searchButton_;
  std::shared_ptr<platform::ui::TextView> logTextView_;
  std::shared_ptr<platform::ui::View> footerView_;
  std::shared_ptr<platform::ui::Label> statusLabel_;
  std::shared_ptr<platform::ui::View> searchContainerView_;
  std::shared_ptr<platform::ui::TextField> searchTextField_;
  std::shared_ptr<platform::ui::Button> searchExecuteButton_;
  std::shared_ptr<platform::ui::Button> searchClearButton_;
  std::shared_ptr<platform::ui::Switch> caseSensitiveSwitch_;
  std::shared_ptr<platform::ui::Label> caseSensitiveLabel_;
  std::shared_ptr<platform::ui::TableView> searchHistoryTableView_;
  std::shared_ptr<platform::ui::PanGestureRecognizer> panGesture_;
};

}  // namespace orvane

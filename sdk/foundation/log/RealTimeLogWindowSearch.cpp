// The log window's search: the search bar, typing, the history list and the highlight.
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/base/format.h"
#include "platform/ui/AttributedString.h"
#include "sdk/foundation/log/RealTimeLogWindow.h"

namespace orvane {

namespace {

using platform::dispatch::mainQueue;
namespace ui = platform::ui;

constexpr auto kSearchDelay = std::chrono::milliseconds(300);
constexpr auto kHistoryHideDelay = std::chrono::milliseconds(200);
constexpr double kHistoryRowHeight = 30;
const ui::Color kYellow{1, 1, 0, 1};

}  // namespace

void RealTimeLogWindow::searchButtonTapped() {
  isSearchMode_ = !isSearchMode_;
  const double alpha = isSearchMode_ ? 1 : 0;
  View::animateWithDuration(0.3, [this, alpha] { searchContainerView_->setAlpha(alpha); });
  if (isSearchMode_) {
    searchTextField_->becomeFirstResponder();
    addLogMessage("🔍 搜索模式已开启");
  } else {
    searchTextField_->resignFirstResponder();
    clearSearchResults();
    addLogMessage("🔍 搜索模式已关闭");
  }
}

void RealTimeLogWindow::searchExecuteTapped() {
  const std::string keyword = searchTextField_->text().value_or("");
  if (keyword.empty()) {
    addLogMessage("⚠️ 请输入搜索关键词");
    return;
  }
  addToSearchHistory(keyword);
  performSearchWithKeyword(keyword, caseSensitiveSwitch_->isOn());
}

void RealTimeLogWindow::searchClearTapped() {
  clearSearchResults();
  searchTextField_->setText("");
  addLogMessage("🧹 搜索结果已清除");
}

void RealTimeLogWindow::searchTextChanged() {
  pendingSearch_.cancel();
  if (searchTextField_->text().value_or("").empty()) {
    searchClearTapped();
    return;
  }
  pendingSearch_ = mainQueue().after(kSearchDelay, [weak = weakSelf()] {
    if (auto window = weak.lock()) window->performDelayedSearch();
  });
}

void RealTimeLogWindow::performDelayedSearch() {
  const std::string keyword = searchTextField_->text().value_or("");
  if (!keyword.empty()) performSearchWithKeyword(keyword, caseSensitiveSwitch_->isOn());
}

void RealTimeLogWindow::caseSensitiveChanged() {
  if (currentSearchKeyword_) {
    performSearchWithKeyword(*currentSearchKeyword_, caseSensitiveSwitch_->isOn());
  }
}

void RealTimeLogWindow::addToSearchHistory(const std::string& keyword) {
  if (keyword.empty()) return;
  std::erase(searchHistory_, keyword);
  searchHistory_.insert(searchHistory_.begin(), keyword);
  if (searchHistory_.size() > kMaxSearchHistory) searchHistory_.resize(kMaxSearchHistory);
}

void RealTimeLogWindow::performSearchWithKeyword(const std::string& keyword, bool caseSensitive) {
  if (keyword.empty()) return;
  currentSearchKeyword_ = keyword;
  logQueue_.async([buffer = buffer_, weak = weakSelf(), keyword, caseSensitive] {
    // The full buffer is kept once per series of searches, so each searches all of it.
    if (buffer->originalLogBuffer.empty()) buffer->originalLogBuffer = buffer->logBuffer;
    auto matches = RealTimeLogLines::matches(buffer->originalLogBuffer, keyword, caseSensitive);
    buffer->logBuffer = matches;
    const auto count = static_cast<int64_t>(matches.size());
    std::string text = matches.empty() ? format("🔍 未找到包含 \"%@\" 的日志记录", keyword)
                                       : RealTimeLogLines::joined(matches, "\n");
    mainQueue().async([weak, text = std::move(text), count, keyword, caseSensitive] {
      auto window = weak.lock();
      if (!window) return;
      window->logTextView_->setText(text);
      window->updateStatusLabel(count);
      if (count == 0) return;
      window->addLogMessage(format("🔍 搜索完成，找到 %ld 条匹配记录", count));
      window->highlightKeyword(keyword, caseSensitive);
    });
  });
}

void RealTimeLogWindow::highlightKeyword(const std::string& keyword, bool caseSensitive) {
  const std::string text = logTextView_->text().value_or("");
  ui::AttributedString highlighted(
      text, {ui::Font::fontWithName("Menlo-Regular", 12), ui::Color::white(), std::nullopt});
  for (size_t at : RealTimeLogLines::occurrences(text, keyword, caseSensitive)) {
    highlighted.addAttributes({std::nullopt, ui::Color::black(), kYellow}, {at, keyword.size()});
  }
  logTextView_->setAttributedText(std::move(highlighted));
}

void RealTimeLogWindow::clearHighlight() {
  const std::string text = logTextView_->text().value_or("");
  logTextView_->setAttributedText(ui::AttributedString(
      text, {ui::Font::fontWithName("Menlo-Regular", 12), ui::Color::white(), std::nullopt}));
}

void RealTimeLogWindow::clearSearchResults() {
  logQueue_.async([buffer = buffer_, weak = weakSelf()] {
    if (!buffer->originalLogBuffer.empty()) {
      buffer->logBuffer = std::move(buffer->originalLogBuffer);
      buffer->originalLogBuffer.clear();
    }
    std::string text = RealTimeLogLines::joined(buffer->logBuffer, "\n");
    const auto count = static_cast<int64_t>(buffer->logBuffer.size());
    mainQueue().async([weak, text = std::move(text), count] {
      auto window = weak.lock();
      if (!window) return;
      window->currentSearchKeyword_ = "";
      window->logTextView_->setText(text);
      window->updateStatusLabel(count);
      window->clearHighlight();
    });
  });
}

void RealTimeLogWindow::searchLogs(const std::optional<std::string>& keyword, bool caseSensitive) {
  if (!keyword || keyword->empty()) {
    addLogMessage("❌ 搜索关键词不能为空");
    return;
  }
  logQueue_.async([buffer = buffer_, weak = weakSelf(), keyword = *keyword, caseSensitive] {
    auto matches = RealTimeLogLines::matches(buffer->logBuffer, keyword, caseSensitive);
    mainQueue().async([weak, matches = std::move(matches), keyword] {
      auto window = weak.lock();
      if (!window) return;
      window->clearLogs();
      window->addLogMessage(format("🔍 搜索结果 \"%@\" (共%lu条)", keyword, matches.size()));
      for (const auto& line : matches) window->addLogMessage(line);
    });
  });
}

// MARK: - History

void RealTimeLogWindow::showSearchHistory() {
  if (isShowingHistory_ || searchHistory_.empty()) return;
  isShowingHistory_ = true;
  searchHistoryTableView_->setHidden(false);
  searchHistoryTableView_->reloadData();
  View::animateWithDuration(0.2, [this] { searchHistoryTableView_->setAlpha(1); });
}

void RealTimeLogWindow::hideSearchHistory() {
  if (!isShowingHistory_) return;
  isShowingHistory_ = false;
  View::animateWithDuration(
      0.2, [this] { searchHistoryTableView_->setAlpha(0); },
      [weak = weakSelf()](bool) {
        auto window = weak.lock();
        if (window && !window->isShowingHistory_) window->searchHistoryTableView_->setHidden(true);
      });
}

void RealTimeLogWindow::textFieldDidBeginEditing(ui::TextField& /*textField*/) {
  if (!searchHistory_.empty()) showSearchHistory();
}

void RealTimeLogWindow::textFieldDidEndEditing(ui::TextField& /*textField*/) {
  mainQueue().after(kHistoryHideDelay, [weak = weakSelf()] {
    if (auto window = weak.lock()) window->hideSearchHistory();
  });
}

std::optional<bool> RealTimeLogWindow::textFieldShouldReturn(ui::TextField& /*textField*/) {
  searchExecuteTapped();
  return true;
}

int64_t RealTimeLogWindow::numberOfRowsInSection(ui::TableView& /*tableView*/,
                                                 int64_t /*section*/) {
  return static_cast<int64_t>(searchHistory_.size());
}

std::shared_ptr<ui::TableViewCell> RealTimeLogWindow::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kHistoryCellIdentifier, indexPath);
  const auto row = static_cast<size_t>(indexPath.row);
  cell->textLabel()->setText(row < searchHistory_.size() ? searchHistory_[row] : "");
  cell->textLabel()->setTextColor(ui::Color::white());
  cell->textLabel()->setFont(ui::Font::systemFontOfSize(14));
  cell->setBackgroundColor(ui::Color::clear());
  return cell;
}

std::optional<double> RealTimeLogWindow::heightForRowAtIndexPath(
    ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
  return kHistoryRowHeight;
}

void RealTimeLogWindow::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                const ui::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= searchHistory_.size()) return;
  const std::string keyword = searchHistory_[row];
  searchTextField_->setText(keyword);
  hideSearchHistory();
  performSearchWithKeyword(keyword, caseSensitiveSwitch_->isOn());
}

}  // namespace orvane

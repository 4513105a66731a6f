#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/KeyboardSandbox.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewTree.h"
#include "sdk/foundation/log/RealTimeLogWindow.h"
#include "testing/support/LogWindowTestSupport.h"

namespace orvane {
namespace {

namespace ui = platform::ui;
using std::chrono::milliseconds;
using Lines = std::vector<std::string>;

const ui::Color kYellow{1, 1, 0, 1};

class RealTimeLogWindowSearchTest : public test::LogWindowTest {
 protected:
  void SetUp() override {
    LogWindowTest::SetUp();
    showNow();
    for (const char* line : {"Ad gone", "network up", "ad shown", "Error in ad"}) {
      logWindow->addLogMessage(line);
    }
    settle();
  }

  void openSearch() {
    ASSERT_TRUE(ui::TouchSandbox::tapText("🔍"));
    env.advance(milliseconds(300));
  }

  // The highlighted parts of what the text view shows.
  std::vector<std::string> highlighted() {
    const auto text = logWindow->logTextView()->attributedText();
    std::vector<std::string> parts;
    for (const auto& range : text.rangesWithBackground(kYellow)) {
      parts.push_back(text.substring(range));
    }
    return parts;
  }

  // The buffer's lines minus the search's own reports.
  Lines found() {
    Lines result;
    for (const auto& line : lines()) {
      if (line.rfind("🔍", 0) != 0 && line.rfind("🚀", 0) != 0) result.push_back(line);
    }
    return result;
  }
};

TEST_F(RealTimeLogWindowSearchTest, TheSearchButtonOpensAndClosesTheBar) {
  openSearch();
  EXPECT_TRUE(logWindow->isSearchMode());
  EXPECT_EQ(logWindow->searchContainerView()->alpha(), 1);
  EXPECT_TRUE(logWindow->searchTextField()->isFirstResponder());
  EXPECT_TRUE(holds("🔍 搜索模式已开启"));

  ui::KeyboardSandbox::type("ad");
  env.advance(milliseconds(300));
  EXPECT_EQ(found(), (Lines{"Ad gone", "ad shown", "Error in ad"}));

  ASSERT_TRUE(ui::TouchSandbox::tapText("🔍"));
  env.advance(milliseconds(300));
  EXPECT_FALSE(logWindow->isSearchMode());
  EXPECT_EQ(logWindow->searchContainerView()->alpha(), 0);
  EXPECT_FALSE(logWindow->searchTextField()->isFirstResponder());
  EXPECT_TRUE(holds("🔍 搜索模式已关闭"));
  EXPECT_EQ(logWindow->currentSearchKeyword(), "");
  EXPECT_EQ(count("network up"), 1u) << "the full buffer is back";
}

TEST_F(RealTimeLogWindowSearchTest, ASearchRunsThreeTenthsOfASecondAfterTheLastKeystroke) {
  openSearch();
  ui::KeyboardSandbox::type("ne");
  env.advance(milliseconds(200));
  ui::KeyboardSandbox::type("t");
  env.advance(milliseconds(299));
  EXPECT_EQ(logWindow->currentSearchKeyword(), std::nullopt);
  env.advance(milliseconds(1));
  EXPECT_EQ(logWindow->currentSearchKeyword(), "net");
  EXPECT_EQ(found(), (Lines{"network up"}));
  EXPECT_TRUE(logWindow->searchHistory().empty()) << "typing records no history";
}

TEST_F(RealTimeLogWindowSearchTest, AMatchIsReportedAndHighlighted) {
  logWindow->performSearchWithKeyword("ad", false);
  env.runUntilIdle();
  EXPECT_EQ(shownText(),
            "[08:00:00.100] Ad gone\n[08:00:00.100] ad shown\n"
            "[08:00:00.100] Error in ad");
  EXPECT_EQ(highlighted(), (Lines{"Ad", "ad", "ad"}));
  EXPECT_EQ(logWindow->statusLabel()->text(), "📊 日志行数: 3 | 📱 内存: 充足 | ⚡ 状态: 运行中");
  EXPECT_TRUE(holds("🔍 搜索完成，找到 3 条匹配记录"));
  const auto text = logWindow->logTextView()->attributedText();
  EXPECT_EQ(text.attributesAtIndex(0).font, ui::Font::fontWithName("Menlo-Regular", 12));
  EXPECT_EQ(text.attributesAtIndex(0).foregroundColor, ui::Color::white());
  EXPECT_EQ(text.attributesAtIndex(15).foregroundColor, ui::Color::black());

  // The redraws that follow keep the highlight.
  settle();
  EXPECT_EQ(highlighted(), (Lines{"Ad", "ad", "ad"}));
  EXPECT_NE(shownText().find("🔍 搜索完成，找到 3 条匹配记录"), std::string::npos);
}

TEST_F(RealTimeLogWindowSearchTest, CaseSensitiveSearchAndTheSwitch) {
  openSearch();
  ui::KeyboardSandbox::type("Ad");
  ASSERT_TRUE(ui::TouchSandbox::tapText("搜索"));
  env.runUntilIdle();
  EXPECT_EQ(found(), (Lines{"Ad gone", "ad shown", "Error in ad"}));
  ASSERT_TRUE(ui::TouchSandbox::tap(logWindow->caseSensitiveSwitch()));
  env.runUntilIdle();
  EXPECT_TRUE(logWindow->caseSensitiveSwitch()->isOn());
  EXPECT_EQ(found(), (Lines{"Ad gone"})) << "searched again with the new setting";
}

TEST_F(RealTimeLogWindowSearchTest, EachSearchRunsOverTheFullBufferAndClearingBringsItBack) {
  logWindow->performSearchWithKeyword("ad", false);
  env.runUntilIdle();
  logWindow->performSearchWithKeyword("network", false);
  env.runUntilIdle();
  EXPECT_EQ(found(), (Lines{"network up"})) << "not over the first search's matches";
  logWindow->clearSearchResults();
  env.runUntilIdle();
  EXPECT_EQ(count("network up"), 1u);
  EXPECT_EQ(count("Ad gone"), 1u);
  EXPECT_EQ(logWindow->currentSearchKeyword(), "");
  EXPECT_TRUE(highlighted().empty());
  EXPECT_EQ(logWindow->logTextView()->attributedText().attributesAtIndex(0).foregroundColor,
            ui::Color::white());
}

TEST_F(RealTimeLogWindowSearchTest, NoMatch) {
  logWindow->performSearchWithKeyword("zzz", false);
  env.runUntilIdle();
  EXPECT_EQ(shownText(), "🔍 未找到包含 \"zzz\" 的日志记录");
  EXPECT_EQ(logWindow->statusLabel()->text(), "📊 日志行数: 0 | 📱 内存: 充足 | ⚡ 状态: 运行中");
  EXPECT_EQ(count("搜索完成"), 0u);
  EXPECT_TRUE(lines().empty());
  logWindow->performSearchWithKeyword("", false);
  env.runUntilIdle();
  EXPECT_EQ(logWindow->currentSearchKeyword(), "zzz");
}

TEST_F(RealTimeLogWindowSearchTest, TheExecuteButtonTheReturnKeyAndTheClearButton) {
  openSearch();
  ASSERT_TRUE(ui::TouchSandbox::tapText("搜索"));
  EXPECT_TRUE(holds("⚠️ 请输入搜索关键词"));
  ui::KeyboardSandbox::type("shown");
  ASSERT_TRUE(ui::KeyboardSandbox::pressReturn());
  env.runUntilIdle();
  EXPECT_EQ(found(), (Lines{"ad shown"}));
  EXPECT_EQ(logWindow->searchHistory(), (Lines{"shown"}));

  ASSERT_TRUE(ui::TouchSandbox::tapText("清除"));
  env.runUntilIdle();
  EXPECT_EQ(logWindow->searchTextField()->text(), "");
  EXPECT_TRUE(holds("🧹 搜索结果已清除"));
  EXPECT_EQ(count("network up"), 1u);
}

TEST_F(RealTimeLogWindowSearchTest, AFieldTypedEmptyActsAsTheClearButton) {
  openSearch();
  ui::KeyboardSandbox::type("up");
  env.advance(milliseconds(300));
  ui::KeyboardSandbox::deleteBackward();
  ui::KeyboardSandbox::deleteBackward();
  env.advance(milliseconds(300));
  EXPECT_TRUE(holds("🧹 搜索结果已清除"));
  EXPECT_EQ(count("Ad gone"), 1u);
}

TEST_F(RealTimeLogWindowSearchTest, TheHistoryKeepsTenKeywordsNewestFirst) {
  for (int i = 1; i <= 11; ++i) logWindow->addToSearchHistory("k" + std::to_string(i));
  ASSERT_EQ(logWindow->searchHistory().size(), 10u);
  EXPECT_EQ(logWindow->searchHistory().front(), "k11");
  EXPECT_EQ(logWindow->searchHistory().back(), "k2") << "the oldest dropped";
  logWindow->addToSearchHistory("k5");
  EXPECT_EQ(logWindow->searchHistory().front(), "k5");
  EXPECT_EQ(logWindow->searchHistory().size(), 10u);
  EXPECT_EQ(std::count(logWindow->searchHistory().begin(), logWindow->searchHistory().end(), "k5"),
            1);
  logWindow->addToSearchHistory("");
  EXPECT_EQ(logWindow->searchHistory().front(), "k5");
}

TEST_F(RealTimeLogWindowSearchTest, TheHistoryListShowsWhileEditingAndARowSearchesIt) {
  logWindow->addToSearchHistory("network");
  logWindow->addToSearchHistory("shown");
  openSearch();  // editing begins
  auto table = logWindow->searchHistoryTableView();
  EXPECT_TRUE(logWindow->isShowingHistory());
  EXPECT_FALSE(table->isHidden());
  env.advance(milliseconds(200));
  EXPECT_EQ(table->alpha(), 1);
  const auto cells = table->visibleCells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0]->textLabel()->text(), "shown");
  EXPECT_EQ(cells[0]->reuseIdentifier(), "HistoryCell");
  EXPECT_EQ(cells[0]->frame().height(), 30);
  EXPECT_EQ(cells[0]->textLabel()->textColor(), ui::Color::white());
  EXPECT_EQ(cells[0]->textLabel()->font(), ui::Font::systemFontOfSize(14));

  ASSERT_TRUE(ui::TouchSandbox::tap(cells[1]));
  env.runUntilIdle();
  EXPECT_EQ(logWindow->searchTextField()->text(), "network");
  EXPECT_FALSE(logWindow->isShowingHistory());
  EXPECT_EQ(found(), (Lines{"network up"}));
  EXPECT_EQ(logWindow->searchHistory(), (Lines{"shown", "network"})) << "left unchanged";
  env.advance(milliseconds(200));
  EXPECT_TRUE(table->isHidden());
}

TEST_F(RealTimeLogWindowSearchTest, TheHistoryHidesAFifthOfASecondAfterEditingEnds) {
  logWindow->addToSearchHistory("network");
  openSearch();
  ASSERT_TRUE(logWindow->isShowingHistory());
  ui::KeyboardSandbox::dismiss();
  env.advance(milliseconds(199));
  EXPECT_TRUE(logWindow->isShowingHistory());
  env.advance(milliseconds(1));
  EXPECT_FALSE(logWindow->isShowingHistory());
}

TEST_F(RealTimeLogWindowSearchTest, WithoutHistoryTheListStaysHidden) {
  openSearch();
  EXPECT_FALSE(logWindow->isShowingHistory());
  EXPECT_TRUE(logWindow->searchHistoryTableView()->isHidden());
}

}  // namespace
}  // namespace orvane

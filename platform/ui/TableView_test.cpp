/*
 * Exercises a table view from its data source to its selection: the stacking of rows, the size of
 * the content, the reuse of cells and the route of a tap to the delegate. One Rows object answers
 * as both data source and delegate, so a test changes its items or height, calls reloadData() and
 * compares the visible cells with what Rows holds. The fixture registers one cell identifier, the
 * same one Rows dequeues, and the two must stay equal.
 */
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewTree.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  int64_t numberOfRowsInSection(TableView&, int64_t) override {
    return static_cast<int64_t>(items.size());
  }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                       const IndexPath& indexPath) override {
    // A pooled cell still carries its former text, because prepareForReuse() clears only the
    // selection. The text is therefore set on every call, for new and reused cells alike.
    auto cell = table.dequeueReusableCellWithIdentifier("HistoryCell", indexPath);
    // There is no bounds check: the row must lie below the count that numberOfRowsInSection()
    // reports.
    cell->textLabel()->setText(items[static_cast<size_t>(indexPath.row)]);
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override {
    // With no value here the table falls back to kDefaultRowHeight for the row.
    return height;
  }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    selected.push_back(indexPath.row);
  }

  std::vector<std::string> items;
  std::optional<double> height = 30;
  std::vector<int64_t> selected;
};

class TableViewTest : public test::UITest {
 protected:
  void SetUp() override {
    root = test::named("GameViewController");
    window = show(root);
    // The table covers y 100 to 250 of the root view, so three rows of 30 points end at y 190 and
    // leave empty space below them.
    table = std::make_shared<TableView>(Rect{{10, 100}, {200, 150}});
    root->view()->addSubview(table);
    rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->registerClass("HistoryCell");
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    // The text is dereferenced unchecked, which holds because Rows gives each cell a text.
    for (const auto& cell : table->visibleCells()) texts.push_back(*cell->textLabel()->text());
    return texts;
  }

  std::shared_ptr<test::NamedController> root;
  std::shared_ptr<Window> window;
  std::shared_ptr<TableView> table;
  std::shared_ptr<Rows> rows;
};

TEST_F(TableViewTest, RowsAreStackedAtTheirHeights) {
  rows->items = {"alpha", "beta", "gamma"};
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(table->numberOfRowsInSection(1), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  const auto cells = table->visibleCells();
  EXPECT_EQ(cells[1]->frame(), (Rect{{0, 30}, {200, 30}}));
  // The inset is taken off both sides: 200 - 2 × 16 = 168.
  EXPECT_EQ(cells[1]->textLabel()->frame(), (Rect{{16, 0}, {168, 30}}));
  EXPECT_EQ(cells[1]->reuseIdentifier(), "HistoryCell");
  EXPECT_EQ(table->contentSize(), (Size{200, 90}));
  // indexPathForRow() takes the row first, while the braces of IndexPath take the section first,
  // so {0, 7} below is row 7 of section 0.
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::indexPathForRow(2, 0)), cells[2]);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 7}), nullptr);
  EXPECT_EQ(ViewTree::findText("beta"), cells[1]->textLabel());

  rows->height = std::nullopt;
  table->reloadData();
  EXPECT_EQ(table->contentSize(), (Size{200, 3 * TableView::kDefaultRowHeight}));
}

TEST_F(TableViewTest, CellsAreReusedByIdentifier) {
  rows->items = {"a", "b", "c"};
  table->reloadData();
  EXPECT_EQ(table->cellsMade(), 3u);
  const auto first = table->visibleCells();
  rows->items = {"d", "e"};
  table->reloadData();
  EXPECT_EQ(table->cellsMade(), 3u) << "two of the three came back from the pool";
  EXPECT_EQ(texts(), (std::vector<std::string>{"d", "e"}));
  for (const auto& cell : table->visibleCells()) {
    EXPECT_NE(std::find(first.begin(), first.end(), cell), first.end());
  }
  rows->items = {"f", "g", "h", "i"};
  table->reloadData();
  // The pool holds three cells after this reload's returns, the two just shown and the one left
  // over before. Four rows use them all and need one new cell.
  EXPECT_EQ(table->cellsMade(), 4u);
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("HistoryCell"), nullptr) << "pool empty";
  EXPECT_EQ(table->subviews().size(), 4u) << "old cells left the table";
}

TEST_F(TableViewTest, ARegisteredFactoryMakesTheCells) {
  int made = 0;
  // Registering the same identifier again replaces the fixture's plain registration. The lambda
  // refers to a local counter, so the table must not make cells after the test body ends.
  table->registerClass("HistoryCell", [&](const std::string& identifier) {
    ++made;
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
  });
  rows->items = {"a"};
  table->reloadData();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(table->visibleCells()[0]->selectionStyle(), TableViewCellSelectionStyle::None);
}

TEST_F(TableViewTest, AnUnregisteredIdentifierStillGivesACellWithAWarning) {
  auto cell = table->dequeueReusableCellWithIdentifier("Unknown", {0, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), "Unknown");
  EXPECT_TRUE(env.log().contains("unable to dequeue a cell with identifier Unknown"));
}

TEST_F(TableViewTest, ATapSelectsARowAndTellsTheDelegate) {
  rows->items = {"alpha", "beta", "gamma"};
  table->reloadData();
  ASSERT_TRUE(TouchSandbox::tapText("gamma"));
  EXPECT_EQ(rows->selected, (std::vector<int64_t>{2}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_TRUE(table->visibleCells()[2]->isSelected());

  // Selection from code tells nobody.
  table->selectRowAtIndexPath(IndexPath{0, 0});
  EXPECT_EQ(rows->selected.size(), 1u);
  EXPECT_TRUE(table->visibleCells()[0]->isSelected());
  EXPECT_FALSE(table->visibleCells()[2]->isSelected());
  table->deselectRowAtIndexPath({0, 0});
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

  // Below the last row there is nothing to select.
  TouchSandbox::tap(Point{100, 240});
  // The tap at y 240 is 140 points into the table, inside its frame but past the rows, which end
  // at 90.
  EXPECT_EQ(rows->selected.size(), 1u);
}

TEST_F(TableViewTest, WithoutADataSourceTheTableIsEmpty) {
  rows->items = {"a"};
  table->reloadData();
  // The fixture drops its reference, and the table is expected not to keep the data source alive.
  rows.reset();
  table->reloadData();
  EXPECT_TRUE(table->visibleCells().empty());
  EXPECT_EQ(table->numberOfSections(), 0);
}

}  // namespace
}  // namespace orvane::platform::ui

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace orvane::platform::ui {

class TableView;
class TapGestureRecognizer;

// A row's place (NSIndexPath with a section and a row).
struct IndexPath {
  int64_t section = 0;
  int64_t row = 0;
  static IndexPath indexPathForRow(int64_t row, int64_t section) {
    return {section, row};
  }  // indexPathForRow:inSection:
  auto operator<=>(const IndexPath&) const = default;
};

// Where a table gets its rows (UITableViewDataSource).
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int64_t numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
  virtual int64_t numberOfRowsInSection(TableView& tableView,
                                        int64_t section) = 0;  // tableView:numberOfRowsInSection:
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(
      TableView& tableView, const IndexPath& indexPath) = 0;  // tableView:cellForRowAtIndexPath:
};

// What a table tells of its rows (UITableViewDelegate); every method may be left out.
class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  // tableView:heightForRowAtIndexPath: — none: the table's rowHeight.
  virtual std::optional<double> heightForRowAtIndexPath(TableView& /*tableView*/,
                                                        const IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
  }  // tableView:didSelectRowAtIndexPath:
};

// A list of rows (UITableView): reloadData() asks the data source for every row and stacks the
// cells top to bottom at their heights, full width; the cells of the former load go back to the
// pool of their reuse identifier, and dequeue hands them out again before it makes new ones from
// the class registered for the identifier. A tap on a row selects it and tells the delegate. Data
// source and delegate are held weakly. All rows are laid out (no scrolling window). Main thread
// only.
class TableView : public View {
 public:
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& identifier)>;
  static constexpr double kDefaultRowHeight = 44;

  TableView() = default;
  explicit TableView(const Rect& frame) : View(frame) {}

  std::string className() const override { return "UITableView"; }

  std::weak_ptr<TableViewDataSource> dataSource() const { return dataSource_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
  }
  std::weak_ptr<TableViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate) { delegate_ = std::move(delegate); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height) { rowHeight_ = height; }

  // registerClass:forCellReuseIdentifier: — a plain cell when no factory is given.
  void registerClass(const std::string& identifier, CellFactory factory = {});
  // dequeueReusableCellWithIdentifier: — none when the pool is empty.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // dequeueReusableCellWithIdentifier:forIndexPath: — a pooled cell, else a new one of the
  // registered class (a plain cell, with a warning, for an identifier never registered).
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                   const IndexPath& indexPath);
  // Cells this table has made, for tests of reuse.
  uint64_t cellsMade() const { return cellsMade_; }

  void reloadData();
  int64_t numberOfSections() const;
  int64_t numberOfRowsInSection(int64_t section) const;
  // In row order.
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
  std::optional<IndexPath> indexPathForRowAtPoint(
      const Point& point) const;  // indexPathForRowAtPoint:
  Size contentSize() const { return contentSize_; }

  // Selection without telling the delegate, as on the platform.
  void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath);
  void deselectRowAtIndexPath(const IndexPath& indexPath);
  const std::optional<IndexPath>& indexPathForSelectedRow() const { return selected_; }

  void layoutSubviews() override;

 private:
  struct Row {
    IndexPath indexPath;
    std::shared_ptr<TableViewCell> cell;
    double height = 0;
  };
  std::shared_ptr<TableViewCell> make(const std::string& identifier);
  void installTapRecognizer();
  void didTap(const Point& point);

  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  std::map<std::string, CellFactory> classes_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::vector<Row> rows_;
  std::map<int64_t, int64_t> rowCounts_;
  int64_t sections_ = 0;
  std::optional<IndexPath> selected_;
  Size contentSize_;
  uint64_t cellsMade_ = 0;
  std::shared_ptr<TapGestureRecognizer> tap_;
};

}  // namespace orvane::platform::ui

#include "platform/ui/TableView.h"

#include <algorithm>
#include <utility>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MainThread.h"

namespace orvane::platform::ui {

void TableView::registerClass(const std::string& identifier, CellFactory factory) {
  classes_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::make(const std::string& identifier) {
  ++cellsMade_;
  auto found = classes_.find(identifier);
  if (found != classes_.end() && found->second) {
    if (auto cell = found->second(identifier)) return cell;
  }
  return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
  auto found = pool_.find(identifier);
  if (found == pool_.end() || found->second.empty()) return nullptr;
  auto cell = std::move(found->second.back());
  found->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier, const IndexPath& /*indexPath*/) {
  if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
  if (!classes_.contains(identifier)) {
    logUIWarning("unable to dequeue a cell with identifier " + identifier +
                 " - must register a nib or a class for the identifier");
  }
  return make(identifier);
}

void TableView::reloadData() {
  checkMainThread("reloadData");
  installTapRecognizer();
  for (auto& row : rows_) {
    row.cell->removeFromSuperview();
    if (const auto& identifier = row.cell->reuseIdentifier()) {
      pool_[*identifier].push_back(std::move(row.cell));
    }
  }
  rows_.clear();
  rowCounts_.clear();
  sections_ = 0;
  auto source = dataSource_.lock();
  if (!source) {
    setNeedsLayout();
    return;
  }
  auto delegate = delegate_.lock();
  sections_ = std::max<int64_t>(0, source->numberOfSectionsInTableView(*this));
  for (int64_t section = 0; section < sections_; ++section) {
    const int64_t count = std::max<int64_t>(0, source->numberOfRowsInSection(*this, section));
    rowCounts_[section] = count;
    for (int64_t row = 0; row < count; ++row) {
      const IndexPath indexPath{section, row};
      auto cell = source->cellForRowAtIndexPath(*this, indexPath);
      if (!cell) {
        logUIWarning("UITableView dataSource returned a nil cell for row " + std::to_string(row));
        cell = make("");
      }
      std::optional<double> height;
      if (delegate) height = delegate->heightForRowAtIndexPath(*this, indexPath);
      cell->setSelected(selected_ == indexPath);
      addSubview(cell);
      rows_.push_back({indexPath, std::move(cell), std::max(0.0, height.value_or(rowHeight_))});
    }
  }
  setNeedsLayout();
  layoutIfNeeded();
}

int64_t TableView::numberOfSections() const { return sections_; }

int64_t TableView::numberOfRowsInSection(int64_t section) const {
  auto found = rowCounts_.find(section);
  return found == rowCounts_.end() ? 0 : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& row : rows_) cells.push_back(row.cell);
  return cells;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
  for (const auto& row : rows_) {
    if (row.indexPath == indexPath) return row.cell;
  }
  return nullptr;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const Point& point) const {
  for (const auto& row : rows_) {
    const Rect frame = row.cell->frame();
    if (point.y >= frame.minY() && point.y < frame.maxY()) return row.indexPath;
  }
  return std::nullopt;
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath) {
  if (selected_) {
    if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false);
  }
  selected_ = indexPath;
  if (selected_) {
    if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(true);
  }
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath) {
  if (selected_ == indexPath) selectRowAtIndexPath(std::nullopt);
}

void TableView::layoutSubviews() {
  double y = 0;
  for (const auto& row : rows_) {
    row.cell->setFrame({{0, y}, {frame().width(), row.height}});
    y += row.height;
  }
  contentSize_ = {frame().width(), y};
  View::layoutSubviews();
}

void TableView::installTapRecognizer() {
  if (tap_) return;
  tap_ = std::make_shared<TapGestureRecognizer>([weak = weak_from_this()](GestureRecognizer& tap) {
    auto self = std::static_pointer_cast<TableView>(weak.lock());
    if (self && tap.state() == GestureRecognizerState::Ended) {
      self->didTap(tap.locationInView(self.get()));
    }
  });
  tap_->setCancelsTouchesInView(false);
  addGestureRecognizer(tap_);
}

void TableView::didTap(const Point& point) {
  auto indexPath = indexPathForRowAtPoint(point);
  if (!indexPath) return;
  selectRowAtIndexPath(indexPath);
  if (auto delegate = delegate_.lock()) delegate->didSelectRowAtIndexPath(*this, *indexPath);
}

}  // namespace orvane::platform::ui

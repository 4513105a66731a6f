#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace orvane::platform::ui {

// The platform's UITableViewCellStyle and UITableViewCellSelectionStyle numbers.
enum class TableViewCellStyle : int { Default = 0 };
enum class TableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2, Default = 3 };

// A row of a table (UITableViewCell): a content view filling it with a text label inset 16
// points on each side. A cell made for a reuse identifier goes back to its table's pool when the
// table reloads, and comes out again through dequeue, with its looks as it left them. Main thread
// only.
class TableViewCell : public View {
 public:
  static constexpr double kTextInset = 16;

  explicit TableViewCell(
      TableViewCellStyle style = TableViewCellStyle::Default,
      std::optional<std::string> reuseIdentifier = std::nullopt);  // initWithStyle:reuseIdentifier:

  std::string className() const override { return "UITableViewCell"; }

  const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
  std::shared_ptr<View> contentView() const { return contentView_; }
  std::shared_ptr<Label> textLabel() const { return textLabel_; }
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }

  // Called before dequeue hands the cell out again.
  virtual void prepareForReuse() { selected_ = false; }
  void layoutSubviews() override;

 private:
  std::optional<std::string> reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  bool selected_ = false;
};

}  // namespace orvane::platform::ui

#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <utility>

namespace orvane::platform::ui {

TableViewCell::TableViewCell(TableViewCellStyle /*style*/,
                             std::optional<std::string> reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>()),
      textLabel_(std::make_shared<Label>()) {}

void TableViewCell::layoutSubviews() {
  // The views join the cell here: a constructor cannot hand out the cell as their superview.
  if (!contentView_->superview()) addSubview(contentView_);
  if (!textLabel_->superview()) contentView_->addSubview(textLabel_);
  contentView_->setFrame(bounds());
  textLabel_->setFrame(
      {{kTextInset, 0}, {std::max(0.0, frame().width() - 2 * kTextInset), frame().height()}});
  View::layoutSubviews();
}

}  // namespace orvane::platform::ui

#include "platform/ui/Button.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/ui/MainThread.h"

namespace orvane::platform::ui {

namespace {

// The state's own entry, else the normal state's.
template <class T>
const T* forState(const std::map<unsigned, T>& entries, unsigned state) {
  if (auto it = entries.find(state); it != entries.end()) return &it->second;
  if (auto it = entries.find(controlState::kNormal); it != entries.end()) return &it->second;
  return nullptr;
}

}  // namespace

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
  auto button = std::make_shared<Button>();
  button->type_ = type;
  if (type == ButtonType::System) button->setTitleColor(Color::rgb(0, 122, 255));
  return button;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  checkMainThread("setTitle");
  if (title) {
    titles_[state] = std::move(*title);
  } else {
    titles_.erase(state);
  }
  showTitle();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
  const std::string* title = forState(titles_, state);
  return title ? std::optional<std::string>(*title) : std::nullopt;
}

void Button::setTitleColor(const Color& color, unsigned state) {
  titleColors_[state] = color;
  showTitle();
}

Color Button::titleColorForState(unsigned state) const {
  const Color* color = forState(titleColors_, state);
  return color ? *color : Color::white();
}

std::shared_ptr<Label> Button::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
    showTitle();
  }
  return titleLabel_;
}

void Button::showTitle() {
  auto label = titleLabel();
  label->setText(currentTitle());
  label->setTextColor(titleColorForState(state()));
  setNeedsLayout();
}

void Button::stateDidChange() { showTitle(); }

Size Button::sizeThatFits(const Size& size) const {
  if (!titleLabel_) return {0, 0};
  return titleLabel_->sizeThatFits({std::numeric_limits<double>::infinity(), size.height});
}

void Button::layoutSubviews() {
  Control::layoutSubviews();
  if (!titleLabel_) return;
  const Rect bounds = this->bounds();
  Size size = titleLabel_->sizeThatFits({bounds.width(), std::numeric_limits<double>::infinity()});
  size.width = std::min(size.width, bounds.width());
  titleLabel_->setFrame(
      {{(bounds.width() - size.width) / 2, (bounds.height() - size.height) / 2}, size});
}

}  // namespace orvane::platform::ui

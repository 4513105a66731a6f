#include "platform/ui/ProgressHUD.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/base/RespondsTo.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainThread.h"

namespace orvane::platform::ui {

namespace {

constexpr double kMargin = 20;
constexpr double kSpacing = 10;

// The box fits its indicator above its text and stays centred in the HUD, whenever either
// changes.
class HUDBox : public View {
 public:
  std::weak_ptr<View> indicator;
  std::weak_ptr<Label> label;

  void layoutSubviews() override {
    View::layoutSubviews();
    auto hud = superview();
    auto text = label.lock();
    if (!hud || !text) return;
    auto shown = indicator.lock();
    const Size indicatorSize = shown ? shown->frame().size : Size{};
    const Size textSize = text->sizeThatFits(
        {hud->bounds().width() - 4 * kMargin, std::numeric_limits<double>::infinity()});
    const double gap = indicatorSize.height > 0 && textSize.height > 0 ? kSpacing : 0;
    const double width = std::max(indicatorSize.width, textSize.width) + 2 * kMargin;
    const double height = indicatorSize.height + gap + textSize.height + 2 * kMargin;
    setFrame({{(hud->bounds().width() - width) / 2, (hud->bounds().height() - height) / 2},
              {width, height}});
    if (shown) shown->setFrame({{(width - indicatorSize.width) / 2, kMargin}, indicatorSize});
    text->setFrame(
        {{(width - textSize.width) / 2, kMargin + indicatorSize.height + gap}, textSize});
  }
};

}  // namespace

ProgressHUD::ProgressHUD(int style) : style_(style) {}

bool ProgressHUD::respondsToSelector(std::string_view selector) const {
  static const RespondsTo implemented{
      "initWithStyle:", "interactionType",   "setInteractionType:", "textLabel", "HUDView",
      "indicatorView",  "setIndicatorView:", "showInView:",         "dismiss"};
  return implemented(selector);
}

void ProgressHUD::build() {
  if (box_) return;
  auto box = std::make_shared<HUDBox>();
  box_ = box;
  box_->setCornerRadius(10);
  box_->setBackgroundColor(style_ == kStyleDark ? Color::black().withAlphaComponent(0.8)
                                                : Color::white().withAlphaComponent(0.9));
  addSubview(box_);
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Large);
  spinner->startAnimating();
  indicator_ = spinner;
  box_->addSubview(indicator_);
  label_ = std::make_shared<Label>();
  label_->setFont(Font::systemFontOfSize(16));
  label_->setNumberOfLines(0);
  label_->setTextAlignment(TextAlignment::Center);
  box_->addSubview(label_);
  box->indicator = indicator_;
  box->label = label_;
}

std::shared_ptr<View> ProgressHUD::textLabel() {
  build();
  return label_;
}

std::shared_ptr<View> ProgressHUD::HUDView() {
  build();
  return box_;
}

std::shared_ptr<View> ProgressHUD::indicatorView() {
  build();
  return indicator_;
}

void ProgressHUD::setIndicatorView(std::shared_ptr<View> indicatorView) {
  checkMainThread("setIndicatorView");
  build();
  if (indicator_) indicator_->removeFromSuperview();
  indicator_ = std::move(indicatorView);
  if (indicator_) box_->addSubview(indicator_);
  std::static_pointer_cast<HUDBox>(box_)->indicator = indicator_;
  box_->setNeedsLayout();
}

void ProgressHUD::showInView(const std::shared_ptr<View>& view) {
  checkMainThread("showInView");
  if (!view) return;
  build();
  setFrame(view->bounds());
  setAlpha(1);
  view->addSubview(weak_from_this().lock());
  visible_ = true;
  layoutIfNeeded();
}

void ProgressHUD::dismiss() {
  checkMainThread("dismiss");
  if (!visible_) return;
  visible_ = false;
  auto self = weak_from_this();
  View::animateWithDuration(
      kFadeDuration, [this] { setAlpha(0); },
      [self](bool) {
        auto hud = std::static_pointer_cast<ProgressHUD>(self.lock());
        if (hud && !hud->visible_) hud->removeFromSuperview();
      });
}

bool ProgressHUD::pointInside(const Point& point) const {
  switch (interactionType_) {
    case kBlockAllTouches:
      return View::pointInside(point);
    case kBlockTouchesOnHUDView:
      return box_ && box_->pointInside(box_->convertPointFromView(point, this));
    default:
      return false;
  }
}

void ProgressHUD::layoutSubviews() {
  View::layoutSubviews();
  if (box_) box_->setNeedsLayout();
}

void ProgressHUD::registerClasses(ClassRegistry& registry) {
  ProgressHUDClass::registerClass<ProgressHUD>(registry, kClassName, {kInitSelector});
  NamedClass<View>::registerClass<ProgressHUDSuccessIndicatorView>(
      registry, ProgressHUDSuccessIndicatorView::kClassName);
}

}  // namespace orvane::platform::ui

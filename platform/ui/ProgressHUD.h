#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/ClassRegistry.h"
#include "platform/base/NamedClass.h"
#include "platform/ui/View.h"

namespace orvane::platform::ui {

class Label;

// The UI model's own progress HUD: a full-size overlay with a centred box holding an indicator
// view (a spinner unless replaced) and a text label. Made by class name with a style:
//
//   if (auto hud = ProgressHUDClass::makeNamed(ProgressHUD::kClassName, 2)) ...
//
// Callers ask respondsToSelector before each operation, so a stand-in with fewer operations (a
// subclass answering fewer selectors) or none at all (nothing registered) is a normal case.
// Shown at once; dismissed with a fade of kFadeDuration, then removed. Main thread only.
class ProgressHUD : public View {
 public:
  static constexpr const char* kClassName = "ProgressHUD";
  static constexpr const char* kInitSelector = "-initWithStyle:";
  static constexpr double kFadeDuration = 0.4;

  // Styles: the box's look, recorded.
  static constexpr int kStyleExtraLight = 0;
  static constexpr int kStyleLight = 1;
  static constexpr int kStyleDark = 2;
  // Interaction types: which touches the HUD takes away from what is behind it.
  static constexpr int kBlockAllTouches = 0;
  static constexpr int kBlockTouchesOnHUDView = 1;
  static constexpr int kBlockNoTouches = 2;

  explicit ProgressHUD(int style = kStyleExtraLight);  // initWithStyle:

  std::string className() const override { return kClassName; }
  // The selectors below, each exactly as written.
  virtual bool respondsToSelector(std::string_view selector) const;

  int style() const { return style_; }
  int interactionType() const { return interactionType_; }        // interactionType
  void setInteractionType(int type) { interactionType_ = type; }  // setInteractionType:
  // The label under the indicator (a Label); made on first use.
  std::shared_ptr<View> textLabel();  // textLabel
  // The centred box; made on first use.
  std::shared_ptr<View> HUDView();                             // HUDView
  std::shared_ptr<View> indicatorView();                       // indicatorView
  void setIndicatorView(std::shared_ptr<View> indicatorView);  // setIndicatorView:
  void showInView(const std::shared_ptr<View>& view);          // showInView:
  void dismiss();                                              // dismiss
  bool isVisible() const { return visible_; }

  bool pointInside(const Point& point) const override;
  void layoutSubviews() override;

  static void registerClasses(ClassRegistry& registry);

 private:
  void build();

  int style_;
  int interactionType_ = kBlockAllTouches;
  bool visible_ = false;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<View> indicator_;
};

// The ProgressHUD class slice: made by name with a style.
using ProgressHUDClass = NamedClass<ProgressHUD, int>;

// The HUD's success indicator (a check mark), made by class name with +new.
class ProgressHUDSuccessIndicatorView : public View {
 public:
  static constexpr const char* kClassName = "ProgressHUDSuccessIndicatorView";

  ProgressHUDSuccessIndicatorView() : View(Rect{{0, 0}, {37, 37}}) {}
  std::string className() const override { return kClassName; }
};

}  // namespace orvane::platform::ui

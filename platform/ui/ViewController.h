#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/SheetPresentationController.h"
#include "platform/ui/View.h"

namespace orvane::platform::ui {

class NavigationController;
class TabBarController;
class Window;

// The numbers are the platform's (UIModalPresentationStyle).
enum class ModalPresentationStyle : int {
  Automatic = -2,
  None = -1,
  FullScreen = 0,
  PageSheet = 1,
  FormSheet = 2,
  CurrentContext = 3,
  Custom = 4,
  OverFullScreen = 5,
  OverCurrentContext = 6,
  Popover = 7,
};

// The platform's UIInterfaceOrientationMask bits.
namespace orientation {
inline constexpr unsigned kPortrait = 1 << 1;
inline constexpr unsigned kPortraitUpsideDown = 1 << 2;
inline constexpr unsigned kLandscapeRight = 1 << 3;
inline constexpr unsigned kLandscapeLeft = 1 << 4;
inline constexpr unsigned kLandscape = kLandscapeLeft | kLandscapeRight;
inline constexpr unsigned kAll = kPortrait | kPortraitUpsideDown | kLandscape;
inline constexpr unsigned kAllButUpsideDown = kPortrait | kLandscape;
}  // namespace orientation

// The platform's UIRectEdge bits.
inline constexpr unsigned kRectEdgeAll = 15;

// A screen of the headless UI model (UIViewController). Owned by std::shared_ptr (make it with
// std::make_shared); the presenting and parent controllers are held weakly, the presented one
// strongly. Main thread only.
//
// Modal presentation follows the platform's rules:
// - A child (a controller inside a navigation stack) presents and dismisses through the root of
//   its containers, which becomes the presenting controller.
// - The presenter must be on screen (its view in a window), must not be presenting already and
//   must not be in an animated transition; the presented controller must not be on screen
//   already. A refused presentation logs a warning and never calls its completion.
// - Links change at once when presenting, and when dismissing at the end of the animation;
//   completions run on the main queue, after kTransitionDuration when animated, else on the next
//   turn.
// - A presented view fills the window, except a sheet (page and form sheets, and the automatic
//   style, which is a page sheet): its frame comes from its sheet presentation controller; and a
//   popover on a pad, which lies by its source view (see PopoverPresentationController). A popover
//   on a pad without a source view is refused (the platform raises an exception); on a phone it
//   fills the window.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  using Completion = std::function<void()>;

  static constexpr std::chrono::milliseconds kTransitionDuration{350};

  ViewController() = default;
  virtual ~ViewController() = default;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The original class name.
  virtual std::string className() const { return "UIViewController"; }

  // Loads the view on first use: loadView(), then viewDidLoad().
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }

  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  // The nearest navigation controller among the parents.
  std::shared_ptr<NavigationController> navigationController() const;
  // The nearest tab bar controller among the parents.
  std::shared_ptr<TabBarController> tabBarController() const;

  ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
  // Made on first use while the style is a sheet; none for other styles.
  std::shared_ptr<SheetPresentationController> sheetPresentationController();
  // Made on first use while the style is the popover; none for other styles.
  std::shared_ptr<PopoverPresentationController> popoverPresentationController();

  // What the controller asks of the interface; the defaults are the platform's (every
  // orientation but upside down on a phone, all on a pad).
  virtual unsigned supportedInterfaceOrientations() const;
  virtual bool shouldAutorotate() const { return true; }
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual bool prefersHomeIndicatorAutoHidden() const { return false; }

  // Layout preferences, recorded.
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsScrollViewInsets_ = adjusts; }
  bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
  void setExtendedLayoutIncludesOpaqueBars(bool includes) { includesOpaqueBars_ = includes; }
  unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
  void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }

  void presentViewController(
      const std::shared_ptr<ViewController>& viewController, bool animated,
      Completion completion = {});  // presentViewController:animated:completion:
  // Dismisses what this controller (or its containers' root) presented, with everything above
  // it; on a presented controller that presents nothing, asks its presenter. With nothing to
  // dismiss the completion still runs.
  void dismissViewControllerAnimated(
      bool animated, Completion completion = {});  // dismissViewControllerAnimated:completion:

  // Whether an animated presentation or dismissal from this controller is under way.
  bool isTransitioning() const { return transitioning_; }

 protected:
  // Makes the view; the default is a plain view the size of the main screen.
  virtual void loadView();
  // For containers that show one child at a time: `former`'s view leaves this controller's view
  // (when loaded) and `shown`'s fills it.
  void showChildView(const std::shared_ptr<ViewController>& former,
                     const std::shared_ptr<ViewController>& shown);
  virtual void viewDidLoad() {}

 private:
  friend class NavigationController;
  friend class TabBarController;

  // The outermost container: this controller unless it is a child.
  std::shared_ptr<ViewController> rootAncestor();
  bool isOnScreen() const;
  bool isSheet() const;
  bool isPopoverOnPad() const;
  Rect presentedFrame(const Window& window);
  void finishDismissal(const std::shared_ptr<ViewController>& presented);

  std::shared_ptr<View> view_;
  std::optional<std::string> title_;
  std::weak_ptr<ViewController> parent_;
  std::weak_ptr<ViewController> presenting_;
  std::shared_ptr<ViewController> presented_;
  bool transitioning_ = false;
  uint64_t transitionNumber_ = 0;
  ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::Automatic;
  std::shared_ptr<SheetPresentationController> sheet_;
  std::shared_ptr<PopoverPresentationController> popover_;
  bool adjustsScrollViewInsets_ = true;
  bool includesOpaqueBars_ = false;
  unsigned edgesForExtendedLayout_ = kRectEdgeAll;
};

}  // namespace orvane::platform::ui

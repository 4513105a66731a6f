#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

// Controllers side by side, the selected one on screen (UITabBarController). Its children's
// parent is this controller; the selected child's view fills its view (the bar is not modelled).
// Main thread only.
class TabBarController : public ViewController {
 public:
  // NSNotFound: nothing selected.
  static constexpr size_t kNotFound = std::numeric_limits<size_t>::max();

  std::string className() const override { return "UITabBarController"; }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
  // Null entries and controllers with another parent are left out. The selection stays at its
  // index when that is still valid, else goes to the first.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> viewControllers);

  size_t selectedIndex() const { return selected_; }
  void setSelectedIndex(size_t index);  // out of range is ignored
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& viewController);

 protected:
  void loadView() override;

 private:
  void showSelected(const std::shared_ptr<ViewController>& former);

  std::vector<std::shared_ptr<ViewController>> tabs_;
  size_t selected_ = kNotFound;
};

}  // namespace orvane::platform::ui

#pragma once

#include <string>

#include "platform/ui/ViewController.h"

namespace orvane::shell {

// The window's root view controller: its view is the engine application's rendering view (it
// makes none of its own); every orientation, no status bar, no home indicator.
class RootViewController : public platform::ui::ViewController {
 public:
  std::string className() const override { return "RootViewController"; }

  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return true; }
  bool prefersStatusBarHidden() const override { return true; }
  bool prefersHomeIndicatorAutoHidden() const override { return true; }

 protected:
  void loadView() override;
};

}  // namespace orvane::shell

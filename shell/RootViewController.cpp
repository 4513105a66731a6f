#include "shell/RootViewController.h"

#include "platform/engine/Application.h"

namespace orvane::shell {

unsigned RootViewController::supportedInterfaceOrientations() const {
  return platform::ui::orientation::kAll;
}

void RootViewController::loadView() {
  auto* application = platform::engine::Application::getInstance();
  if (application) {
    setView(application->getView());
  } else {
    // No engine in this run: a plain view keeps the controller usable.
    ViewController::loadView();
  }
}

}  // namespace orvane::shell

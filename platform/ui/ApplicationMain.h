#pragma once

#include <optional>
#include <string>

namespace orvane::platform::ui {

// The process entry's hand-over to the system (UIApplicationMain): makes the shared application
// and its delegate by class name, launches and connects the first scene
// (ApplicationLifecycle::launch), then runs the main run loop until the application terminates.
// Answers 0, or 1 when the application cannot be made (an unknown principal class, or a second
// launch in one process).
int ApplicationMain(int argc, char* argv[], const std::optional<std::string>& principalClassName,
                    const std::string& delegateClassName);

}  // namespace orvane::platform::ui

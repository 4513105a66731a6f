#include "platform/ui/ApplicationMain.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ApplicationLifecycle.h"

namespace orvane::platform::ui {

int ApplicationMain(int /*argc*/, char* /*argv*/[],
                    const std::optional<std::string>& principalClassName,
                    const std::string& delegateClassName) {
  ApplicationLifecycle::Launch launch;
  launch.principalClassName = principalClassName;
  launch.delegateClassName = delegateClassName;
  if (!ApplicationLifecycle::launch(launch)) return 1;
  ApplicationLifecycle::setMainLoopRunning(true);
  dispatch::RunLoop::main().run();
  ApplicationLifecycle::setMainLoopRunning(false);
  return 0;
}

}  // namespace orvane::platform::ui

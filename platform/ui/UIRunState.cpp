#include "platform/ui/UIRunState.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

namespace orvane::platform::ui::detail {

std::shared_ptr<UIRunState> runState() { return UIRunState::shared(); }

std::shared_ptr<UIRunState> existingRunState() { return UIRunState::existing(); }

}  // namespace orvane::platform::ui::detail

#include "platform/ui/UIRunState.h"

#include "platform/base/Singletons.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

namespace orvane::platform::ui::detail {

std::shared_ptr<UIRunState> runState() { return Singletons::get<UIRunState>(); }

std::shared_ptr<UIRunState> existingRunState() { return Singletons::existing<UIRunState>(); }

}  // namespace orvane::platform::ui::detail

#include "platform/ui/ApplicationClass.h"

#include <memory>
#include <utility>

#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/UIRunState.h"

namespace orvane::platform::ui {

ApplicationClass::SendEventImplementation ApplicationClass::exchangeSendEventImplementation(
    SendEventImplementation implementation) {
  auto former = sendEventImplementation();
  detail::runState()->sendEvent = std::move(implementation);
  return former;
}

ApplicationClass::SendEventImplementation ApplicationClass::sendEventImplementation() const {
  auto current = detail::runState()->sendEvent;
  if (current) return current;
  return [](const Event& event) { ApplicationWindows::deliverEvent(event); };
}

void ApplicationClass::registerClass(ClassRegistry& registry) {
  registry.registerInstance<ApplicationClass>(
      kClassName, [] { return std::make_shared<ApplicationClass>(); }, {kSendEventSelector});
}

}  // namespace orvane::platform::ui

#pragma once

#include <functional>

#include "platform/base/ClassRegistry.h"
#include "platform/ui/Event.h"

namespace orvane::platform::ui {

// The application class as code finds it by name ("UIApplication"), to replace the
// implementation of its sendEvent: method as the original's runtime allows:
//
//   if (auto app = ClassRegistry::instance<ApplicationClass>("UIApplication")) {
//     kept = app->exchangeSendEventImplementation([](const Event& e) { kept(e); look(e); });
//   }
//
// The implementation belongs to the process run.
class ApplicationClass {
 public:
  using SendEventImplementation = std::function<void(const Event&)>;

  static constexpr const char* kClassName = "UIApplication";
  static constexpr const char* kSendEventSelector = "-sendEvent:";

  // Installs `implementation` and answers the one it replaces, which the new one calls to keep
  // the dispatch. A null implementation puts the built-in one back.
  SendEventImplementation exchangeSendEventImplementation(SendEventImplementation implementation);
  SendEventImplementation sendEventImplementation() const;

  static void registerClass(ClassRegistry& registry);
};

}  // namespace orvane::platform::ui

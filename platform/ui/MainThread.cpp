#include "platform/ui/MainThread.h"

#include <string>

#include "platform/dispatch/ThreadContext.h"
#include "platform/system/SystemLog.h"

namespace orvane::platform::ui {

void checkMainThread(std::string_view api) {
  if (dispatch::isMainThread()) return;
  SystemLog::write(
      "com.orvane.ui", "MainThreadChecker", LogType::Error, true,
      "Main Thread Checker: UI API called on a background thread: " + std::string(api));
}

void logUIWarning(std::string_view text) {
  SystemLog::write("com.orvane.ui", "UI", LogType::Default, true, text);
}

}  // namespace orvane::platform::ui

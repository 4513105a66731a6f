#pragma once

#include <string_view>

namespace orvane::platform::ui {

// The UI model belongs to the main thread. A call from elsewhere writes an error entry to the
// system log, as the platform's main-thread checker reports it, and then goes on: the model
// guards nothing with locks, so such a call is a bug of the caller that tests should catch.
void checkMainThread(std::string_view api);

// A warning the UI framework would print to the console (a refused presentation, a push it does
// not support).
void logUIWarning(std::string_view text);

}  // namespace orvane::platform::ui

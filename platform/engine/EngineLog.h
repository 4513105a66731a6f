#pragma once

#include <string>

#include "platform/base/format.h"

namespace orvane::platform::engine {

// The engine's log (cocos2d::log): one line per call on standard output, the text as formatted,
// nothing cut. Every line is also recorded (EngineSandbox::logLines). Safe from any thread.
void logLine(const std::string& text);

template <class... Args>
void log(const char* format, const Args&... args) {
  logLine(orvane::format(format, args...));
}

}  // namespace orvane::platform::engine

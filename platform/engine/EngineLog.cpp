#include "platform/engine/EngineLog.h"

#include <stdio.h>

#include "platform/engine/EngineSandbox.h"

namespace orvane::platform::engine {

void logLine(const std::string& text) {
  EngineSandbox::recordLogLine(text);
  if (!EngineSandbox::echoesLog()) return;
  // The stream's own lock keeps the lines of two threads apart.
  flockfile(stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  funlockfile(stdout);
}

}  // namespace orvane::platform::engine

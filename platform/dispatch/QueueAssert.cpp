#include "platform/dispatch/QueueAssert.h"

#include <cstdio>
#include <cstdlib>

namespace orvane::platform::dispatch::detail {

std::string queueAssertionMessage(const Queue& expected, const char* function, const char* file,
                                  int line) {
  const std::string label = currentQueueLabel();
  const std::string thread = currentThreadName();
  std::string text = "queue assertion failed: " + std::string(function) + " (" + file + ":" +
                     std::to_string(line) + ") must run on queue \"" + expected.label() +
                     "\" but runs on ";
  text += label.empty() ? std::string("no queue") : "queue \"" + label + "\"";
  if (!thread.empty()) text += " (thread \"" + thread + "\")";
  return text;
}

void failQueueAssertion(const Queue& expected, const char* function, const char* file, int line) {
  const std::string message = queueAssertionMessage(expected, function, file, line);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace orvane::platform::dispatch::detail

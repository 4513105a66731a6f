#pragma once

#include <string>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/ThreadContext.h"

// Checked queues. State that a serial queue guards, and managers that belong to the main thread,
// say so at the top of each function that relies on it:
//
//   ORVANE_ASSERT_ON_QUEUE(stateQueue_);  // runs as a task of stateQueue_, or inside a sync onto
//   it ORVANE_ASSERT_MAIN_THREAD();          // runs where isMainThread() holds
//
// Both follow Queue::isCurrent() under either scheduler. When the statement is false the process
// aborts at once, after one line on stderr naming the function, the queue it must run on and the
// queue (label) and thread it runs on: a call off its queue is a data race waiting to happen, and
// the tests must stop at it rather than pass by chance.
//
// The checks are on in every build, RelWithDebInfo (what the tests run) included, since NDEBUG
// does not switch them off. Only ORVANE_NO_QUEUE_ASSERTS (CMake: -DORVANE_QUEUE_ASSERTS=OFF, for
// a shipping build) compiles them away; the queue expression is then not evaluated.
#ifndef ORVANE_NO_QUEUE_ASSERTS
#define ORVANE_ASSERT_ON_QUEUE(queue)                                          \
  do {                                                                         \
    const ::orvane::platform::dispatch::Queue& orvaneExpectedQueue_ = (queue); \
    if (!orvaneExpectedQueue_.isCurrent()) {                                   \
      ::orvane::platform::dispatch::detail::failQueueAssertion(                \
          orvaneExpectedQueue_, __PRETTY_FUNCTION__, __FILE__, __LINE__);      \
    }                                                                          \
  } while (false)
#else
#define ORVANE_ASSERT_ON_QUEUE(queue)  \
  do {                                 \
    (void)sizeof((queue).isCurrent()); \
  } while (false)
#endif

#define ORVANE_ASSERT_MAIN_THREAD() \
  ORVANE_ASSERT_ON_QUEUE(::orvane::platform::dispatch::mainQueue())

namespace orvane::platform::dispatch::detail {

// The text of a failed check: the function, the queue it must run on, where it runs instead.
std::string queueAssertionMessage(const Queue& expected, const char* function, const char* file,
                                  int line);
// Writes queueAssertionMessage() to stderr and aborts.
[[noreturn]] void failQueueAssertion(const Queue& expected, const char* function, const char* file,
                                     int line);

}  // namespace orvane::platform::dispatch::detail

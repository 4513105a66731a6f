#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Task.h"

namespace orvane::platform {

// Where and when the store's stand-in hands an answer to the application: the real store calls
// its delegates and observers on the main thread or on a thread of its own, at once or later.
struct StoreDelivery {
  enum class Thread { Main, Background };

  Thread thread = Thread::Main;
  dispatch::Duration delay{0};

  static StoreDelivery onMain(dispatch::Duration delay = {}) { return {Thread::Main, delay}; }
  // On dispatch::globalQueue(): off the main thread.
  static StoreDelivery offMain(dispatch::Duration delay = {}) {
    return {Thread::Background, delay};
  }

  void post(dispatch::Task task) const {
    const dispatch::Queue queue =
        thread == Thread::Main ? dispatch::mainQueue() : dispatch::globalQueue();
    if (delay > dispatch::Duration::zero()) {
      queue.after(delay, std::move(task));
    } else {
      queue.async(std::move(task));
    }
  }
};

}  // namespace orvane::platform

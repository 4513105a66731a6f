#include "platform/vendors/sandbox/SandboxDispatcher.h"

#include <utility>

#include "platform/dispatch/ExternalWork.h"

namespace orvane::platform::vendors {

SandboxDispatcher::~SandboxDispatcher() { joinThreads(); }

void SandboxDispatcher::deliver(const SandboxDelivery& delivery, const std::string& label,
                                std::function<void()> work) {
  if (!work) return;
  switch (delivery.kind) {
    case SandboxDelivery::Kind::Inline:
      work();
      return;
    case SandboxDelivery::Kind::Queue:
      if (delivery.delay > dispatch::Duration::zero()) {
        dispatch::globalQueue().after(delivery.delay, std::move(work));
      } else {
        dispatch::globalQueue().async(std::move(work));
      }
      return;
    case SandboxDelivery::Kind::RealThread: {
      auto token = dispatch::ExternalWork::begin(label);
      std::thread thread([work = std::move(work), token = std::move(token)]() mutable {
        work();
        token.release();
      });
      std::lock_guard lock(mutex_);
      threads_.push_back(std::move(thread));
      return;
    }
    case SandboxDelivery::Kind::Never:
      return;
  }
}

void SandboxDispatcher::joinThreads() {
  while (true) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    if (threads.empty()) return;
    for (auto& thread : threads) {
      // A callback that resets its own sandbox cannot wait for itself.
      if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
      } else if (thread.joinable()) {
        thread.join();
      }
    }
  }
}

}  // namespace orvane::platform::vendors

#include "platform/dispatch/ExternalWork.h"

#include <utility>

#include "platform/dispatch/Scheduler.h"

namespace orvane::platform::dispatch {

ExternalWork::ExternalWork(std::weak_ptr<Scheduler> scheduler, uint64_t id, std::string label)
    : scheduler_(std::move(scheduler)), id_(id), label_(std::move(label)) {}

ExternalWork ExternalWork::begin(std::string label) {
  Scheduler::Current scheduler;
  uint64_t id = scheduler->beginExternalWork(label);
  return ExternalWork(scheduler.weak(), id, std::move(label));
}

ExternalWork::~ExternalWork() { release(); }

ExternalWork::ExternalWork(ExternalWork&& other) noexcept
    : scheduler_(std::move(other.scheduler_)),
      id_(std::exchange(other.id_, 0)),
      label_(std::move(other.label_)) {}

ExternalWork& ExternalWork::operator=(ExternalWork&& other) noexcept {
  if (this != &other) {
    release();
    scheduler_ = std::move(other.scheduler_);
    id_ = std::exchange(other.id_, 0);
    label_ = std::move(other.label_);
  }
  return *this;
}

void ExternalWork::complete(const Queue& queue, Task completion) {
  if (id_ == 0) return;
  // Post before ending the work, so the scheduler never sees neither a token nor the post.
  if (auto scheduler = scheduler_.lock(); scheduler && completion) {
    scheduler->post(queue.state(), std::move(completion), false);
  }
  release();
}

void ExternalWork::release() {
  uint64_t id = std::exchange(id_, 0);
  if (id == 0) return;
  if (auto scheduler = scheduler_.lock()) scheduler->endExternalWork(id);
  scheduler_.reset();
}

}  // namespace orvane::platform::dispatch

/*
 * Answers tracking requests, either at once with the current status or through a single simulated
 * prompt that every request arriving meanwhile joins. The planned answer, its delay and the
 * counters sit behind one mutex, the prompt and its waiting completions behind another, and the
 * status itself is kept in the Device profile. Closing the prompt first stores the answer as the
 * status and then hands out the completions, which run on the global queue with neither mutex
 * held.
 */
#include "platform/system/TrackingAuthorization.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/ProcessState.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/Application.h"
#include "platform/system/Device.h"

namespace orvane::platform {
namespace {

using Completion = TrackingAuthorization::Completion;

// How the player answers belongs to the outside world of the process.
struct SandboxState {
  std::mutex mutex;
  // None leaves the prompt open until answerPrompt or reset; NotDetermined means that no prompt is
  // shown at all.
  std::optional<TrackingAuthorizationStatus> answer = TrackingAuthorizationStatus::Authorized;
  TrackingAuthorization::Sandbox::Duration delay{};
  uint64_t requests = 0;
  uint64_t prompts = 0;
};

SandboxState& sandbox() {
  static auto* state = ProcessState::make<SandboxState>("TrackingAuthorization sandbox",
                                                        &TrackingAuthorization::Sandbox::reset);
  return *state;
}

void deliver(const std::vector<Completion>& completions, TrackingAuthorizationStatus status) {
  for (auto& completion : completions) {
    // A null completion is accepted and skipped; its request still counts and can still open the
    // prompt.
    if (completion) completion(status);
  }
}

void deliverLater(std::vector<Completion> completions, TrackingAuthorizationStatus status) {
  // Queued even though the status is already known, so completions do not run inside the call that
  // triggered them.
  dispatch::globalQueue().async([completions = std::move(completions), status]() mutable {
    deliver(std::move(completions), status);
  });
}

// The prompt of this process run, with the requests waiting for its answer; it dies with the
// process.
class TrackingPrompt : public SharedInstance<TrackingPrompt> {
 public:
  // The new prompt's number, or none when one already shows (the request then waits for it).
  std::optional<uint64_t> show(Completion completion) {
    std::lock_guard lock(mutex_);
    // Queued before the check, so a request that finds the prompt open is completed by the same
    // close. Of two requests in a row, the first gets number 1, the second gets none, and one
    // answer completes both.
    waiting_.push_back(std::move(completion));
    if (showing_) return std::nullopt;
    showing_ = true;
    return ++number_;
  }

  bool isShowing() const {
    std::lock_guard lock(mutex_);
    return showing_;
  }

  // Closes prompt `number` (any prompt when none) with the player's answer, which becomes the
  // status; the requests that waited are returned to be completed. None when it no longer shows.
  std::optional<std::vector<Completion>> close(std::optional<uint64_t> number,
                                               TrackingAuthorizationStatus answer) {
    std::vector<Completion> waiting;
    {
      std::lock_guard lock(mutex_);
      // The number keeps a delayed answer from closing a later prompt than the one it was meant
      // for.
      if (!showing_ || (number && *number != number_)) return std::nullopt;
      showing_ = false;
      // Emptied under the lock together with showing_, so when two answers race, one gets the
      // completions and the other gets none.
      waiting.swap(waiting_);
    }
    // Set before the completions are returned, so one that asks for the status already sees the
    // answer.
    Device::Sandbox::setTrackingStatus(answer);
    return waiting;
  }

  void dismiss() {
    std::lock_guard lock(mutex_);
    showing_ = false;
    // The waiting completions are dropped without being called.
    waiting_.clear();
  }

 private:
  mutable std::mutex mutex_;
  bool showing_ = false;
  // Not set back by close or dismiss, so a number is not used twice and an answer still queued for
  // prompt 1 cannot match prompt 2.
  uint64_t number_ = 0;
  std::vector<Completion> waiting_;
};

}  // namespace

TrackingAuthorizationStatus TrackingAuthorization::trackingAuthorizationStatus() {
  return Device::Sandbox::profile().trackingStatus;
}

void TrackingAuthorization::requestTrackingAuthorization(Completion completion) {
  std::optional<TrackingAuthorizationStatus> answer;
  Sandbox::Duration delay{};
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    ++state.requests;
    // Answer and delay are copied under one lock, so they belong together, and a later setAnswer
    // does not change this request.
    answer = state.answer;
    delay = state.delay;
  }

  TrackingAuthorizationStatus status = trackingAuthorizationStatus();
  const bool active =
      Application::sharedApplication().applicationState() == ApplicationState::Active;
  // No prompt in these cases: the completion gets the status as it stands. A request from the
  // background receives NotDetermined and leaves it so, which lets a later request from the
  // foreground still prompt.
  if (status != TrackingAuthorizationStatus::NotDetermined || !active ||
      answer == TrackingAuthorizationStatus::NotDetermined) {
    std::vector<Completion> one;
    one.push_back(std::move(completion));
    deliverLater(std::move(one), status);
    return;
  }

  auto prompt = TrackingPrompt::shared();
  auto number = prompt->show(std::move(completion));
  // Joined an open prompt: promptCount stays the same and no second answer is scheduled. The
  // answer and delay read by the request that opened it decide.
  if (!number) return;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    ++state.prompts;
  }
  if (!answer) return;

  // Holds the prompt weakly, so a waiting answer does not keep it alive. If answerPrompt or
  // dismiss came first, close returns none and no completion runs twice.
  auto answerTask = [weak = std::weak_ptr<TrackingPrompt>(prompt), number, answer = *answer] {
    auto prompt = weak.lock();
    if (!prompt) return;
    if (auto waiting = prompt->close(number, answer)) deliver(std::move(*waiting), answer);
  };
  if (delay > Sandbox::Duration::zero()) {
    dispatch::globalQueue().after(delay, std::move(answerTask));
  } else {
    dispatch::globalQueue().async(std::move(answerTask));
  }
}

void TrackingAuthorization::Sandbox::setAnswer(std::optional<TrackingAuthorizationStatus> answer,
                                               Duration delay) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.answer = answer;
  // A negative delay is stored as zero, which queues the answer without waiting.
  state.delay = delay > Duration::zero() ? delay : Duration::zero();
}

bool TrackingAuthorization::Sandbox::answerPrompt(TrackingAuthorizationStatus answer) {
  auto prompt = TrackingPrompt::existing();
  if (!prompt) return false;
  // No number: closes whichever prompt is open. A delayed answer still pending for it then finds
  // nothing to close.
  auto waiting = prompt->close(std::nullopt, answer);
  if (!waiting) return false;
  deliverLater(std::move(*waiting), answer);
  return true;
}

bool TrackingAuthorization::Sandbox::isPromptShowing() {
  auto prompt = TrackingPrompt::existing();
  return prompt && prompt->isShowing();
}

uint64_t TrackingAuthorization::Sandbox::requestCount() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.requests;
}

uint64_t TrackingAuthorization::Sandbox::promptCount() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.prompts;
}

void TrackingAuthorization::Sandbox::reset() {
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    state.answer = TrackingAuthorizationStatus::Authorized;
    state.delay = Duration::zero();
    state.requests = 0;
    state.prompts = 0;
  }
  // Comes after the sandbox mutex is released, so the two mutexes are not held together. The
  // status in the Device profile is not changed here.
  if (auto prompt = TrackingPrompt::existing()) prompt->dismiss();
}

}  // namespace orvane::platform

#include "platform/system/UserNotificationCenter.h"

#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"

namespace orvane::platform {

namespace {

using Sandbox = UserNotificationCenter::Sandbox;
using Completion = UserNotificationCenter::AuthorizationCompletion;
namespace Option = UserNotificationAuthorizationOption;

constexpr UserNotificationAuthorizationOptions kAskable =
    Option::Badge | Option::Sound | Option::Alert;

// The phone's permission, the player's answers and what was delivered belong to the outside
// world of the process; the prompt shows within one process run (PromptLifetime).
struct SandboxState {
  std::mutex mutex;
  std::optional<Sandbox::Answer> answer = Sandbox::Answer::Allow;
  Sandbox::Duration delay{};
  std::optional<Error> error;
  UserNotificationSettings settings;
  uint64_t requests = 0;
  uint64_t prompts = 0;
  std::optional<UserNotificationAuthorizationOptions> lastRequested;

  bool promptShowing = false;
  uint64_t promptNumber = 0;
  UserNotificationAuthorizationOptions promptOptions = Option::None;
  std::vector<Completion> waiting;

  std::vector<std::shared_ptr<Sandbox::Presentation>> presentations;
  std::vector<std::shared_ptr<Sandbox::ResponseDelivery>> responses;
};

SandboxState& sandbox() {
  static auto* state =
      ProcessState::make<SandboxState>("UserNotificationCenter sandbox", &Sandbox::reset);
  return *state;
}

bool isGranted(UserNotificationAuthorizationStatus status) {
  return status == UserNotificationAuthorizationStatus::Authorized ||
         status == UserNotificationAuthorizationStatus::Provisional ||
         status == UserNotificationAuthorizationStatus::Ephemeral;
}

void deliverLater(std::vector<Completion> completions, bool granted, std::optional<Error> error) {
  dispatch::globalQueue().async(
      [completions = std::move(completions), granted, error = std::move(error)] {
        for (const auto& completion : completions) {
          if (completion) completion(granted, error);
        }
      });
}

// Closes the prompt with the player's answer, which becomes the permission; the caller holds
// the mutex. The requests that waited are returned to be completed.
std::vector<Completion> closePrompt(SandboxState& state, Sandbox::Answer answer) {
  state.promptShowing = false;
  if (answer == Sandbox::Answer::Allow) {
    state.settings = {UserNotificationAuthorizationStatus::Authorized,
                      state.promptOptions & kAskable};
  } else {
    state.settings = {UserNotificationAuthorizationStatus::Denied, Option::None};
  }
  std::vector<Completion> waiting;
  waiting.swap(state.waiting);
  return waiting;
}

// Lives for one process run: a prompt still open when the process ends is gone with it.
struct PromptLifetime : SharedInstance<PromptLifetime> {
  ~PromptLifetime() {
    std::vector<Completion> dropped;
    {
      auto& state = sandbox();
      std::lock_guard lock(state.mutex);
      state.promptShowing = false;
      dropped.swap(state.waiting);
    }
  }
};

}  // namespace

UserNotificationCenter& UserNotificationCenter::currentNotificationCenter() { return ref(); }

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::weak_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void UserNotificationCenter::requestAuthorizationWithOptions(
    UserNotificationAuthorizationOptions options, AuthorizationCompletion completion) {
  PromptLifetime::shared();
  auto& state = sandbox();
  std::unique_lock lock(state.mutex);
  ++state.requests;
  state.lastRequested = options;

  std::vector<Completion> one;
  one.push_back(std::move(completion));
  if (state.error) {
    auto error = state.error;
    lock.unlock();
    deliverLater(std::move(one), false, std::move(error));
    return;
  }
  const auto status = state.settings.authorizationStatus;
  if (status == UserNotificationAuthorizationStatus::NotDetermined &&
      (options & Option::Provisional)) {
    state.settings = {UserNotificationAuthorizationStatus::Provisional, options & kAskable};
    lock.unlock();
    deliverLater(std::move(one), true, std::nullopt);
    return;
  }
  if (status != UserNotificationAuthorizationStatus::NotDetermined) {
    lock.unlock();
    deliverLater(std::move(one), isGranted(status), std::nullopt);
    return;
  }

  state.waiting.push_back(std::move(one.front()));
  state.promptOptions |= options;
  if (state.promptShowing) return;
  state.promptShowing = true;
  state.promptOptions = options;
  const uint64_t number = ++state.promptNumber;
  ++state.prompts;
  if (!state.answer) return;
  const auto answer = *state.answer;
  const auto delay = state.delay;
  lock.unlock();

  auto answerTask = [number, answer] {
    auto& state = sandbox();
    std::unique_lock lock(state.mutex);
    if (!state.promptShowing || state.promptNumber != number) return;
    auto waiting = closePrompt(state, answer);
    lock.unlock();
    for (const auto& completion : waiting) {
      if (completion) completion(answer == Sandbox::Answer::Allow, std::nullopt);
    }
  };
  if (delay > Sandbox::Duration::zero()) {
    dispatch::globalQueue().after(delay, std::move(answerTask));
  } else {
    dispatch::globalQueue().async(std::move(answerTask));
  }
}

void UserNotificationCenter::getNotificationSettingsWithCompletionHandler(
    SettingsCompletion completion) {
  if (!completion) return;
  auto settings = Sandbox::settings();
  dispatch::globalQueue().async(
      [completion = std::move(completion), settings] { completion(settings); });
}

void Sandbox::setAnswer(std::optional<Answer> answer, Duration delay) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.answer = answer;
  state.delay = delay > Duration::zero() ? delay : Duration::zero();
}

void Sandbox::setError(std::optional<Error> error) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.error = std::move(error);
}

bool Sandbox::answerPrompt(Answer answer) {
  auto& state = sandbox();
  std::unique_lock lock(state.mutex);
  if (!state.promptShowing) return false;
  auto waiting = closePrompt(state, answer);
  lock.unlock();
  deliverLater(std::move(waiting), answer == Answer::Allow, std::nullopt);
  return true;
}

bool Sandbox::isPromptShowing() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.promptShowing;
}

void Sandbox::setAuthorizationStatus(UserNotificationAuthorizationStatus status,
                                     UserNotificationAuthorizationOptions allowed) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.settings = {status, isGranted(status) ? (allowed & kAskable) : Option::None};
}

UserNotificationSettings Sandbox::settings() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.settings;
}

uint64_t Sandbox::requestCount() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.requests;
}

uint64_t Sandbox::promptCount() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.prompts;
}

std::optional<UserNotificationAuthorizationOptions> Sandbox::lastRequestedOptions() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.lastRequested;
}

void Sandbox::presentNotification(UserNotification notification) {
  auto slot = std::make_shared<Presentation>();
  slot->notification = std::move(notification);
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    state.presentations.push_back(slot);
  }
  auto center = UserNotificationCenter::existing();
  if (!center) return;
  dispatch::mainQueue().async([weak = std::weak_ptr<UserNotificationCenter>(center), slot] {
    auto center = weak.lock();
    if (!center) return;
    auto delegate = center->delegate().lock();
    if (!delegate) return;
    {
      std::lock_guard lock(sandbox().mutex);
      slot->delegateAsked = true;
    }
    delegate->willPresentNotification(*center, slot->notification,
                                      [slot](UserNotificationPresentationOptions options) {
                                        std::lock_guard lock(sandbox().mutex);
                                        if (!slot->options) slot->options = options;
                                      });
  });
}

void Sandbox::deliverResponse(UserNotificationResponse response) {
  auto slot = std::make_shared<ResponseDelivery>();
  slot->response = std::move(response);
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    state.responses.push_back(slot);
  }
  auto center = UserNotificationCenter::existing();
  if (!center) return;
  dispatch::mainQueue().async([weak = std::weak_ptr<UserNotificationCenter>(center), slot] {
    auto center = weak.lock();
    if (!center) return;
    auto delegate = center->delegate().lock();
    if (!delegate) return;
    {
      std::lock_guard lock(sandbox().mutex);
      slot->delegateAsked = true;
    }
    delegate->didReceiveNotificationResponse(*center, slot->response, [slot] {
      std::lock_guard lock(sandbox().mutex);
      slot->completed = true;
    });
  });
}

std::vector<Sandbox::Presentation> Sandbox::presentations() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  std::vector<Presentation> copies;
  for (const auto& slot : state.presentations) copies.push_back(*slot);
  return copies;
}

std::vector<Sandbox::ResponseDelivery> Sandbox::responses() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  std::vector<ResponseDelivery> copies;
  for (const auto& slot : state.responses) copies.push_back(*slot);
  return copies;
}

void Sandbox::reset() {
  std::vector<Completion> dropped;
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.answer = Answer::Allow;
  state.delay = Duration::zero();
  state.error.reset();
  state.settings = {};
  state.requests = 0;
  state.prompts = 0;
  state.lastRequested.reset();
  state.promptShowing = false;
  state.promptOptions = Option::None;
  dropped.swap(state.waiting);
  state.presentations.clear();
  state.responses.clear();
}

}  // namespace orvane::platform

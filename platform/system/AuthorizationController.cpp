#include "platform/system/AuthorizationController.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"

namespace orvane::platform {
namespace {

using Sandbox = AuthorizationController::Sandbox;
using Outcome = Sandbox::Outcome;

// How the player answers, and what the system was asked: the outside world of the process.
struct SandboxState {
  std::mutex mutex;
  std::optional<Outcome> outcome = Outcome::appleID(Sandbox::kDefaultUser);
  Sandbox::Duration delay{};
  std::vector<Sandbox::Performance> performances;
  // The sheets waiting for answer(), oldest first.
  std::vector<std::weak_ptr<AuthorizationController>> open;
};

SandboxState& sandbox() {
  static auto* state = ProcessState::make<SandboxState>("AuthorizationController sandbox",
                                                        &AuthorizationController::Sandbox::reset);
  return *state;
}

}  // namespace

AuthorizationController::AuthorizationController(
    std::vector<std::shared_ptr<AuthorizationRequest>> requests)
    : requests_(std::move(requests)) {}

void AuthorizationController::performRequests() {
  ORVANE_ASSERT_MAIN_THREAD();
  Sandbox::Performance performance;
  for (const auto& request : requests_) {
    if (!request) continue;
    performance.requestClasses.push_back(request->className());
    auto appleID = std::dynamic_pointer_cast<AuthorizationAppleIDRequest>(request);
    performance.scopes.push_back(appleID ? appleID->requestedScopes()
                                         : std::vector<AuthorizationScope>{});
  }
  // The system asks for the anchor as the sheet is about to appear.
  if (auto provider = presentationContextProvider()) {
    auto anchor = provider->presentationAnchorForAuthorizationController(*this);
    performance.anchorGiven = anchor != nullptr;
    performance.anchor = anchor;
  }

  std::optional<Outcome> outcome;
  Sandbox::Duration delay{};
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    state.performances.push_back(std::move(performance));
    outcome = state.outcome;
    delay = state.delay;
    if (!outcome) state.open.push_back(weak_from_this());
  }
  if (outcome) deliverLater(weak_from_this(), *outcome, delay);
}

void AuthorizationController::deliverLater(std::weak_ptr<AuthorizationController> controller,
                                           const Sandbox::Outcome& outcome,
                                           Sandbox::Duration delay) {
  auto task = [controller = std::move(controller), outcome] {
    if (auto live = controller.lock()) live->deliver(outcome);
  };
  if (delay > Sandbox::Duration::zero()) {
    dispatch::mainQueue().after(delay, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

void AuthorizationController::deliver(const Sandbox::Outcome& outcome) {
  auto target = delegate();
  if (!target) return;
  switch (outcome.kind) {
    case Outcome::Kind::AppleIDCredential:
      target->didCompleteWithAuthorization(
          *this, {std::make_shared<AuthorizationAppleIDCredential>(outcome.user)});
      break;
    case Outcome::Kind::OtherCredential:
      target->didCompleteWithAuthorization(*this, {std::make_shared<AuthorizationCredential>()});
      break;
    case Outcome::Kind::Error:
      target->didCompleteWithError(*this, Error(authorizationError::kDomain, outcome.errorCode));
      break;
  }
}

// MARK: - Sandbox

Outcome Outcome::appleID(std::optional<std::string> user) {
  Outcome outcome;
  outcome.kind = Kind::AppleIDCredential;
  outcome.user = std::move(user);
  return outcome;
}

Outcome Outcome::otherCredential() {
  Outcome outcome;
  outcome.kind = Kind::OtherCredential;
  return outcome;
}

Outcome Outcome::error(int64_t code) {
  Outcome outcome;
  outcome.kind = Kind::Error;
  outcome.errorCode = code;
  return outcome;
}

void Sandbox::setOutcome(std::optional<Outcome> outcome, Duration delay) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.outcome = std::move(outcome);
  state.delay = delay > Duration::zero() ? delay : Duration::zero();
}

bool Sandbox::answer(const Outcome& outcome) {
  std::vector<std::weak_ptr<AuthorizationController>> open;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    open.swap(state.open);
  }
  bool answered = false;
  for (auto& controller : open) {
    if (controller.expired()) continue;
    answered = true;
    deliverLater(std::move(controller), outcome, Duration::zero());
  }
  return answered;
}

bool Sandbox::isSheetShowing() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  for (const auto& controller : state.open) {
    if (!controller.expired()) return true;
  }
  return false;
}

std::vector<Sandbox::Performance> Sandbox::performances() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.performances;
}

PresentationAnchor Sandbox::lastAnchor() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  if (state.performances.empty()) return nullptr;
  return state.performances.back().anchor.lock();
}

void Sandbox::reset() {
  SandboxState old;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    state.outcome = Outcome::appleID(kDefaultUser);
    state.delay = Duration::zero();
    std::swap(state.performances, old.performances);
    std::swap(state.open, old.open);
  }
}

}  // namespace orvane::platform

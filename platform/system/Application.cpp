#include "platform/system/Application.h"

#include <mutex>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/base/ProcessState.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/ApplicationDelegate.h"

namespace orvane::platform {

namespace {

// What the system does with the URLs it is asked to open belongs to the outside world.
struct SandboxState {
  std::mutex mutex;
  std::function<bool(const URL&)> openURLAnswer;
  std::vector<Application::Sandbox::OpenURLRequest> openURLRequests;
};

SandboxState& sandbox() {
  static auto* state =
      ProcessState::make<SandboxState>("Application sandbox", &Application::Sandbox::reset);
  return *state;
}

}  // namespace

Application& Application::sharedApplication() { return ref(); }

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
  delegate_ = std::move(delegate);
}

void Application::setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }

void Application::openURL(const URL& url, const Json& options, OpenURLCompletion completion) {
  auto& state = sandbox();
  std::function<bool(const URL&)> answer;
  {
    std::lock_guard lock(state.mutex);
    answer = state.openURLAnswer;
  }
  const bool opened = answer ? answer(url) : true;
  {
    std::lock_guard lock(state.mutex);
    state.openURLRequests.push_back({url.absoluteString(), options, opened});
  }
  if (!completion) return;
  dispatch::mainQueue().async([completion = std::move(completion), opened] { completion(opened); });
}

void Application::post(const char* notification, const Json& userInfo) {
  NotificationCenter::defaultCenter().post(notification, this, userInfo);
}

void Application::Sandbox::setApplicationState(ApplicationState state) {
  sharedApplication().state_.store(state);
}

void Application::Sandbox::setOpenURLAnswer(std::function<bool(const URL&)> answer) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.openURLAnswer = std::move(answer);
}

void Application::Sandbox::setOpensURLs(bool opens) {
  setOpenURLAnswer([opens](const URL&) { return opens; });
}

std::vector<Application::Sandbox::OpenURLRequest> Application::Sandbox::openURLRequests() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.openURLRequests;
}

void Application::Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.openURLAnswer = nullptr;
  state.openURLRequests.clear();
}

}  // namespace orvane::platform

/*
 * Sets and reads the state that the Facebook classes share through vendor(). Scripted answers are
 * written into the service state, from which logins and Graph requests copy them when they start,
 * while the last three readers look at the process run. Delayed answers come back through onMain,
 * which takes a script's delay and a task.
 */
#include "platform/vendors/facebook/FacebookSandbox.h"

#include <utility>

#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;

namespace detail {

// Without a delay the task is dropped, so the caller never hears back. A delay of 2 s goes through
// after(), while zero or a negative one goes through async().
void onMain(const std::optional<dispatch::Duration>& delay, dispatch::Task task) {
  if (!delay) return;
  if (*delay > dispatch::Duration::zero()) {
    dispatch::mainQueue().after(*delay, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

}  // namespace detail

FacebookAccessToken FacebookSandbox::sampleToken(std::string tokenString, std::string userID) {
  FacebookAccessToken token;
  token.tokenString = std::move(tokenString);
  token.appID = "fb-app-0001";
  token.userID = std::move(userID);
  token.permissions = {"public_profile", "email"};
  // 31536000 seconds, or 365 days, after refreshDate.
  token.expirationDate = 1798761600;  // 2027-01-01
  token.refreshDate = 1767225600;     // 2026-01-01
  return token;
}

void FacebookSandbox::reset() { vendor().reset(); }

CallRecorder& FacebookSandbox::recorder() { return vendor().recorder(); }

std::vector<FacebookSandbox::Event> FacebookSandbox::events() { return vendor().service()->events; }

std::vector<FacebookSandbox::Event> FacebookSandbox::eventsNamed(std::string_view name) {
  std::vector<Event> named;
  // events() returns a copy, so moving matches out of it leaves the service's own list untouched.
  for (auto& event : events()) {
    if (event.name == name) named.push_back(std::move(event));
  }
  return named;
}

void FacebookSandbox::setLaunchAnswer(bool answer) { vendor().service()->launchAnswer = answer; }

void FacebookSandbox::setOpenURLAnswer(std::optional<bool> answer) {
  vendor().service()->openURLAnswer = answer;
}

void FacebookSandbox::scriptLogin(LoginScript script) {
  vendor().service()->login = std::move(script);
}

void FacebookSandbox::scriptGraphRequest(const std::string& graphPath, GraphScript script) {
  vendor().service()->graph[graphPath] = std::move(script);
}

void FacebookSandbox::scriptShare(ShareScript script) {
  vendor().service()->share = std::move(script);
}

void FacebookSandbox::setShareDialogCanShow(bool canShow) {
  vendor().service()->shareDialogCanShow = canShow;
}

std::optional<bool> FacebookSandbox::advertiserTrackingEnabled() {
  auto run = vendor().run();
  // Empty both when there is no run and when the run has no value set.
  return run ? run->advertiserTrackingEnabled : std::nullopt;
}

std::set<std::string> FacebookSandbox::loggingBehaviors() {
  auto run = vendor().run();
  return run ? run->loggingBehaviors : std::set<std::string>();
}

bool FacebookSandbox::isStarted() {
  auto run = vendor().run();
  return run && run->started;
}

}  // namespace orvane::platform::vendors::facebook

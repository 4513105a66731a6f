/*
 * Keeps the logging behaviors and the advertiser tracking choice in the state of the process run,
 * reached through vendor(). Each setter records its call first and then changes the run if there
 * is one, so a call without a run is recorded but changes nothing. Readers then give an empty set
 * or no value.
 */
#include "platform/vendors/facebook/FacebookSettings.h"

#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;

FacebookSettings& FacebookSettings::sharedSettings() {
  // Stateless: the run's settings are in the sandbox.
  static FacebookSettings instance;
  return instance;
}

void FacebookSettings::enableLoggingBehavior(const std::string& behavior) {
  vendor().recorder().record("enableLoggingBehavior", {{"behavior", behavior}});
  // Held in a set, so enabling a behavior twice keeps one entry and a single disable removes it.
  if (auto run = vendor().run()) run->loggingBehaviors.insert(behavior);
}

void FacebookSettings::disableLoggingBehavior(const std::string& behavior) {
  vendor().recorder().record("disableLoggingBehavior", {{"behavior", behavior}});
  if (auto run = vendor().run()) run->loggingBehaviors.erase(behavior);
}

std::set<std::string> FacebookSettings::loggingBehaviors() const {
  auto run = vendor().run();
  return run ? run->loggingBehaviors : std::set<std::string>();
}

void FacebookAdSettings::setAdvertiserTrackingEnabled(bool enabled) {
  vendor().recorder().record("setAdvertiserTrackingEnabled", {{"enabled", enabled}});
  if (auto run = vendor().run()) run->advertiserTrackingEnabled = enabled;
}

std::optional<bool> FacebookAdSettings::advertiserTrackingEnabled() {
  auto run = vendor().run();
  return run ? run->advertiserTrackingEnabled : std::nullopt;
}

}  // namespace orvane::platform::vendors::facebook

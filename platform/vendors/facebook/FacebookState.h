#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/vendors/facebook/FacebookAccessToken.h"
#include "platform/vendors/facebook/FacebookProfile.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/sandbox/VendorSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::facebook::detail {

// The outside world's side: how the service and the player answer, and what reached the service.
struct FacebookService {
  std::vector<FacebookSandbox::Event> events;
  bool launchAnswer = true;
  std::optional<bool> openURLAnswer;
  FacebookSandbox::LoginScript login;
  std::map<std::string, FacebookSandbox::GraphScript> graph;
  FacebookSandbox::ShareScript share;
  bool shareDialogCanShow = true;
};

// This process run's SDK: started or not, its settings, the signed-in user.
struct FacebookRun {
  bool started = false;
  std::set<std::string> loggingBehaviors;
  std::optional<bool> advertiserTrackingEnabled;
  std::optional<FacebookAccessToken> currentAccessToken;
  std::optional<FacebookProfile> currentProfile;
};

using FacebookVendor = VendorSandbox<FacebookService, FacebookRun>;

inline FacebookVendor& vendor() { return FacebookVendor::instance(); }

// Runs `task` on the main queue after `delay`; never when there is none.
void onMain(const std::optional<dispatch::Duration>& delay, dispatch::Task task);

}  // namespace orvane::platform::vendors::facebook::detail

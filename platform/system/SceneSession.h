#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/system/OpenURLOptions.h"
#include "platform/system/UserActivity.h"

namespace orvane::platform {

// What a scene of a session is made of (UISceneConfiguration): the application delegate answers
// it for each connecting session; the scene delegate is then made by its class name.
struct SceneConfiguration {
  std::string name;
  std::string role;
  std::string delegateClassName;
};

// The system's record of one scene of the application (UISceneSession).
struct SceneSession {
  // The role of the application's own window scenes.
  static constexpr const char* kRoleApplication = "UIWindowSceneSessionRoleApplication";

  std::string persistentIdentifier;
  std::string role = kRoleApplication;
  // Set once the application delegate has answered one.
  std::optional<SceneConfiguration> configuration;
};

// Why a scene connects (UISceneConnectionOptions): the URLs and activities that launched it.
struct SceneConnectionOptions {
  std::vector<OpenURLContext> urlContexts;
  std::vector<UserActivity> userActivities;
};

}  // namespace orvane::platform

#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/system/URL.h"

namespace orvane::platform {

// Something the player was doing elsewhere that continues in this application (NSUserActivity):
// a universal link, a handoff, a search result.
struct UserActivity {
  // The type of a universal link opened from the browser.
  static constexpr const char* kBrowsingWebType = "NSUserActivityTypeBrowsingWeb";

  std::string activityType;
  std::optional<URL> webpageURL;
  Json userInfo = Json::object();
};

}  // namespace orvane::platform

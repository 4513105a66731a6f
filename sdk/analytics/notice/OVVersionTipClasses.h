#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::analytics::notice {

// "OVVersionTipAnnouncementManager" as the facade calls it: "+sharedManager",
// "-beginLaunchCycle" and "-notifyStartupConfigApplied" (no arguments; each answers null).
void registerNoticeClasses(platform::ClassRegistry& registry);

}  // namespace orvane::analytics::notice

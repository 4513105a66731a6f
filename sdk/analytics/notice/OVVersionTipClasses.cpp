#include "sdk/analytics/notice/OVVersionTipClasses.h"

#include <memory>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/analytics/notice/OVVersionTipAnnouncementManager.h"

namespace orvane::analytics::notice {

namespace {

// None while the process goes down: a late call then does nothing.
std::shared_ptr<OVVersionTipAnnouncementManager> manager() {
  return OVVersionTipAnnouncementManager::sharedUnlessTearingDown();
}

}  // namespace

void registerNoticeClasses(platform::ClassRegistry& registry) {
  registry.registerClass("OVVersionTipAnnouncementManager",
                         {{"+sharedManager",
                           [](const std::vector<Json>&) {
                             manager();
                             return Json(nullptr);
                           }},
                          {"-beginLaunchCycle",
                           [](const std::vector<Json>&) {
                             if (auto self = manager()) self->beginLaunchCycle();
                             return Json(nullptr);
                           }},
                          {"-notifyStartupConfigApplied", [](const std::vector<Json>&) {
                             if (auto self = manager()) self->notifyStartupConfigApplied();
                             return Json(nullptr);
                           }}});
}

}  // namespace orvane::analytics::notice

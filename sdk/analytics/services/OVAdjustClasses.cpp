#include "sdk/analytics/services/OVAdjustClasses.h"

#include <memory>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/analytics/services/OVAdjustManager.h"

namespace orvane::analytics::services {

namespace {

// The manager, unless the process is going down: a late by-name call then does nothing rather
// than re-creating it.
std::shared_ptr<OVAdjustManager> manager() { return OVAdjustManager::sharedUnlessTearingDown(); }

}  // namespace

void registerAdjustClasses(platform::ClassRegistry& registry) {
  registry.registerClass(
      "OVAdjustManager",
      {{"+sharedManager",
        [](const std::vector<Json>&) {
          manager();
          return Json(nullptr);
        }},
       {"-AdjustConfigInit",
        [](const std::vector<Json>&) {
          if (auto self = manager()) self->AdjustConfigInit();
          return Json(nullptr);
        }},
       {"-adjustCustomEventWithCustomId:", [](const std::vector<Json>& args) {
          if (auto self = manager())
            self->adjustCustomEventWithCustomId(args.empty() ? Json(nullptr) : args.front());
          return Json(nullptr);
        }}});
}

}  // namespace orvane::analytics::services

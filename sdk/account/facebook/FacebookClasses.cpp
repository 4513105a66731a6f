#include "sdk/account/facebook/FacebookClasses.h"

#include <optional>
#include <vector>

#include "platform/system/URL.h"
#include "sdk/account/facebook/OVFacebookManager.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"

namespace orvane::account::facebook {

namespace {

const Json& argument(const std::vector<Json>& args, size_t index) {
  static const Json none;
  return index < args.size() ? args[index] : none;
}

}  // namespace

void registerClasses(platform::ClassRegistry& registry) {
  registry.registerClass(
      "OVFacebookManager",
      {
          // (launch options) → whether the SDK started.
          {"+initializeWithApplication:launchOptions:",
           [](const std::vector<Json>& args) {
             return Json(OVFacebookManager::initializeWithApplication(argument(args, 0)));
           }},
          // (URL text, options) → whether the SDK took the URL; text that is no URL is not.
          {"+handleOpenURL:url:options:",
           [](const std::vector<Json>& args) {
             const Json& text = argument(args, 0);
             const auto url = text.is_string()
                                  ? platform::URL::withString(text.get_ref<const std::string&>())
                                  : std::nullopt;
             if (!url) return Json(false);
             return Json(OVFacebookManager::handleOpenURL(*url, argument(args, 1)));
           }},
          // (level) → whether a level-value event was sent.
          {"+trackConfiguredLevelWinEvent:",
           [](const std::vector<Json>& args) {
             return Json(OVFacebookManager::trackConfiguredLevelWinEvent(
                 KVSDKStartupConfig::integerFromValue(argument(args, 0))));
           }},
      });
}

}  // namespace orvane::account::facebook

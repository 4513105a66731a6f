#pragma once

// Shared pieces of the MAX side's tests: the bundle's ad configuration and by-name stand-ins of
// the classes the MAX start-up wakes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane::test {

// One ad-unit entry of the configuration.
inline Json adUnit(const std::string& type, const std::string& primary,
                   const std::optional<std::string>& secondary = std::nullopt) {
  Json entry = {{"ad_type", type}, {"primaryad_unitID", primary}, {"is_low", false}};
  if (secondary) entry["secondad_unitID"] = *secondary;
  return entry;
}

// Writes a configuration document with this "ad_config" into `folder`, makes it the main bundle
// and loads it.
inline void loadAdConfig(const std::filesystem::path& folder, const Json& adConfig) {
  writeBundleConfig(folder, {{"sdk_version", "1.0.0"}, {"ad_config", adConfig}});
  OVConfigReader::sharedInstance().loadConfig();
}

// A class registered under `name` whose instance method `selector` notes "<name>" in a shared
// list each time it is called.
inline void installStartSignalRecorder(const std::string& name, const std::string& selector,
                                       const std::shared_ptr<std::vector<std::string>>& calls) {
  platform::ClassRegistry::shared().registerClass(
      name, {{selector, [name, calls](const std::vector<Json>&) {
                calls->push_back(name);
                return Json(nullptr);
              }}});
}

}  // namespace orvane::test

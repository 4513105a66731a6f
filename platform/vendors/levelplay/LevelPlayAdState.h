#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/vendors/levelplay/LevelPlayAdSandbox.h"
#include "platform/vendors/sandbox/VendorSandbox.h"

// Shared by the ad objects and their sandbox; not for other code.
namespace orvane::platform::vendors::levelplay::detail {

struct LevelPlayAdService {
  LevelPlayAdScript defaultScript;
  std::map<std::string, LevelPlayAdScript> scripts;

  LevelPlayAdScript scriptFor(const std::string& adUnitId) const {
    const auto found = scripts.find(adUnitId);
    return found == scripts.end() ? defaultScript : found->second;
  }
};

struct LevelPlayAdRun {
  std::weak_ptr<ui::ViewController> adController;  // the ad UI on screen
};

using LevelPlayAdVendor = VendorSandbox<LevelPlayAdService, LevelPlayAdRun>;
inline LevelPlayAdVendor& adVendor() { return LevelPlayAdVendor::instance(); }

}  // namespace orvane::platform::vendors::levelplay::detail

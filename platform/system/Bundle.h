#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane::platform {

// A directory of resources with an information list, Info.plist (XML or binary).
//
// The application names its bundle at start (setMainBundlePath(BUNDLE_DIR)) and the SDK's own
// resource bundle (setSDKBundlePath), before anything asks for them; the test environment points
// them at folders a test writes. The paths are process-wide and survive a restart; the Bundle
// objects (and their parsed information lists) belong to the process run and are rebuilt after
// Singletons::teardown().
//
// The information list maps to Json: integer, real, boolean, string, array and dictionary as
// themselves; a date as {"$date": <wall ms>} and data as {"$data": "<base64>"}, the tags the
// user-defaults store uses. A missing or unreadable Info.plist, or one whose root is not a
// dictionary, gives an empty dictionary and an error entry in the system log.
//
// Safe to call from any thread.
class Bundle {
 public:
  static std::shared_ptr<const Bundle> mainBundle();
  static std::shared_ptr<const Bundle> sdkBundle();
  static void setMainBundlePath(std::filesystem::path path);
  static void setSDKBundlePath(std::filesystem::path path);

  // bundleWithPath: a bundle for an existing directory, or null.
  static std::shared_ptr<const Bundle> bundleWithPath(const std::filesystem::path& path);

  // Reads the information list at once.
  explicit Bundle(std::filesystem::path path);

  const std::filesystem::path& bundlePath() const { return path_; }

  // pathForResource:ofType:inDirectory: "<bundle>/<subdirectory>/<name>.<extension>" when it
  // exists; an empty extension looks for `name` as it is, and an extension may be given with or
  // without its dot. A name that would lead outside the bundle finds nothing.
  std::optional<std::filesystem::path> pathForResource(std::string_view name,
                                                       std::string_view extension,
                                                       std::string_view subdirectory = {}) const;

  const Json& infoDictionary() const;
  std::optional<Json> objectForInfoDictionaryKey(std::string_view key) const;
  // CFBundleIdentifier, when it is a string.
  std::optional<std::string> bundleIdentifier() const;

  // The information list in a plist document (XML or binary); nullopt when it is not one or its
  // root is not a dictionary.
  static std::optional<Json> parseInfoPlist(std::string_view bytes);

 private:
  class Shared;

  const std::filesystem::path path_;
  const Json info_;
};

}  // namespace orvane::platform

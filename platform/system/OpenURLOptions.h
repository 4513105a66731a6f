#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/system/URL.h"

namespace orvane::platform {

// How another application opened a URL in this one (a scene's UISceneOpenURLOptions).
struct OpenURLOptions {
  // The keys of the application delegate's options dictionary.
  static constexpr const char* kSourceApplicationKey =
      "UIApplicationOpenURLOptionsSourceApplicationKey";
  static constexpr const char* kAnnotationKey = "UIApplicationOpenURLOptionsAnnotationKey";
  static constexpr const char* kOpenInPlaceKey = "UIApplicationOpenURLOptionsOpenInPlaceKey";
  static constexpr const char* kEventAttributionKey =
      "UIApplicationOpenURLOptionsEventAttributionKey";

  std::optional<std::string> sourceApplication;  // the bundle identifier of the opener
  std::optional<Json> annotation;                // a property-list value of the opener's
  bool openInPlace = false;
  std::optional<Json> eventAttribution;  // the tapped ad's attribution record

  // The application delegate's form (application:openURL:options:): open-in-place always (a
  // boolean), the others when present.
  Json toDictionary() const;

  bool operator==(const OpenURLOptions&) const = default;
};

// One URL handed to a scene (UIOpenURLContext).
struct OpenURLContext {
  URL url;
  OpenURLOptions options;
};

}  // namespace orvane::platform

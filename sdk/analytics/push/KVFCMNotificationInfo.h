#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// What the push service reads of a notification's payload.
struct KVFCMNotificationInfo {
  std::string title;
  std::string body;
  // The payload without the system's and Firebase's own members.
  Json customData = Json::object();
  std::string source;        // "Remote", "Tap" or "Foreground"
  int64_t receivedTime = 0;  // milliseconds since 1970

  // Title and body from "aps"."alert" (a dictionary, or a text that is the body), else from
  // top-level "title" and "body"; members of the wrong type are left out.
  static KVFCMNotificationInfo infoWithUserInfo(const Json& userInfo,
                                                std::string source);  // infoWithUserInfo:source:
  bool hasCustomData() const { return customData.is_object() && !customData.empty(); }
};

}  // namespace orvane

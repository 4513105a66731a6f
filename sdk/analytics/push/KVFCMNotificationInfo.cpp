#include "sdk/analytics/push/KVFCMNotificationInfo.h"

#include "platform/base/Clock.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

// Members the system and Firebase put in every message; the rest is the sender's own data.
bool isReservedKey(const std::string& key) {
  return key == "aps" || key == "from" || key == "title" || key == "body" ||
         key == "fcm_notification" || key == "from_fcm" || key.rfind("gcm.", 0) == 0 ||
         key.rfind("google.", 0) == 0;
}

}  // namespace

KVFCMNotificationInfo KVFCMNotificationInfo::infoWithUserInfo(const Json& userInfo,
                                                              std::string source) {
  KVFCMNotificationInfo info;
  info.source = std::move(source);
  info.receivedTime = platform::Clock::nowMillis();
  if (!userInfo.is_object()) return info;
  if (const Json* aps = KVJSONUtils::member(userInfo, "aps"); aps && aps->is_object()) {
    if (const Json* alert = KVJSONUtils::member(*aps, "alert")) {
      if (alert->is_object()) {
        info.title = KVJSONUtils::stringMember(*alert, "title").value_or("");
        info.body = KVJSONUtils::stringMember(*alert, "body").value_or("");
      } else if (alert->is_string()) {
        info.body = alert->get<std::string>();
      }
    }
  }
  if (info.title.empty()) info.title = KVJSONUtils::stringMember(userInfo, "title").value_or("");
  if (info.body.empty()) info.body = KVJSONUtils::stringMember(userInfo, "body").value_or("");
  for (auto it = userInfo.begin(); it != userInfo.end(); ++it) {
    if (!isReservedKey(it.key())) info.customData[it.key()] = it.value();
  }
  return info;
}

}  // namespace orvane

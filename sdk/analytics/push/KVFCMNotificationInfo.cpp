#include "sdk/analytics/push/KVFCMNotificationInfo.h"

#include "platform/base/Clock.h"

namespace orvane {

namespace {

std::string textMember(const Json& dictionary, const char* key) {
  if (!dictionary.is_object()) return {};
  auto it = dictionary.find(key);
  return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}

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
  if (auto aps = userInfo.find("aps"); aps != userInfo.end() && aps->is_object()) {
    if (auto alert = aps->find("alert"); alert != aps->end()) {
      if (alert->is_object()) {
        info.title = textMember(*alert, "title");
        info.body = textMember(*alert, "body");
      } else if (alert->is_string()) {
        info.body = alert->get<std::string>();
      }
    }
  }
  if (info.title.empty()) info.title = textMember(userInfo, "title");
  if (info.body.empty()) info.body = textMember(userInfo, "body");
  for (auto it = userInfo.begin(); it != userInfo.end(); ++it) {
    if (!isReservedKey(it.key())) info.customData[it.key()] = it.value();
  }
  return info;
}

}  // namespace orvane

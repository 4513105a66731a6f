#include "platform/system/UserNotification.h"

#include <limits>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/JsonMember.h"

namespace orvane::platform {

namespace {

void readAlert(const Json& alert, UserNotificationContent& content) {
  if (alert.is_string()) {
    content.body = alert.get<std::string>();
  } else if (alert.is_object()) {
    if (const std::string* title = jsonStringMember(alert, "title")) content.title = *title;
    if (const std::string* body = jsonStringMember(alert, "body")) content.body = *body;
  }
}

std::optional<std::string> readSound(const Json& sound) {
  if (sound.is_string()) return sound.get<std::string>();
  if (const std::string* name = jsonStringMember(sound, "name"); name && !name->empty()) {
    return *name;
  }
  return std::nullopt;
}

// A count too large for 64 bits is no count.
std::optional<int64_t> readBadge(const Json& badge) {
  if (badge.is_number_unsigned()) {
    auto value = badge.get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(value);
  }
  if (badge.is_number_integer()) return badge.get<int64_t>();
  return std::nullopt;
}

}  // namespace

Json UserNotificationContent::toDictionary() const {
  Json dictionary = {{"title", title}, {"body", body}};
  if (badge) dictionary["badge"] = *badge;
  if (sound) dictionary["sound"] = *sound;
  dictionary["userInfo"] = userInfo;
  return dictionary;
}

UserNotification UserNotification::fromRemotePayload(std::string requestIdentifier,
                                                     const Json& payload) {
  UserNotification notification;
  notification.requestIdentifier = std::move(requestIdentifier);
  notification.dateMillis = Clock::nowMillis();
  if (!payload.is_object()) return notification;
  auto& content = notification.content;
  content.userInfo = payload;
  const Json* aps = jsonMember(payload, "aps");
  if (!aps || !aps->is_object()) return notification;
  if (const Json* alert = jsonMember(*aps, "alert")) readAlert(*alert, content);
  if (const Json* badge = jsonMember(*aps, "badge")) content.badge = readBadge(*badge);
  if (const Json* sound = jsonMember(*aps, "sound")) content.sound = readSound(*sound);
  return notification;
}

Json UserNotification::toDictionary() const {
  return {{"requestIdentifier", requestIdentifier},
          {"content", content.toDictionary()},
          {"date", dateMillis}};
}

}  // namespace orvane::platform

#include "platform/system/UserNotification.h"

#include <limits>
#include <utility>

#include "platform/base/Clock.h"

namespace orvane::platform {

namespace {

std::string textMember(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void readAlert(const Json& alert, UserNotificationContent& content) {
  if (alert.is_string()) {
    content.body = alert.get<std::string>();
  } else if (alert.is_object()) {
    content.title = textMember(alert, "title");
    content.body = textMember(alert, "body");
  }
}

std::optional<std::string> readSound(const Json& sound) {
  if (sound.is_string()) return sound.get<std::string>();
  if (sound.is_object()) {
    auto name = textMember(sound, "name");
    if (!name.empty()) return name;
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
  auto aps = payload.find("aps");
  if (aps == payload.end() || !aps->is_object()) return notification;
  if (auto alert = aps->find("alert"); alert != aps->end()) readAlert(*alert, content);
  if (auto badge = aps->find("badge"); badge != aps->end()) content.badge = readBadge(*badge);
  if (auto sound = aps->find("sound"); sound != aps->end()) content.sound = readSound(*sound);
  return notification;
}

Json UserNotification::toDictionary() const {
  return {{"requestIdentifier", requestIdentifier},
          {"content", content.toDictionary()},
          {"date", dateMillis}};
}

}  // namespace orvane::platform

#include "sdk/analytics/events/KVEventPayload.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "platform/base/Clock.h"
#include "platform/base/UUID.h"
#include "sdk/analytics/events/KVEventReportConfig.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr std::array<std::string_view, 13> kReservedKeys = {
    "eventName",  "eventUuid",      "eventTime", "event_name",    "event_uuid",
    "event_time", "duration",       "levelTime", "levelProgress", "adUnitId",
    "level_time", "level_progress", "ad_unit_id"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kWireKeys = {{
    {"ad_network", "adNetwork"},
    {"ad_revenue", "adRevenue"},
    {"ad_scene", "adScene"},
    {"ad_unit_id", "adUnitId"},
    {"auction_id", "auctionId"},
    {"level_id", "levelId"},
    {"level_progress", "levelProgress"},
    {"level_time", "levelTime"},
    {"storage_time", "storageTime"},
}};

// A member that is there and not null.
const Json* member(const Json& dictionary, const char* key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  return value && !value->is_null() ? value : nullptr;
}

std::optional<int64_t> integerMember(const Json& dictionary, const char* key) {
  const Json* value = member(dictionary, key);
  return value ? event_detail::integerValue(*value) : std::nullopt;
}

std::optional<int64_t> integerMember(const Json& dictionary, const char* first,
                                     const char* second) {
  if (auto value = integerMember(dictionary, first)) return value;
  return integerMember(dictionary, second);
}

std::optional<std::string> nonEmptyString(const Json& dictionary, const char* first,
                                          const char* second) {
  for (const char* key : {first, second}) {
    const Json* value = member(dictionary, key);
    if (value && value->is_string() && !value->get<std::string>().empty()) {
      return value->get<std::string>();
    }
  }
  return std::nullopt;
}

// The wire key of an attribute key, viewing `key` or a constant.
std::string_view wireKeyOf(std::string_view key) {
  for (const auto& [from, to] : kWireKeys) {
    if (key == from) return to;
  }
  return key;
}

}  // namespace

bool KVEventPayload::isReservedKey(std::string_view key) {
  return std::find(kReservedKeys.begin(), kReservedKeys.end(), key) != kReservedKeys.end();
}

std::string KVEventPayload::wireKeyForAttribute(const std::string& key) {
  return std::string(wireKeyOf(key));
}

std::optional<KVEventPayload> KVEventPayload::payloadWithName(const std::string& name,
                                                              int64_t eventTime, Json attributes) {
  if (name.empty()) return std::nullopt;
  KVEventPayload payload;
  payload.eventName = name;
  payload.eventUUID = platform::UUID::make();
  payload.eventTime = eventTime;
  if (attributes.is_object()) {
    payload.duration = integerMember(attributes, "duration");
    payload.levelTime = integerMember(attributes, "level_time", "levelTime");
    payload.levelProgress = integerMember(attributes, "level_progress", "levelProgress");
    payload.adUnitId = nonEmptyString(attributes, "ad_unit_id", "adUnitId");
    payload.rawAttributes = std::move(attributes);
  }
  return payload;
}

std::optional<KVEventPayload> KVEventPayload::payloadFromDictionary(Json dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVEventPayload payload;
  if (auto name = nonEmptyString(dictionary, "eventName", "event_name")) {
    payload.eventName = *name;
  } else {
    return std::nullopt;
  }
  const Json* time = member(dictionary, "eventTime");
  if (!dictionary.contains("eventTime")) time = member(dictionary, "event_time");
  const std::optional<int64_t> eventTime = time ? event_detail::integerValue(*time) : std::nullopt;
  payload.eventTime = eventTime && *eventTime > 0 ? *eventTime : platform::Clock::nowMillis();
  payload.eventUUID =
      nonEmptyString(dictionary, "eventUuid", "event_uuid").value_or(platform::UUID::make());
  payload.duration = integerMember(dictionary, "duration");
  payload.levelTime = integerMember(dictionary, "levelTime", "level_time");
  payload.levelProgress = integerMember(dictionary, "levelProgress", "level_progress");
  payload.adUnitId = nonEmptyString(dictionary, "adUnitId", "ad_unit_id");
  // The keys are those of one object, so each is new in `raw`: appended without a search.
  Json raw = Json::object();
  auto& members = raw.get_ref<Json::object_t&>();
  members.reserve(dictionary.size());
  for (auto& [key, value] : dictionary.get_ref<Json::object_t&>()) {
    if (!isReservedKey(key)) members.emplace_back(key, std::move(value));
  }
  if (!raw.empty()) payload.rawAttributes = std::move(raw);
  return payload;
}

namespace {

// Calls `add(key, value)` for every member of the wire form, in its order: the typed fields, then
// the attributes under their wire keys, the first of a wire key winning. `value` is a Json (a
// typed field's) or a const Json& (an attribute's, not copied).
template <class Add>
void forEachWireMember(const KVEventPayload& payload, Add&& add) {
  const Json& raw = payload.rawAttributes;
  const size_t attributeCount = raw.is_object() ? raw.size() : 0;
  // Every key is tested against those already in: a set of them, not a scan. The views are of
  // the constants and of the attributes' keys, which outlive the call.
  std::unordered_set<std::string_view> taken;
  taken.reserve(2 * (7 + attributeCount));
  auto typed = [&](std::string_view key, Json value) {
    taken.insert(key);
    add(key, value);
  };
  typed("eventName", payload.eventName);
  typed("eventUuid", payload.eventUUID.empty() ? platform::UUID::make() : payload.eventUUID);
  typed("eventTime", payload.eventTime);
  if (payload.duration) typed("duration", *payload.duration);
  if (payload.levelTime) typed("levelTime", *payload.levelTime);
  if (payload.levelProgress) typed("levelProgress", *payload.levelProgress);
  if (payload.adUnitId && !payload.adUnitId->empty()) typed("adUnitId", *payload.adUnitId);
  if (attributeCount == 0) return;
  for (const auto& [key, value] : raw.get_ref<const Json::object_t&>()) {
    if (value.is_null() || KVEventPayload::isReservedKey(key)) continue;
    const std::string_view wireKey = wireKeyOf(key);
    if (taken.insert(wireKey).second) add(wireKey, value);
  }
}

}  // namespace

Json KVEventPayload::toDictionary() const {
  Json event = Json::object();
  auto& members = event.get_ref<Json::object_t&>();
  members.reserve(7 + (rawAttributes.is_object() ? rawAttributes.size() : 0));
  forEachWireMember(*this, [&members](std::string_view key, const Json& value) {
    members.emplace_back(std::string(key), value);
  });
  return event;
}

std::string KVEventPayload::wireLine() const {
  std::string line;
  line.reserve(1024);
  // One serializer appends every key and value to `line`; the separators go in between.
  nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(line), ' ',
                                                Json::error_handler_t::replace);
  bool first = true;
  forEachWireMember(*this, [&](std::string_view key, const Json& value) {
    line += first ? '{' : ',';
    first = false;
    serializer.dump(Json(key), false, false, 0);
    line += ':';
    serializer.dump(value, false, false, 0);
  });
  line += first ? "{}" : "}";
  return line;
}

void KVEventPayload::mergeAdditionalAttributes(const Json& attributes, bool overrideExisting) {
  if (!attributes.is_object() || attributes.empty()) return;
  Json merged = rawAttributes.is_object() ? rawAttributes : Json::object();
  for (const auto& [key, value] : attributes.items()) {
    if (value.is_null() || isReservedKey(key)) continue;
    if (overrideExisting || !merged.contains(key)) merged[key] = value;
  }
  rawAttributes = merged.empty() ? Json() : std::move(merged);
}

void KVEventPayload::removeAttributesForKeys(const std::vector<std::string>& keys) {
  if (!rawAttributes.is_object()) return;
  for (const std::string& key : keys) {
    if (!key.empty()) rawAttributes.erase(key);
  }
  if (rawAttributes.empty()) rawAttributes = Json();
}

}  // namespace orvane

#include "sdk/analytics/events/KVEventPayload.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string_view>
#include <type_traits>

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

// The index in kWireKeys of the wire key `key` maps to, or -1 when that wire key is none of theirs.
int wireTargetIndex(std::string_view wireKey) {
  for (size_t i = 0; i < kWireKeys.size(); ++i) {
    if (kWireKeys[i].second == wireKey) return static_cast<int>(i);
  }
  return -1;
}

// Calls `add(key, value)` for every member of the wire form, in its order: the typed fields, then
// the attributes under their wire keys, the first of a wire key winning. `value` is a Json (a
// typed field's) or a const Json& (an attribute's, not copied).
//
// Two members can meet under one wire key only there: the typed fields' keys are reserved (such
// attributes are left out), an attribute's key is unique in its object and maps to itself unless
// kWireKeys renames it. So only the wire keys of kWireKeys need remembering.
template <class Add>
void forEachWireMember(const KVEventPayload& payload, Add&& add) {
  add(std::string_view("eventName"), payload.eventName);
  if (payload.eventUUID.empty()) {
    add(std::string_view("eventUuid"), Json(platform::UUID::make()));
  } else {
    add(std::string_view("eventUuid"), payload.eventUUID);
  }
  add(std::string_view("eventTime"), Json(payload.eventTime));
  if (payload.duration) add(std::string_view("duration"), Json(*payload.duration));
  if (payload.levelTime) add(std::string_view("levelTime"), Json(*payload.levelTime));
  if (payload.levelProgress) add(std::string_view("levelProgress"), Json(*payload.levelProgress));
  if (payload.adUnitId && !payload.adUnitId->empty()) {
    add(std::string_view("adUnitId"), *payload.adUnitId);
  }
  const Json& raw = payload.rawAttributes;
  if (!raw.is_object()) return;
  std::bitset<kWireKeys.size()> taken;
  for (const auto& [key, value] : raw.get_ref<const Json::object_t&>()) {
    if (value.is_null() || KVEventPayload::isReservedKey(key)) continue;
    const std::string_view wireKey = wireKeyOf(key);
    if (const int target = wireTargetIndex(wireKey); target >= 0) {
      if (taken.test(static_cast<size_t>(target))) continue;
      taken.set(static_cast<size_t>(target));
    }
    add(wireKey, value);
  }
}

// Text of plain printable ASCII, without a quote or a backslash: the serializer writes it as it
// is, so it may be copied between quotes without the serializer.
bool isPlainText(std::string_view text) {
  for (const unsigned char c : text) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

Json KVEventPayload::toDictionary() const {
  Json event = Json::object();
  auto& members = event.get_ref<Json::object_t&>();
  members.reserve(7 + (rawAttributes.is_object() ? rawAttributes.size() : 0));
  forEachWireMember(*this, [&members](std::string_view key, const auto& value) {
    members.emplace_back(std::string(key), Json(value));
  });
  return event;
}

void KVEventPayload::appendWireLine(std::string& line) const {
  // One serializer appends every key and value to `line`; the separators go in between.
  nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(line), ' ',
                                                Json::error_handler_t::replace);
  const auto text = [&](std::string_view value) {
    if (isPlainText(value)) {
      line += '"';
      line += value;
      line += '"';
    } else {
      serializer.dump(Json(value), false, false, 0);
    }
  };
  bool first = true;
  forEachWireMember(*this, [&](std::string_view key, const auto& value) {
    line += first ? '{' : ',';
    first = false;
    text(key);
    line += ':';
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
      text(value);
    } else if (value.is_string()) {
      text(value.template get_ref<const std::string&>());
    } else {
      serializer.dump(value, false, false, 0);
    }
  });
  line += first ? "{}" : "}";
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

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// One event of the in-house pipeline. Its wire form (toDictionary) is also the element format
// of the events cache file, and payloadFromDictionary reads that form back.
struct KVEventPayload {
  std::string eventName;
  std::string eventUUID;  // upper-case UUID text, made with the event
  int64_t eventTime = 0;  // wall ms
  std::optional<int64_t> duration;
  std::optional<int64_t> levelTime;
  std::optional<int64_t> levelProgress;
  std::optional<std::string> adUnitId;
  Json rawAttributes;  // an object, or null for none

  // A fresh UUID and the typed fields read from the attributes; none for an empty name.
  static std::optional<KVEventPayload> payloadWithName(
      const std::string& name, int64_t eventTime,
      Json attributes);  // payloadWithName:eventTime:attributes:
  // The cache element read back; none unless a dictionary with a non-empty name. The attributes
  // are moved out of `dictionary`, so that a long queue read at start is not copied.
  static std::optional<KVEventPayload> payloadFromDictionary(Json dictionary);

  // "eventName", "eventUuid", "eventTime", the typed fields, then the attributes under their wire
  // keys; typed fields and earlier attributes win over later ones for one wire key.
  Json toDictionary() const;
  // Appends toDictionary() to `out` as the events cache file writes it (compact, invalid UTF-8
  // replaced), written straight from the payload: byte for byte
  // KVEventCacheFile::line(toDictionary()).
  void appendWireLine(std::string& out) const;

  // Pairs with a string key, a present value and an unreserved key; `overrideExisting` decides
  // whether they replace attributes already there.
  void mergeAdditionalAttributes(
      const Json& attributes,
      bool overrideExisting);  // mergeAdditionalAttributes:overrideExisting:
  void removeAttributesForKeys(const std::vector<std::string>& keys);  // removeAttributesForKeys:

  // The 13 keys never taken from the attributes into the event object.
  static bool isReservedKey(std::string_view key);
  // The wire key of an attribute key (snake case to camel case for the 9 mapped keys).
  static std::string wireKeyForAttribute(const std::string& key);
};

}  // namespace orvane

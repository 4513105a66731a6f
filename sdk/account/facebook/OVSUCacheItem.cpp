/*
 * Converts an account to JSON text and back through the dictionary forms of its two members, so
 * that what archive() writes is what unarchive() accepts.
 */
#include "sdk/account/facebook/OVSUCacheItem.h"

#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

using platform::vendors::facebook::FacebookAccessToken;
using platform::vendors::facebook::FacebookProfile;

std::string OVSUCacheItem::archive() const {
  // Starting from an object rather than a null value makes an item with neither member dump as
  // "{}", which reads back as an empty item.
  Json object = Json::object();
  if (profile) object["profile"] = profile->toDictionary();
  if (token) object["token"] = token->toDictionary();
  return object.dump();
}

std::optional<OVSUCacheItem> OVSUCacheItem::unarchive(std::string_view data) {
  // Data from the keychain is outside input: parsed with the depth limit, never trusted.
  if (!KVJSONUtils::isValidJSONData(data)) return std::nullopt;
  const std::optional<Json> object = KVJSONUtils::objectFromJSONData(data);
  if (!object || !object->is_object()) return std::nullopt;
  OVSUCacheItem item;
  if (const Json* profile = KVJSONUtils::member(*object, "profile");
      profile && !profile->is_null()) {
    item.profile = FacebookProfile::fromDictionary(*profile);
    // One unreadable member fails the whole item, so the caller does not mistake a damaged account
    // for one saved without a profile.
    if (!item.profile) return std::nullopt;
  }
  if (const Json* token = KVJSONUtils::member(*object, "token"); token && !token->is_null()) {
    item.token = FacebookAccessToken::fromDictionary(*token);
    if (!item.token) return std::nullopt;
  }
  return item;
}

}  // namespace orvane

#pragma once

#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane {

// The one way to read a member of JSON that came from outside (files, servers, callers): nothing
// throws, and a value that is not an object has no members. The SDK reads through KVJSONUtils,
// which builds on these.

// The member under `key`; null when `object` is not an object or has no such member.
inline const Json* jsonMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The member when it is a string; null otherwise.
inline const std::string* jsonStringMember(const Json& object, std::string_view key) {
  const Json* member = jsonMember(object, key);
  return member && member->is_string() ? &member->get_ref<const std::string&>() : nullptr;
}

}  // namespace orvane

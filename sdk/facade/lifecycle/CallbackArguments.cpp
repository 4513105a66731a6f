#include "sdk/facade/lifecycle/CallbackArguments.h"

#include <stdexcept>

#include "platform/base/Description.h"
#include "platform/base/JsonMember.h"

namespace orvane::lifecycle {

const Json& dataMember(const Json& data, std::string_view key) {
  static const Json kNone;
  if (data.is_null()) return kNone;
  if (!data.is_object()) {
    throw std::invalid_argument("callback data is not a dictionary");
  }
  const Json* member = jsonMember(data, key);
  return member ? *member : kNone;
}

Error errorArgument(const Json& value, std::string_view what) {
  if (auto error = Error::fromDictionary(value)) return *error;
  throw std::invalid_argument(std::string(what) + " holds no error record");
}

std::optional<std::string> textArgument(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return description(value);
}

bool flagArgument(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  return false;
}

}  // namespace orvane::lifecycle

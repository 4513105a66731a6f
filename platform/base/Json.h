#pragma once

#include <nlohmann/json.hpp>

namespace orvane {

// Dictionaries, arrays, numbers, strings and null. Members keep the order in which they were
// inserted or parsed, so written JSON follows the order a wire format fixes.
using Json = nlohmann::ordered_json;

}  // namespace orvane

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The event-add answer. Unlike the init answer, only code 200 is success here.
struct KVEventAddResponse {
  int64_t code = 0;
  std::string message;              // empty when absent
  std::optional<std::string> data;  // only when the answer's "data" is a string
  std::optional<std::string> traceId;

  bool isSuccess() const { return code == 200; }

  // None unless an object.
  static std::optional<KVEventAddResponse> responseFromDictionary(const Json& dictionary);
  std::string description() const;
};

}  // namespace orvane

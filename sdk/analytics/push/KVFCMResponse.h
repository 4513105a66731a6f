#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The API server's envelope for a push-token upload.
struct KVFCMResponse {
  int64_t code = 0;
  std::string message;
  std::optional<Json> data;
  std::optional<std::string> trace_id;

  // None unless `dictionary` is a dictionary; "code" 0 and "message" "" when missing.
  static std::optional<KVFCMResponse> responseFromDictionary(
      const Json& dictionary);  // responseFromDictionary:
  bool isSuccess() const { return code == 200; }
  std::string description() const;
};

}  // namespace orvane

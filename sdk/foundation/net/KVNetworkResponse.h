#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// What a request of the network utilities brought back, for success and failure alike.
struct KVNetworkResponse {
  std::optional<Json> data;       // the parsed JSON answer
  int64_t statusCode = 0;         // 0 without an HTTP answer
  Json headers = Json::object();  // the answer's header fields
  std::optional<Error> error;
  double duration = 0;  // seconds of the last attempt
  std::string requestID;

  Json toDictionary() const;
};

}  // namespace orvane

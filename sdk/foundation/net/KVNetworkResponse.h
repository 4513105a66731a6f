#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/URLResponse.h"

namespace orvane {

// What a request of the network utilities brought back, for success and failure alike.
struct KVNetworkResponse {
  std::optional<Json> data;       // the parsed JSON answer
  int64_t statusCode = 0;         // 0 without an HTTP answer
  Json headers = Json::object();  // the answer's header fields
  std::optional<Error> error;
  double duration = 0;  // seconds of the last attempt
  std::string requestID;

  // What came back for one request: the status and header fields of the HTTP answer when there
  // was one, with the parsed data or the error.
  static KVNetworkResponse fromAnswer(std::string requestID, double duration,
                                      const std::optional<platform::HTTPURLResponse>& http,
                                      std::optional<Json> data, std::optional<Error> error);

  Json toDictionary() const;
};

}  // namespace orvane

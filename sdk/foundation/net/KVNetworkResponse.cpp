#include "sdk/foundation/net/KVNetworkResponse.h"

namespace orvane {

KVNetworkResponse KVNetworkResponse::fromAnswer(
    std::string requestID, double duration, const std::optional<platform::HTTPURLResponse>& http,
    std::optional<Json> data, std::optional<Error> error) {
  KVNetworkResponse response;
  response.data = std::move(data);
  if (http) {
    response.statusCode = http->statusCode();
    response.headers = http->allHeaderFields().toDictionary();
  }
  response.error = std::move(error);
  response.duration = duration;
  response.requestID = std::move(requestID);
  return response;
}

Json KVNetworkResponse::toDictionary() const {
  Json dictionary = Json::object();
  if (data) dictionary["data"] = *data;
  dictionary["statusCode"] = statusCode;
  dictionary["headers"] = headers;
  if (error) dictionary["error"] = error->toDictionary();
  dictionary["duration"] = duration;
  dictionary["requestID"] = requestID;
  return dictionary;
}

}  // namespace orvane

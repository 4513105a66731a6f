#include "sdk/foundation/net/KVNetworkResponse.h"

namespace orvane {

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

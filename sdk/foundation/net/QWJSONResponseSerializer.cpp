#include "sdk/foundation/net/QWJSONResponseSerializer.h"

#include "sdk/foundation/net/QWHTTPRequestSerializer.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

std::shared_ptr<QWJSONResponseSerializer> QWJSONResponseSerializer::serializer() {
  return std::make_shared<QWJSONResponseSerializer>();
}

std::shared_ptr<QWJSONResponseSerializer> QWJSONResponseSerializer::serializerWithReadingOptions(
    int options) {
  auto made = serializer();
  made->setReadingOptions(options);
  return made;
}

std::optional<Json> QWJSONResponseSerializer::responseObjectForResponse(
    const std::optional<platform::HTTPURLResponse>& response, const std::string& data,
    std::optional<Error>& error) const {
  error.reset();
  if (!validateResponse(response, data, error) || data.empty()) return std::nullopt;

  auto object =
      QWNetworkUtils::objectFromJsonData(data, (readingOptions_ & kReadingFragmentsAllowed) != 0);
  if (!object) {
    error =
        Error::withUnderlying(QWNetworkErrorDomain, QWNetworkErrorSerialization,
                              "JSON deserialization failed", KVJSONUtils::unreadableJSONError());
    return std::nullopt;
  }
  if (removesKeysWithNullValues_ && object->is_object()) {
    for (auto it = object->begin(); it != object->end();) {
      it = it->is_null() ? object->erase(it) : std::next(it);
    }
  }
  return object;
}

}  // namespace orvane

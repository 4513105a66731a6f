/*
 * Judges an answer by its status code and then its MIME type, against two sets that callers can
 * replace, and reports the first mismatch as an error. The body is returned whatever the verdict,
 * so a caller must look at the error and not only at the result.
 */
#include "sdk/foundation/net/QWHTTPResponseSerializer.h"

#include "platform/base/format.h"
#include "sdk/foundation/net/QWHTTPRequestSerializer.h"

namespace orvane {

QWHTTPResponseSerializer::QWHTTPResponseSerializer()
    : acceptableContentTypes_(
          {"application/json", "text/json", "text/javascript", "text/plain", "text/html"}) {
  for (int64_t code = 200; code <= 299; ++code) acceptableStatusCodes_.insert(code);
}

std::shared_ptr<QWHTTPResponseSerializer> QWHTTPResponseSerializer::serializer() {
  return std::make_shared<QWHTTPResponseSerializer>();
}

bool QWHTTPResponseSerializer::validateResponse(
    const std::optional<platform::HTTPURLResponse>& response, const std::string& /*data*/,
    std::optional<Error>& error) const {
  // With no response there is nothing to judge, and the error is left as it came.
  if (!response) return true;
  const std::string& url = response->URL().absoluteString();
  if (!acceptableStatusCodes_.contains(response->statusCode())) {
    error = Error::withDescription(QWNetworkErrorDomain, response->statusCode(),
                                   format("unacceptable status code: %ld", response->statusCode()));
    error->userInfo[NSURLErrorFailingURLStringErrorKey] = url;
  }
  const auto& mime = response->MIMEType();
  // The test of error keeps a status failure from being overwritten: a 404 sent as application/xml
  // is reported as 404.
  if (!error && mime && !acceptableContentTypes_.contains(*mime)) {
    error = Error::withDescription(QWNetworkErrorDomain, QWNetworkErrorSerialization,
                                   format("unacceptable content type: %@", *mime));
    error->userInfo[NSURLErrorFailingURLStringErrorKey] = url;
  }
  return !error;
}

std::optional<Json> QWHTTPResponseSerializer::responseObjectForResponse(
    const std::optional<platform::HTTPURLResponse>& response, const std::string& data,
    std::optional<Error>& error) const {
  error.reset();
  validateResponse(response, data, error);
  return Json(data);
}

}  // namespace orvane

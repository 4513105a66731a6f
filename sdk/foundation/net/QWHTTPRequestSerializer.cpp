#include "sdk/foundation/net/QWHTTPRequestSerializer.h"

#include "sdk/foundation/net/QWNetworkUtils.h"

namespace orvane {

QWHTTPRequestSerializer::QWHTTPRequestSerializer()
    : acceptableContentTypes_(
          {"application/json", "text/json", "text/javascript", "text/plain", "text/html"}) {}

std::shared_ptr<QWHTTPRequestSerializer> QWHTTPRequestSerializer::serializer() {
  return std::make_shared<QWHTTPRequestSerializer>();
}

std::shared_ptr<QWHTTPRequestSerializer> QWHTTPRequestSerializer::copy() const {
  return std::shared_ptr<QWHTTPRequestSerializer>(new QWHTTPRequestSerializer(*this));
}

void QWHTTPRequestSerializer::setValue(std::optional<std::string_view> value,
                                       std::string_view field) {
  headers_.set(field, value);
}

std::optional<std::string> QWHTTPRequestSerializer::valueForHTTPHeaderField(
    std::string_view field) const {
  return headers_.value(field);
}

bool QWHTTPRequestSerializer::hasParameters(const Json& parameters) {
  return !parameters.is_null() && !parameters.is_discarded();
}

std::optional<platform::URLRequest> QWHTTPRequestSerializer::baseRequest(
    const std::string& method, const std::string& URLString, std::optional<Error>& error) const {
  auto url = platform::URL::withString(URLString);
  if (!url) {
    error = Error::withDescription(QWNetworkErrorDomain, QWNetworkErrorInvalidURL, "Invalid URL");
    error->userInfo[NSURLErrorFailingURLStringErrorKey] = URLString;
    return std::nullopt;
  }
  platform::URLRequest request(std::move(*url));
  request.setHTTPMethod(method);
  request.setTimeoutInterval(timeoutInterval_);
  request.setCachePolicy(cachePolicy_);
  request.setAllHTTPHeaderFields(headers_);
  return request;
}

std::optional<platform::URLRequest> QWHTTPRequestSerializer::requestWithMethod(
    const std::string& method, const std::string& URLString, const Json& parameters,
    std::optional<Error>& error) const {
  error.reset();
  auto request = baseRequest(method, URLString, error);
  if (!request || !hasParameters(parameters)) return request;

  const std::string query = QWNetworkUtils::queryStringFromParameters(parameters);
  if (method == "GET" && parameters.is_object()) {
    if (query.empty()) return request;
    const std::string& absolute = request->URL()->absoluteString();
    // The strict encoding keeps the joined text a valid query, so the URL still parses.
    auto withQuery = platform::URL::withString(
        absolute + (absolute.find('?') == std::string::npos ? "?" : "&") + query);
    if (!withQuery) {
      error = Error::withDescription(QWNetworkErrorDomain, QWNetworkErrorInvalidURL, "Invalid URL");
      return std::nullopt;
    }
    request->setURL(std::move(*withQuery));
    return request;
  }
  request->setHTTPBody(query);
  request->setValue("application/x-www-form-urlencoded", "Content-Type");
  return request;
}

}  // namespace orvane

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Json.h"
#include "platform/system/URL.h"

namespace orvane::platform {

// HTTP header fields: names compared without regard to case, the first spelling kept, in the
// order first set. A name that is not an HTTP token, or a value holding CR, LF or NUL, is
// refused (ignored), so no caller's text can add a header line or split a request.
class HTTPHeaderFields {
 public:
  std::optional<std::string> value(std::string_view name) const;
  // None removes the field.
  void set(std::string_view name, std::optional<std::string_view> value);
  // Appends to an existing value with ", ", as the platform does.
  void add(std::string_view name, std::string_view value);
  bool contains(std::string_view name) const { return value(name).has_value(); }
  bool empty() const { return fields_.empty(); }

  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  // Name → value, as a dictionary.
  Json toDictionary() const;
  // String members only; the others are skipped.
  static HTTPHeaderFields fromDictionary(const Json& dictionary);

  static bool isValidName(std::string_view name);
  static bool isValidValue(std::string_view value);

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// The cache policies of a request (NSURLRequestCachePolicy).
enum URLRequestCachePolicy : int {
  NSURLRequestUseProtocolCachePolicy = 0,
  NSURLRequestReloadIgnoringLocalCacheData = 1,
  NSURLRequestReturnCacheDataElseLoad = 2,
  NSURLRequestReturnCacheDataDontLoad = 3,
  NSURLRequestReloadIgnoringLocalAndRemoteCacheData = 4,
  NSURLRequestReloadRevalidatingCacheData = 5,
};

// A URL load request (the mutable form; a copy is a value). The method defaults to "GET", the
// time-out to 60 s and the cache policy to the protocol's own. A session applies its
// configuration's time-out and cache policy to a request that did not set its own (see
// URLSession).
class URLRequest {
 public:
  static constexpr double kDefaultTimeoutInterval = 60.0;

  URLRequest() = default;
  explicit URLRequest(platform::URL url) : url_(std::move(url)) {}
  // requestWithURL:cachePolicy:timeoutInterval:
  URLRequest(platform::URL url, int cachePolicy, double timeoutInterval);

  const std::optional<platform::URL>& URL() const { return url_; }
  void setURL(std::optional<platform::URL> url) { url_ = std::move(url); }

  const std::string& HTTPMethod() const { return method_; }
  // Empty text restores "GET".
  void setHTTPMethod(std::string method);

  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const {
    return headers_.value(field);
  }
  // setValue:forHTTPHeaderField: — none removes the field.
  void setValue(std::optional<std::string_view> value, std::string_view field) {
    headers_.set(field, value);
  }
  // addValue:forHTTPHeaderField:
  void addValue(std::string_view value, std::string_view field) { headers_.add(field, value); }
  const HTTPHeaderFields& allHTTPHeaderFields() const { return headers_; }
  void setAllHTTPHeaderFields(HTTPHeaderFields headers) { headers_ = std::move(headers); }

  const std::optional<std::string>& HTTPBody() const { return body_; }
  void setHTTPBody(std::optional<std::string> body) { body_ = std::move(body); }

  double timeoutInterval() const { return timeout_.value_or(kDefaultTimeoutInterval); }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }
  bool hasTimeoutInterval() const { return timeout_.has_value(); }

  int cachePolicy() const { return cachePolicy_.value_or(NSURLRequestUseProtocolCachePolicy); }
  void setCachePolicy(int policy) { cachePolicy_ = policy; }
  bool hasCachePolicy() const { return cachePolicy_.has_value(); }

 private:
  std::optional<platform::URL> url_;
  std::string method_ = "GET";
  HTTPHeaderFields headers_;
  std::optional<std::string> body_;
  std::optional<double> timeout_;
  std::optional<int> cachePolicy_;
};

}  // namespace orvane::platform

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/system/URL.h"
#include "platform/system/URLRequest.h"

namespace orvane::platform {

// The answer of an HTTP server to one request (every response of this URL-loading system is an
// HTTP one). For a followed redirect, URL() is the last URL and the fields are the last answer's.
class HTTPURLResponse {
 public:
  // initWithURL:statusCode:HTTPVersion:headerFields:
  HTTPURLResponse(platform::URL url, int64_t statusCode, std::string HTTPVersion,
                  HTTPHeaderFields headerFields);

  const platform::URL& URL() const { return url_; }
  int64_t statusCode() const { return statusCode_; }
  const std::string& HTTPVersion() const { return version_; }
  const HTTPHeaderFields& allHeaderFields() const { return headers_; }
  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const {
    return headers_.value(field);
  }

  // Content-Type without its parameters, lower-cased; none without the field.
  const std::optional<std::string>& MIMEType() const { return mimeType_; }
  // The "charset" parameter of Content-Type, unquoted and lower-cased.
  const std::optional<std::string>& textEncodingName() const { return encoding_; }
  // Content-Length, or -1 when the server did not say (or said something that is not a length).
  int64_t expectedContentLength() const { return expectedLength_; }

 private:
  platform::URL url_;
  int64_t statusCode_;
  std::string version_;
  HTTPHeaderFields headers_;
  std::optional<std::string> mimeType_;
  std::optional<std::string> encoding_;
  int64_t expectedLength_ = -1;
};

}  // namespace orvane::platform

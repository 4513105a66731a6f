#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/URLRequest.h"

namespace orvane {

// The session layer's error domain and codes.
inline constexpr char QWNetworkErrorDomain[] = "QWNetworkErrorDomain";
enum : int64_t {
  QWNetworkErrorInvalidURL = -1000,
  QWNetworkErrorSerialization = -1002,
};

// Builds form-encoded requests: a GET carries its parameters as the query, every other method as
// an "application/x-www-form-urlencoded" body. Keys and values are percent-encoded with the strict
// RFC 3986 rule, so "&", "=", "+", "/" and "?" inside a value reach the server as written.
//
// A value type: the session manager copies it for each request, so a request never sees a change
// made while it is built. Not safe for concurrent mutation; install a changed copy instead.
class QWHTTPRequestSerializer {
 public:
  QWHTTPRequestSerializer();
  virtual ~QWHTTPRequestSerializer() = default;

  static std::shared_ptr<QWHTTPRequestSerializer> serializer();
  // The copy carries time-out, cache policy, headers and content types.
  virtual std::shared_ptr<QWHTTPRequestSerializer> copy() const;

  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
  int cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(int policy) { cachePolicy_ = policy; }
  const std::set<std::string>& acceptableContentTypes() const { return acceptableContentTypes_; }
  void setAcceptableContentTypes(std::set<std::string> types) {
    acceptableContentTypes_ = std::move(types);
  }

  // setValue:forHTTPHeaderField: — none removes the field.
  void setValue(std::optional<std::string_view> value, std::string_view field);
  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
  const platform::HTTPHeaderFields& HTTPRequestHeaders() const { return headers_; }

  // requestWithMethod:URLString:parameters:error: — none (and `error` set) when the URL text is
  // not a URL or the body cannot be written. Null or discarded parameters mean none.
  virtual std::optional<platform::URLRequest> requestWithMethod(const std::string& method,
                                                                const std::string& URLString,
                                                                const Json& parameters,
                                                                std::optional<Error>& error) const;

 protected:
  QWHTTPRequestSerializer(const QWHTTPRequestSerializer&) = default;
  // The request with method, time-out, cache policy and headers, or none for a bad URL.
  std::optional<platform::URLRequest> baseRequest(const std::string& method,
                                                  const std::string& URLString,
                                                  std::optional<Error>& error) const;
  static bool hasParameters(const Json& parameters);

 private:
  double timeoutInterval_ = 15.0;
  int cachePolicy_ = platform::NSURLRequestUseProtocolCachePolicy;
  platform::HTTPHeaderFields headers_;
  std::set<std::string> acceptableContentTypes_;
};

}  // namespace orvane

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/URL.h"
#include "sdk/foundation/net/QWURLSessionManager.h"

namespace orvane {

// A session manager with a base URL and one call per HTTP method. It uses the JSON serializers
// for requests and answers. Own it through a shared_ptr (manager() or std::make_shared).
class QWHTTPSessionManager : public QWURLSessionManager {
 public:
  using Progress = std::function<void(double fractionCompleted)>;  // never called

  // initWithBaseURL:sessionConfiguration: and its shorter forms.
  QWHTTPSessionManager();
  explicit QWHTTPSessionManager(std::optional<platform::URL> baseURL);
  QWHTTPSessionManager(std::optional<platform::URL> baseURL,
                       const std::optional<platform::URLSessionConfiguration>& configuration);

  // No base URL.
  static std::shared_ptr<QWHTTPSessionManager> manager();

  const std::optional<platform::URL>& baseURL() const { return baseURL_; }

  // A string not beginning with "http" is resolved against the base URL when there is one;
  // otherwise it is used as given.
  std::string URLStringWithPath(const std::string& path) const;

  // dataTaskWithHTTPMethod:URLString:parameters:headers:success:failure: — the started task, or
  // null when the request cannot be built (failure then gets a null task on the main queue).
  // `headers` is a dictionary; its string members are set on a copy of the request serializer.
  std::shared_ptr<DataTask> dataTaskWithHTTPMethod(const std::string& method,
                                                   const std::string& URLString,
                                                   const Json& parameters, const Json& headers,
                                                   Success success, Failure failure);

  std::shared_ptr<DataTask> GET(
      const std::string& URLString, const Json& parameters, const Json& headers,
      const Progress& progress, Success success,
      Failure failure);  // GET:parameters:headers:progress:success:failure:
  std::shared_ptr<DataTask> POST(
      const std::string& URLString, const Json& parameters, const Json& headers,
      const Progress& progress, Success success,
      Failure failure);  // POST:parameters:headers:progress:success:failure:
  std::shared_ptr<DataTask> PUT(const std::string& URLString, const Json& parameters,
                                const Json& headers, Success success,
                                Failure failure);  // PUT:parameters:headers:success:failure:
  std::shared_ptr<DataTask> DELETE(const std::string& URLString, const Json& parameters,
                                   const Json& headers, Success success,
                                   Failure failure);  // DELETE:parameters:headers:success:failure:
  std::shared_ptr<DataTask> PATCH(const std::string& URLString, const Json& parameters,
                                  const Json& headers, Success success,
                                  Failure failure);  // PATCH:parameters:headers:success:failure:

 private:
  std::optional<platform::URL> baseURL_;
};

}  // namespace orvane

/*
 * Turns one HTTP call into a started task: the address is resolved against the base URL, the
 * installed request serializer builds the request, and the base class makes the task that reports
 * through success or failure. The calls named after HTTP methods differ only in the method name
 * they pass on to dataTaskWithHTTPMethod. Headers given with one call go onto a copy of the
 * serializer, so they do not carry over into later calls.
 */
#include "sdk/foundation/net/QWHTTPSessionManager.h"

#include <utility>

#include "platform/base/Description.h"
#include "platform/base/format.h"
#include "platform/dispatch/Dispatch.h"
#include "sdk/foundation/net/QWJSONRequestSerializer.h"
#include "sdk/foundation/net/QWJSONResponseSerializer.h"
#include "sdk/foundation/net/QWNetworkUtils.h"

namespace orvane {

QWHTTPSessionManager::QWHTTPSessionManager() : QWHTTPSessionManager(std::nullopt, std::nullopt) {}

QWHTTPSessionManager::QWHTTPSessionManager(std::optional<platform::URL> baseURL)
    : QWHTTPSessionManager(std::move(baseURL), std::nullopt) {}

QWHTTPSessionManager::QWHTTPSessionManager(
    std::optional<platform::URL> baseURL,
    const std::optional<platform::URLSessionConfiguration>& configuration)
    : QWURLSessionManager(configuration), baseURL_(std::move(baseURL)) {
  // These are only the starting serializers; setting others later changes how the following
  // requests are built and their answers read.
  setRequestSerializer(QWJSONRequestSerializer::serializer());
  setResponseSerializer(QWJSONResponseSerializer::serializer());
}

std::shared_ptr<QWHTTPSessionManager> QWHTTPSessionManager::manager() {
  return std::make_shared<QWHTTPSessionManager>();
}

std::string QWHTTPSessionManager::URLStringWithPath(const std::string& path) const {
  if (!baseURL_ || path.starts_with("http")) return path;
  if (auto resolved = platform::URL::withString(path, *baseURL_)) {
    return resolved->absoluteString();
  }
  return path;
}

std::shared_ptr<QWHTTPSessionManager::DataTask> QWHTTPSessionManager::dataTaskWithHTTPMethod(
    const std::string& method, const std::string& URLString, const Json& parameters,
    const Json& headers, Success success, Failure failure) {
  // The installed serializer is never changed in place; a request with headers of its own builds
  // from a copy.
  std::shared_ptr<QWHTTPRequestSerializer> serializer = requestSerializer();
  bool copied = false;
  if (headers.is_object()) {
    for (const auto& [name, value] : headers.items()) {
      if (!value.is_string()) continue;
      // exchange returns the old flag, so the first string header makes the copy and later ones
      // reuse it. With no string header the installed serializer is used directly.
      if (!std::exchange(copied, true)) serializer = serializer->copy();
      serializer->setValue(value.get<std::string>(), name);
    }
  }
  std::optional<Error> error;
  auto request =
      serializer->requestWithMethod(method, URLStringWithPath(URLString), parameters, error);
  if (!request) {
    if (failure) {
      // Posting to the queue, even when already on the main thread, keeps failure from running
      // inside this call. The callback is moved away here, which is fine because this branch
      // returns before the later use of it.
      platform::dispatch::mainQueue().async(
          [failure = std::move(failure), error = error.value_or(Error())] {
            failure(nullptr, error);
          });
    }
    return nullptr;
  }
  if (isLoggingEnabled()) {
    log(__func__, __LINE__, "=== Request Start ===");
    log(__func__, __LINE__, format("Method: %@", method));
    // The query of a GET carries its parameters, so the URL is masked here just as the parameters
    // and headers are below.
    log(__func__, __LINE__,
        format("URL: %@", QWNetworkUtils::redactedURLForLogging(request->URL()->absoluteString())));
    if (!parameters.is_null() && !parameters.is_discarded()) {
      log(__func__, __LINE__,
          format("Parameters: %@", QWNetworkUtils::dumpTextForObject(parameters)));
    }
    if (headers.is_object() && !headers.empty()) {
      log(__func__, __LINE__, format("Headers: %@", QWNetworkUtils::dumpTextForObject(headers)));
    }
    log(__func__, __LINE__, "=== Request End ===");
  }
  auto task = dataTaskWithRequest(*request, std::move(success), std::move(failure));
  // The task is already running when the caller receives it, so the caller must not wait for a
  // chance to start it.
  task->resume();
  return task;
}

std::shared_ptr<QWHTTPSessionManager::DataTask> QWHTTPSessionManager::GET(
    const std::string& URLString, const Json& parameters, const Json& headers, const Progress&,
    Success success, Failure failure) {
  return dataTaskWithHTTPMethod("GET", URLString, parameters, headers, std::move(success),
                                std::move(failure));
}

std::shared_ptr<QWHTTPSessionManager::DataTask> QWHTTPSessionManager::POST(
    const std::string& URLString, const Json& parameters, const Json& headers, const Progress&,
    Success success, Failure failure) {
  return dataTaskWithHTTPMethod("POST", URLString, parameters, headers, std::move(success),
                                std::move(failure));
}

std::shared_ptr<QWHTTPSessionManager::DataTask> QWHTTPSessionManager::PUT(
    const std::string& URLString, const Json& parameters, const Json& headers, Success success,
    Failure failure) {
  return dataTaskWithHTTPMethod("PUT", URLString, parameters, headers, std::move(success),
                                std::move(failure));
}

std::shared_ptr<QWHTTPSessionManager::DataTask> QWHTTPSessionManager::DELETE(
    const std::string& URLString, const Json& parameters, const Json& headers, Success success,
    Failure failure) {
  // Parameters travel as they do for POST, in the body; only GET puts a dictionary into the query.
  return dataTaskWithHTTPMethod("DELETE", URLString, parameters, headers, std::move(success),
                                std::move(failure));
}

std::shared_ptr<QWHTTPSessionManager::DataTask> QWHTTPSessionManager::PATCH(
    const std::string& URLString, const Json& parameters, const Json& headers, Success success,
    Failure failure) {
  return dataTaskWithHTTPMethod("PATCH", URLString, parameters, headers, std::move(success),
                                std::move(failure));
}

}  // namespace orvane

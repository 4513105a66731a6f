#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/format.h"
#include "sdk/foundation/net/KVNetworkResponse.h"

namespace orvane {

// The network utilities' own log. Each line goes through the logger when its level is on, and
// the utilities' shared instance keeps the last kCapacity of them for exportNetworkLogs. The lines
// that verbose logging adds over a request's life are written here, so that the request code
// reads as the request. Safe from any thread.
class KVNetworkRequestLog {
 public:
  static constexpr size_t kCapacity = 1000;

  template <class... Args>
  static void note(uint64_t level, uint64_t tag, const char* format, const Args&... args) {
    if (!willLog(level)) return;
    write(level, tag, orvane::format(format, args...));
  }
  // Whether a line of that level reaches the logger.
  static bool willLog(uint64_t level);

  // A dictionary of parameters as the lines show it; `none` for null.
  static std::string parametersText(const Json& parameters, const char* none);

  // The verbose lines of one request: its start (method, URL, parameters, the session's default
  // header fields and the request's own), its JSON-post start, its success and its final failure.
  static void requestStarted(const std::string& method, const std::string& url,
                             const std::string& requestID, const Json& parameters,
                             const Json& defaultHeaders, const Json& headers);
  static void jsonRequestStarted(const std::string& url, const std::string& requestID,
                                 const Json& parameters);
  static void requestSucceeded(const std::string& method, const std::string& url,
                               const KVNetworkResponse& response);
  static void requestFailed(const std::string& method, const std::string& url,
                            const std::string& message, const Error& error,
                            const KVNetworkResponse& response);

  // The kept lines, oldest first, each ending in a line feed.
  void collect(const std::string& line);
  std::string collectedText() const;

 private:
  static void write(uint64_t level, uint64_t tag, std::string message);

  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
};

}  // namespace orvane

#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/base/SharedInstance.h"
#include "platform/system/URLRequest.h"
#include "platform/system/URLResponse.h"

namespace orvane::platform {

// One stored answer.
struct CachedURLResponse {
  enum StoragePolicy : int { Allowed = 0, AllowedInMemoryOnly = 1, NotAllowed = 2 };

  HTTPURLResponse response;
  std::string data;
  int storagePolicy = Allowed;
};

// The URL cache: a small in-memory store of answers keyed by the request's absolute URL. Nothing
// is written to disk, so currentDiskUsage() is always 0 while diskCapacity is only recorded.
// currentMemoryUsage() counts the stored bodies and header texts; storing beyond memoryCapacity
// evicts the least recently used entries first, and an answer larger than a twentieth of the
// capacity is not kept at all. A capacity of 0 keeps nothing. Safe from any thread.
//
// The session stores the answers of successful GET requests (status 200, no "no-store" in
// Cache-Control) and reads them back only for the policies that ask for cached data (see
// URLSession).
class URLCache : public std::enable_shared_from_this<URLCache>, public SharedInstance<URLCache> {
 public:
  static constexpr int64_t kDefaultMemoryCapacity = 512 * 1000;
  static constexpr int64_t kDefaultDiskCapacity = 10 * 1000 * 1000;

  // The shared instance (through Singletons; reset at teardown).
  static URLCache& sharedURLCache();

  URLCache() : URLCache(kDefaultMemoryCapacity, kDefaultDiskCapacity) {}
  // initWithMemoryCapacity:diskCapacity:diskPath:
  URLCache(int64_t memoryCapacity, int64_t diskCapacity);

  int64_t memoryCapacity() const;
  void setMemoryCapacity(int64_t bytes);
  int64_t diskCapacity() const;
  void setDiskCapacity(int64_t bytes);
  int64_t currentMemoryUsage() const;
  int64_t currentDiskUsage() const { return 0; }

  // storeCachedResponse:forRequest: — a request without a URL, or a NotAllowed answer, is not
  // stored.
  void storeCachedResponse(CachedURLResponse cachedResponse, const URLRequest& request);
  std::optional<CachedURLResponse> cachedResponseForRequest(const URLRequest& request);
  void removeCachedResponseForRequest(const URLRequest& request);
  void removeAllCachedResponses();

 private:
  struct Entry {
    std::string key;
    CachedURLResponse value;
    int64_t cost = 0;
  };

  void evictLocked();

  mutable std::mutex mutex_;
  int64_t memoryCapacity_;
  int64_t diskCapacity_;
  int64_t usage_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace orvane::platform

#include "platform/system/URLCache.h"

#include <algorithm>
#include <utility>

namespace orvane::platform {
namespace {

std::optional<std::string> keyFor(const URLRequest& request) {
  if (!request.URL()) return std::nullopt;
  return request.URL()->absoluteString();
}

int64_t costOf(const CachedURLResponse& cached) {
  int64_t cost = static_cast<int64_t>(cached.data.size());
  for (const auto& [name, value] : cached.response.allHeaderFields().fields()) {
    cost += static_cast<int64_t>(name.size() + value.size());
  }
  return cost;
}

}  // namespace

URLCache& URLCache::sharedURLCache() { return ref(); }

URLCache::URLCache(int64_t memoryCapacity, int64_t diskCapacity)
    : memoryCapacity_(std::max<int64_t>(memoryCapacity, 0)),
      diskCapacity_(std::max<int64_t>(diskCapacity, 0)) {}

int64_t URLCache::memoryCapacity() const {
  std::lock_guard lock(mutex_);
  return memoryCapacity_;
}

void URLCache::setMemoryCapacity(int64_t bytes) {
  std::lock_guard lock(mutex_);
  memoryCapacity_ = std::max<int64_t>(bytes, 0);
  evictLocked();
}

int64_t URLCache::diskCapacity() const {
  std::lock_guard lock(mutex_);
  return diskCapacity_;
}

void URLCache::setDiskCapacity(int64_t bytes) {
  std::lock_guard lock(mutex_);
  diskCapacity_ = std::max<int64_t>(bytes, 0);
}

int64_t URLCache::currentMemoryUsage() const {
  std::lock_guard lock(mutex_);
  return usage_;
}

void URLCache::storeCachedResponse(CachedURLResponse cachedResponse, const URLRequest& request) {
  const auto key = keyFor(request);
  if (!key || cachedResponse.storagePolicy == CachedURLResponse::NotAllowed) return;
  const int64_t cost = costOf(cachedResponse);
  std::lock_guard lock(mutex_);
  if (auto found = index_.find(*key); found != index_.end()) {
    usage_ -= found->second->cost;
    entries_.erase(found->second);
    index_.erase(found);
  }
  // Large answers would push out everything else for one entry.
  if (cost > memoryCapacity_ / 20) return;
  entries_.push_front(Entry{*key, std::move(cachedResponse), cost});
  index_[*key] = entries_.begin();
  usage_ += cost;
  evictLocked();
}

std::optional<CachedURLResponse> URLCache::cachedResponseForRequest(const URLRequest& request) {
  const auto key = keyFor(request);
  if (!key) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto found = index_.find(*key);
  if (found == index_.end()) return std::nullopt;
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->value;
}

void URLCache::removeCachedResponseForRequest(const URLRequest& request) {
  const auto key = keyFor(request);
  if (!key) return;
  std::lock_guard lock(mutex_);
  const auto found = index_.find(*key);
  if (found == index_.end()) return;
  usage_ -= found->second->cost;
  entries_.erase(found->second);
  index_.erase(found);
}

void URLCache::removeAllCachedResponses() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  index_.clear();
  usage_ = 0;
}

void URLCache::evictLocked() {
  while (usage_ > memoryCapacity_ && !entries_.empty()) {
    usage_ -= entries_.back().cost;
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
}

}  // namespace orvane::platform

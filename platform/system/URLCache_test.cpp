#include "platform/system/URLCache.h"

#include <gtest/gtest.h>

#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

URLRequest requestFor(const std::string& text) { return URLRequest(*URL::withString(text)); }

CachedURLResponse answer(const std::string& text, std::string body) {
  return CachedURLResponse{
      .response = HTTPURLResponse(*URL::withString(text), 200, "HTTP/1.1", HTTPHeaderFields()),
      .data = std::move(body)};
}

class URLCacheTest : public test::OrvaneTest {};

TEST_F(URLCacheTest, StoresReadsAndRemovesEverything) {
  URLCache cache(10000, 0);
  cache.storeCachedResponse(answer("http://h/a", "alpha"), requestFor("http://h/a"));
  cache.storeCachedResponse(answer("http://h/b", "beta"), requestFor("http://h/b"));
  EXPECT_EQ(cache.currentMemoryUsage(), 9);
  EXPECT_EQ(cache.currentDiskUsage(), 0);
  ASSERT_TRUE(cache.cachedResponseForRequest(requestFor("http://h/a")).has_value());
  EXPECT_EQ(cache.cachedResponseForRequest(requestFor("http://h/a"))->data, "alpha");
  EXPECT_FALSE(cache.cachedResponseForRequest(requestFor("http://h/a?x=1")).has_value());

  cache.removeCachedResponseForRequest(requestFor("http://h/a"));
  EXPECT_FALSE(cache.cachedResponseForRequest(requestFor("http://h/a")).has_value());
  EXPECT_EQ(cache.currentMemoryUsage(), 4);

  cache.removeAllCachedResponses();
  EXPECT_FALSE(cache.cachedResponseForRequest(requestFor("http://h/b")).has_value());
  EXPECT_EQ(cache.currentMemoryUsage(), 0);
}

TEST_F(URLCacheTest, KeepsWithinItsCapacityDroppingTheLeastRecentlyUsed) {
  URLCache cache(200, 0);  // entries of at most 10 bytes
  for (const char* name : {"a", "b", "c"}) {
    const std::string text = std::string("http://h/") + name;
    cache.storeCachedResponse(answer(text, std::string(10, 'x')), requestFor(text));
  }
  cache.storeCachedResponse(answer("http://h/big", std::string(11, 'x')),
                            requestFor("http://h/big"));
  EXPECT_FALSE(cache.cachedResponseForRequest(requestFor("http://h/big")).has_value());

  cache.cachedResponseForRequest(requestFor("http://h/a"));  // a is now the most recent
  cache.setMemoryCapacity(20);
  EXPECT_TRUE(cache.cachedResponseForRequest(requestFor("http://h/a")).has_value());
  EXPECT_TRUE(cache.cachedResponseForRequest(requestFor("http://h/c")).has_value());
  EXPECT_FALSE(cache.cachedResponseForRequest(requestFor("http://h/b")).has_value());

  auto refused = answer("http://h/n", "n");
  refused.storagePolicy = CachedURLResponse::NotAllowed;
  cache.storeCachedResponse(refused, requestFor("http://h/n"));
  cache.storeCachedResponse(answer("http://h/u", "u"), URLRequest());
  EXPECT_FALSE(cache.cachedResponseForRequest(requestFor("http://h/n")).has_value());
  EXPECT_EQ(cache.currentMemoryUsage(), 20);
}

TEST_F(URLCacheTest, TheSharedCacheIsOneInstanceWithThePlatformCapacities) {
  URLCache& shared = URLCache::sharedURLCache();
  EXPECT_EQ(&shared, &URLCache::sharedURLCache());
  EXPECT_EQ(shared.memoryCapacity(), URLCache::kDefaultMemoryCapacity);
  EXPECT_EQ(shared.diskCapacity(), URLCache::kDefaultDiskCapacity);
}

}  // namespace
}  // namespace orvane::platform

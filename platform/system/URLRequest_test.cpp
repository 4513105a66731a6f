/*
 * Checks how a request stores header fields and how a response interprets them, without touching
 * the network. Two tests write fields through the setters or a JSON dictionary and read them back.
 * The last one builds responses directly from header fields and compares the parsed values. Each
 * test makes its own objects, so their order doesn't matter.
 */
#include "platform/system/URLRequest.h"

#include <gtest/gtest.h>

#include "platform/system/URLResponse.h"

namespace orvane::platform {
namespace {

// The result is dereferenced unchecked, so the text has to be a URL that parses.
URL url(const char* text) { return *URL::withString(text); }

TEST(URLRequestTest, DefaultsAndHeaderNamesWithoutRegardToCase) {
  URLRequest request(url("https://h/x"));
  EXPECT_EQ(request.HTTPMethod(), "GET");
  EXPECT_EQ(request.timeoutInterval(), 60.0);
  EXPECT_FALSE(request.hasTimeoutInterval());
  EXPECT_EQ(request.cachePolicy(), NSURLRequestUseProtocolCachePolicy);
  EXPECT_FALSE(request.HTTPBody().has_value());

  request.setValue("application/json", "Content-Type");
  // Replaces the value under the same field, yet the first spelling of the name stays, as the
  // check of the front field shows.
  request.setValue("text/plain", "content-type");
  request.addValue("a", "Accept");
  request.addValue("b", "ACCEPT");
  EXPECT_EQ(request.valueForHTTPHeaderField("CONTENT-TYPE"), "text/plain");
  EXPECT_EQ(request.valueForHTTPHeaderField("accept"), "a, b");
  EXPECT_EQ(request.allHTTPHeaderFields().fields().front().first, "Content-Type");
  EXPECT_EQ(request.allHTTPHeaderFields().toDictionary(),
            Json({{"Content-Type", "text/plain"}, {"Accept", "a, b"}}));
  // An empty optional removes the field, again whatever the case of its name.
  request.setValue(std::nullopt, "content-TYPE");
  EXPECT_FALSE(request.valueForHTTPHeaderField("Content-Type").has_value());

  request.setHTTPMethod("");
  EXPECT_EQ(request.HTTPMethod(), "GET");
}

TEST(URLRequestTest, RefusesHeaderTextThatCouldSplitTheRequest) {
  URLRequest request(url("https://h/x"));
  request.setValue("a\r\nX-Injected: 1", "X-Test");
  request.setValue("v", "X Bad");
  request.setValue("v", "X-Bad\r\n");
  request.setValue("v", "");
  request.addValue("a\nb", "X-Test");
  // One check covers all five calls: a refused value must leave no field behind, not even an empty
  // one.
  EXPECT_TRUE(request.allHTTPHeaderFields().empty());

  // Only the string without line breaks survives: the number 2 is dropped, not turned into "2".
  const auto headers = HTTPHeaderFields::fromDictionary(
      Json({{"X-Ok", "1"}, {"X-Number", 2}, {"X-Null", nullptr}, {"X-Bad", "a\rb"}}));
  EXPECT_EQ(headers.toDictionary(), Json({{"X-Ok", "1"}}));
  EXPECT_TRUE(HTTPHeaderFields::fromDictionary(Json::array({1, 2})).empty());
}

TEST(HTTPURLResponseTest, ReadsTypeEncodingAndLengthFromTheHeaders) {
  struct Case {
    std::optional<std::string> contentType;
    std::optional<std::string> contentLength;
    std::optional<std::string> mime;
    std::optional<std::string> encoding;
    int64_t length;
  };
  // An empty content type gives no MIME type, just like a missing one. The last three lengths fail
  // for different reasons: negative, trailing letters, and too large for 64 bits.
  const Case cases[] = {
      {"application/json; charset=UTF-8", "12", "application/json", "utf-8", 12},
      {"Text/HTML", {}, "text/html", {}, -1},
      {" text/plain ;format=flowed; charset=\"ISO-8859-1\"", "0", "text/plain", "iso-8859-1", 0},
      {"", "-5", {}, {}, -1},
      {{}, "12abc", {}, {}, -1},
      {{}, "99999999999999999999999", {}, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType.value_or("(none)"));
    HTTPHeaderFields headers;
    if (c.contentType) headers.set("content-type", *c.contentType);
    if (c.contentLength) headers.set("Content-Length", *c.contentLength);
    const HTTPURLResponse response(url("http://h/"), 200, "HTTP/1.1", headers);
    EXPECT_EQ(response.MIMEType(), c.mime);
    EXPECT_EQ(response.textEncodingName(), c.encoding);
    EXPECT_EQ(response.expectedContentLength(), c.length);
  }
  HTTPHeaderFields headers;
  headers.set("X-Request-Id", "abc");
  const HTTPURLResponse response(url("http://h/"), 404, "HTTP/1.1", headers);
  EXPECT_EQ(response.statusCode(), 404);
  EXPECT_EQ(response.valueForHTTPHeaderField("x-request-id"), "abc");
}

}  // namespace
}  // namespace orvane::platform

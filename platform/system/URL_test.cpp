/*
 * Checks URL parsing, reference resolution and file URLs with tables of literal cases, without any
 * network. Parsing is strict and returns an empty optional for bad text, so the tests check for a
 * value before reading the components. The text of a parsed URL is kept as given, while path() is
 * a decoded view of it.
 */
#include "platform/system/URL.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane::platform {
namespace {

struct ParseCase {
  std::string text;
  std::string scheme;
  std::optional<std::string> host;
  std::optional<int> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

TEST(URLTest, ParsesTheComponentsOfAbsoluteURLs) {
  // path() drops a trailing slash ("/v1/" gives "/v1") unless the path is only "/", and it decodes
  // escapes, so "%2F" becomes a slash like any other. A port that is not written is not filled in
  // from the scheme, and the case of scheme and host is kept.
  const ParseCase cases[] = {
      {"https://api.example.com/v1/login?a=1&b=2#top",
       "https",
       "api.example.com",
       {},
       "/v1/login",
       "a=1&b=2",
       "top"},
      {"http://127.0.0.1:8080/", "http", "127.0.0.1", 8080, "/", {}, {}},
      {"http://h", "http", "h", {}, "", {}, {}},
      {"http://h/v1/", "http", "h", {}, "/v1", {}, {}},
      {"http://h/a%20b/c%2Fd", "http", "h", {}, "/a b/c/d", {}, {}},
      {"http://user:pw@h:1/p?", "http", "h", 1, "/p", "", {}},
      {"http://[::1]:9000/x", "http", "::1", 9000, "/x", {}, {}},
      {"HTTPS://Host.Example/P", "HTTPS", "Host.Example", {}, "/P", {}, {}},
      {"mailto:someone@example.com", "mailto", {}, {}, "someone@example.com", {}, {}},
      {"file:///tmp/a.txt", "file", "", {}, "/tmp/a.txt", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = URL::withString(c.text);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
  }
}

TEST(URLTest, RefusesTextThatIsNotAURL) {
  // Nothing is repaired: spaces, control characters and raw UTF-8 bytes are refused, not escaped.
  // Text without a scheme needs a base, an escape needs two hex digits, and 99999 is beyond the
  // highest port, 65535.
  const std::string cases[] = {
      "",
      "api/x",
      "/p",
      "http://h/a b",
      " http://h/",
      "http://h/\x01",
      "http://h/\n",
      "http://h/caf\xc3\xa9",
      "http://h/<x>",
      "http://h/{x}",
      "http://h/a|b",
      "http://h/%zz",
      "http://h/%4",
      "http://h:99999/",
      "http://h:8o/",
      "http://[::1/",
      "http://h/#a#b",
      "1http://h/",
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(URL::withString(text).has_value()) << text;
  }
}

TEST(URLTest, ResolvesReferencesAgainstABase) {
  struct Case {
    std::string base;
    std::string reference;
    std::string expected;
  };
  // Everything after the base path's last slash is replaced, so "api/x" lands under /v1/ only if
  // the base ends in a slash. Surplus ".." segments stop at the root.
  const Case cases[] = {
      {"https://h/v1/", "api/x", "https://h/v1/api/x"},
      {"https://h/v1/", "/p", "https://h/p"},
      {"https://h/v1", "api/x", "https://h/api/x"},
      {"https://h", "api/x", "https://h/api/x"},
      {"https://h/v1/", "https://other/y", "https://other/y"},
      {"https://h/v1/", "//cdn.example/z", "https://cdn.example/z"},
      // The normal and abnormal examples of RFC 3986 section 5.4.
      {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
      {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
      {"http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y"},
      {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
      {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
      {"http://a/b/c/d;p?q", ".", "http://a/b/c/"},
      {"http://a/b/c/d;p?q", "..", "http://a/b/"},
      {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
      {"http://a/b/c/d;p?q", "../../g", "http://a/g"},
      {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
      {"http://a/b/c/d;p?q", "/./g", "http://a/g"},
      {"http://a/b/c/d;p?q", "g.", "http://a/b/c/g."},
      {"http://a/b/c/d;p?q", "./g/.", "http://a/b/c/g/"},
      {"http://a/b/c/d;p?q", "g/../h", "http://a/b/c/h"},
      {"http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base + " + " + c.reference);
    const auto base = URL::withString(c.base);
    ASSERT_TRUE(base.has_value());
    const auto resolved = URL::withString(c.reference, *base);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->absoluteString(), c.expected);
  }
  const auto base = URL::withString("https://h/v1/");
  // A base does not loosen the rules: a raw space is refused here too.
  EXPECT_FALSE(URL::withString("a b", *base).has_value());
}

TEST(URLTest, FileURLs) {
  // Takes a plain path, not URL text, so the space is escaped here and path() gives it back.
  const URL file = URL::fileURLWithPath("/tmp/my file.txt");
  EXPECT_EQ(file.absoluteString(), "file:///tmp/my%20file.txt");
  EXPECT_EQ(file.path(), "/tmp/my file.txt");
  EXPECT_TRUE(file.isFileURL());
  // The scheme is compared without regard to case, although scheme() returns it as written.
  EXPECT_TRUE(URL::withString("FILE:///x")->isFileURL());
  EXPECT_FALSE(URL::withString("https://h/x")->isFileURL());
}

}  // namespace
}  // namespace orvane::platform

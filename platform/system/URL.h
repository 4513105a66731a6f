#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// An absolute URL (RFC 3986): scheme, optional authority (user information, host, port), path,
// query and fragment. Made only from text that is a URL: withString() answers none for empty
// text, text without a scheme, unescaped spaces, control characters, non-ASCII bytes or the
// characters the platform refuses unescaped ("<>\"{}|\\^`"), a "%" not followed by two hex
// digits, a port that is not a number up to 65535, or a bracketed host that is not closed.
//
// Component getters follow the platform: path() is percent-decoded and loses a trailing "/"
// (except the root "/"), while query() and fragment() stay as written.
class URL {
 public:
  static std::optional<URL> withString(std::string_view text);
  // Resolves a reference against `base` (RFC 3986 section 5.2): "api/x" against
  // "https://h/v1/" is "https://h/v1/api/x"; "/p" is "https://h/p"; "../a" and "?q" follow the
  // same rules. An absolute reference stands on its own, its dot segments removed.
  static std::optional<URL> withString(std::string_view text, const URL& base);
  // "file://" + the path, percent-encoding what a path may not hold.
  static URL fileURLWithPath(std::string_view path);

  const std::string& absoluteString() const { return absolute_; }
  const std::string& scheme() const { return scheme_; }
  // The host as written, without the brackets of an IPv6 literal; none without an authority.
  const std::optional<std::string>& host() const { return host_; }
  const std::optional<int>& port() const { return port_; }
  const std::optional<std::string>& user() const { return user_; }
  std::string path() const;
  const std::string& percentEncodedPath() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  // "file", compared without regard to case.
  bool isFileURL() const;

  bool operator==(const URL& other) const { return absolute_ == other.absolute_; }

 private:
  URL() = default;
  // Splits a reference; the scheme may be absent (a relative reference).
  static std::optional<URL> parseReference(std::string_view text);
  void rebuild();

  std::string scheme_;
  std::optional<std::string> authority_;  // as written, user information and port included
  std::optional<std::string> user_;
  std::optional<std::string> host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  std::string absolute_;
};

}  // namespace orvane::platform

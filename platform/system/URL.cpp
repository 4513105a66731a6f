#include "platform/system/URL.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <vector>

#include "platform/base/AsciiText.h"

namespace orvane::platform {
namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return asciiLower(c) - 'a' + 10;
}

// Characters a URL may hold unescaped, "%" escapes checked, at most one "#".
bool hasOnlyURLCharacters(std::string_view text) {
  static constexpr std::string_view kRefused = "<>\"{}|\\^`";
  bool sawFragment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c >= 0x7F) return false;
    if (kRefused.find(static_cast<char>(c)) != std::string_view::npos) return false;
    if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) {
      return false;
    }
    if (c == '#') {
      if (sawFragment) return false;
      sawFragment = true;
    }
  }
  return true;
}

std::optional<std::size_t> schemeLength(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return i;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view path) {
  std::string input(path);
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.erase(0, 3);
    } else if (input.starts_with("./") || input.starts_with("/./")) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      input = input.size() == 3 ? std::string("/") : input.substr(3);
      const std::size_t last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      const std::size_t next = input.find('/', input[0] == '/' ? 1 : 0);
      const std::size_t end = next == std::string::npos ? input.size() : next;
      output.append(input, 0, end);
      input.erase(0, end);
    }
  }
  return output;
}

}  // namespace

std::optional<URL> URL::parseReference(std::string_view text) {
  if (text.empty() || !hasOnlyURLCharacters(text)) return std::nullopt;
  URL url;
  std::string_view rest = text;
  if (const auto length = schemeLength(rest)) {
    url.scheme_ = std::string(rest.substr(0, *length));
    rest.remove_prefix(*length + 1);
  }
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t mark = rest.find('?'); mark != std::string_view::npos) {
    url.query_ = std::string(rest.substr(mark + 1));
    rest = rest.substr(0, mark);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    url.authority_ = std::string(authority);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      url.user_ = std::string(authority.substr(0, authority.find_first_of(":@")));
      authority.remove_prefix(at + 1);
    }
    std::string_view portText;
    if (authority.starts_with('[')) {
      const std::size_t close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      url.host_ = std::string(authority.substr(1, close - 1));
      std::string_view after = authority.substr(close + 1);
      if (!after.empty() && after[0] != ':') return std::nullopt;
      if (!after.empty()) portText = after.substr(1);
    } else {
      const std::size_t colon = authority.rfind(':');
      url.host_ = std::string(authority.substr(0, colon));
      if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
      if (url.host_->find_first_of("[]") != std::string::npos) return std::nullopt;
    }
    if (!portText.empty()) {
      int port = 0;
      const auto [end, error] =
          std::from_chars(portText.data(), portText.data() + portText.size(), port);
      if (error != std::errc() || end != portText.data() + portText.size() || port < 0 ||
          port > 65535) {
        return std::nullopt;
      }
      url.port_ = port;
    }
  }
  if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  url.path_ = std::string(rest);
  url.absolute_ = std::string(text);
  return url;
}

std::optional<URL> URL::withString(std::string_view text) {
  auto url = parseReference(text);
  if (!url || url->scheme_.empty()) return std::nullopt;
  return url;
}

std::optional<URL> URL::withString(std::string_view text, const URL& base) {
  if (text.empty()) {
    URL same = base;  // the base itself, without its fragment
    same.fragment_.reset();
    same.rebuild();
    return same;
  }
  auto reference = parseReference(text);
  if (!reference) return std::nullopt;
  URL target;
  if (!reference->scheme_.empty()) {
    target = *reference;
    target.path_ = removeDotSegments(reference->path_);
  } else {
    if (reference->authority_) {
      target = *reference;
      target.path_ = removeDotSegments(reference->path_);
    } else {
      target.authority_ = base.authority_;
      target.user_ = base.user_;
      target.host_ = base.host_;
      target.port_ = base.port_;
      if (reference->path_.empty()) {
        target.path_ = base.path_;
        target.query_ = reference->query_ ? reference->query_ : base.query_;
      } else {
        if (reference->path_.starts_with('/')) {
          target.path_ = removeDotSegments(reference->path_);
        } else if (base.authority_ && base.path_.empty()) {
          target.path_ = removeDotSegments("/" + reference->path_);
        } else {
          const std::size_t slash = base.path_.rfind('/');
          const std::string merged =
              (slash == std::string::npos ? std::string() : base.path_.substr(0, slash + 1)) +
              reference->path_;
          target.path_ = removeDotSegments(merged);
        }
        target.query_ = reference->query_;
      }
    }
    target.scheme_ = base.scheme_;
  }
  target.fragment_ = reference->fragment_;
  target.rebuild();
  return target;
}

URL URL::fileURLWithPath(std::string_view path) {
  std::string absolute(path);
  if (!absolute.starts_with('/')) {
    std::error_code ignored;
    absolute = (std::filesystem::current_path(ignored) / absolute).string();
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : absolute) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/").find(ch) != std::string::npos) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xF];
    }
  }
  URL url;
  url.scheme_ = "file";
  url.authority_ = "";
  url.host_ = "";
  url.path_ = std::move(encoded);
  url.rebuild();
  return url;
}

std::string URL::path() const {
  std::string decoded;
  decoded.reserve(path_.size());
  for (std::size_t i = 0; i < path_.size(); ++i) {
    if (path_[i] == '%' && i + 2 < path_.size() && isHex(path_[i + 1]) && isHex(path_[i + 2])) {
      decoded += static_cast<char>(hexValue(path_[i + 1]) * 16 + hexValue(path_[i + 2]));
      i += 2;
    } else {
      decoded += path_[i];
    }
  }
  if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
  return decoded;
}

bool URL::isFileURL() const { return equalsIgnoringCase(scheme_, "file"); }

void URL::rebuild() {
  absolute_ = scheme_ + ":";
  if (authority_) absolute_ += "//" + *authority_;
  absolute_ += path_;
  if (query_) absolute_ += "?" + *query_;
  if (fragment_) absolute_ += "#" + *fragment_;
}

}  // namespace orvane::platform

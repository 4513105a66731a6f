#include "platform/base/Locale.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/AsciiText.h"
#include "platform/base/Clock.h"
#include "platform/base/ProcessState.h"

namespace orvane::platform {

namespace {

constexpr char kDefaultLocale[] = "en_US";
constexpr char kDefaultZone[] = "UTC";

std::vector<std::string> split(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool allOf(std::string_view text, int (*predicate)(int)) {
  for (unsigned char c : text) {
    if (!predicate(c)) return false;
  }
  return true;
}

// "en_US.UTF-8@euro" → "en_US"; none for "C", "POSIX" and anything not shaped like a locale.
std::optional<std::string> localeFromPosix(std::string_view value) {
  value = value.substr(0, value.find_first_of(".@"));
  auto parts = split(value, "_-");
  const std::string& language = parts[0];
  if (language.size() < 2 || language.size() > 3 || !allOf(language, ::isalpha))
    return std::nullopt;
  std::string identifier;
  identifier += asciiLowercased(language);
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.size() == 4 && allOf(part, ::isalpha)) {  // script
      identifier += "_";
      identifier += asciiUpper(part[0]);
      identifier += asciiLowercased(std::string_view(part).substr(1));
    } else if ((part.size() == 2 && allOf(part, ::isalpha)) ||
               (part.size() == 3 && allOf(part, ::isdigit))) {  // region
      identifier += "_" + asciiUppercased(part);
    } else {
      return std::nullopt;
    }
  }
  return identifier;
}

std::string languageTag(const std::string& localeIdentifier) {
  std::string tag = localeIdentifier;
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

// "/usr/share/zoneinfo/Europe/Paris" → "Europe/Paris".
std::optional<std::string> zoneFromPath(std::string_view path) {
  constexpr std::string_view marker = "zoneinfo/";
  auto at = path.rfind(marker);
  if (at == std::string_view::npos) return std::nullopt;
  return std::string(path.substr(at + marker.size()));
}

std::optional<std::string> zoneFromTZ(std::string_view value) {
  if (!value.empty() && value[0] == ':') value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  if (value[0] == '/') return zoneFromPath(value);
  return std::string(value);
}

std::optional<std::string> zoneFromLink(const std::string& path) {
  char buffer[4096];
  ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (length <= 0) return std::nullopt;
  return zoneFromPath(std::string_view(buffer, static_cast<size_t>(length)));
}

std::unique_ptr<icu::TimeZone> makeZone(std::string_view identifier) {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(
      icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), identifier.size()))));
}

struct State {
  std::mutex mutex;
  std::optional<Locale> current;
};

State& state() {
  static auto* s = ProcessState::make<State>("locale", &Locale::reset);
  return *s;
}

Locale hostLocale() { return Locale::fromEnvironment(ProcessInfo::environment()); }

}  // namespace

Locale::Locale(std::string localeIdentifier, std::string timeZoneIdentifier,
               std::vector<std::string> preferredLanguages)
    : localeIdentifier_(std::move(localeIdentifier)),
      timeZoneIdentifier_(std::move(timeZoneIdentifier)),
      preferredLanguages_(std::move(preferredLanguages)) {
  if (localeIdentifier_.empty()) localeIdentifier_ = kDefaultLocale;
  if (timeZoneIdentifier_.empty()) timeZoneIdentifier_ = kDefaultZone;
  if (preferredLanguages_.empty()) preferredLanguages_.push_back(languageTag(localeIdentifier_));
}

Locale Locale::current() {
  auto& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (s.current) return *s.current;
  }
  Locale host = hostLocale();
  std::lock_guard lock(s.mutex);
  if (!s.current) s.current = std::move(host);
  return *s.current;
}

void Locale::setCurrent(Locale locale) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.current = std::move(locale);
}

void Locale::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.current.reset();
}

Locale Locale::fromEnvironment(const ProcessInfo::Environment& environment,
                               const std::string& localtimePath) {
  auto value = [&](const char* name) -> std::string_view {
    auto it = environment.find(name);
    return it == environment.end() ? std::string_view() : std::string_view(it->second);
  };

  std::optional<std::string> zone = zoneFromTZ(value("TZ"));
  if (!zone) zone = zoneFromLink(localtimePath);
  if (!zone || !isKnownTimeZone(*zone)) zone = kDefaultZone;

  std::optional<std::string> locale;
  for (const char* name : {"LC_ALL", "LANG"}) {
    if (!value(name).empty()) {
      locale = localeFromPosix(value(name));
      break;
    }
  }
  if (!locale) locale = kDefaultLocale;

  std::vector<std::string> languages;
  for (const auto& entry : split(value("LANGUAGE"), ":")) {
    if (entry.empty()) continue;
    if (auto identifier = localeFromPosix(entry)) languages.push_back(languageTag(*identifier));
  }
  return Locale(*locale, *zone, std::move(languages));
}

std::string Locale::languageCode() const {
  return localeIdentifier_.substr(0, localeIdentifier_.find('_'));
}

std::string Locale::regionCode() const {
  auto parts = split(localeIdentifier_, "_");
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].size() == 2 || (parts[i].size() == 3 && allOf(parts[i], ::isdigit))) {
      return parts[i];
    }
  }
  return {};
}

int32_t Locale::secondsFromGMT(int64_t wallMillis) const {
  auto zone = makeZone(timeZoneIdentifier_);
  int32_t raw = 0, daylight = 0;
  UErrorCode status = U_ZERO_ERROR;
  zone->getOffset(static_cast<UDate>(wallMillis), false, raw, daylight, status);
  if (U_FAILURE(status)) return 0;
  return (raw + daylight) / 1000;
}

int32_t Locale::secondsFromGMT() const { return secondsFromGMT(Clock::nowMillis()); }

bool Locale::isKnownTimeZone(std::string_view identifier) {
  if (identifier.empty()) return false;
  auto zone = makeZone(identifier);
  icu::UnicodeString id;
  zone->getID(id);
  icu::UnicodeString unknown;
  icu::TimeZone::getUnknown().getID(unknown);
  return id != unknown;
}

}  // namespace orvane::platform

#include "platform/system/LocaleDisplayNames.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "platform/base/AsciiText.h"
#include "platform/base/Locale.h"

namespace orvane::platform {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The code in ICU's form ("GB", "419"), or none when it cannot be a region code.
std::optional<std::string> normalisedRegion(std::string_view code) {
  if (code.size() == 2 && std::all_of(code.begin(), code.end(), isAsciiLetter)) {
    return asciiUppercased(code);
  }
  if (code.size() == 3 && std::all_of(code.begin(), code.end(), isAsciiDigit)) {
    return std::string(code);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LocaleDisplayNames::countryName(std::string_view regionCode) {
  return countryName(regionCode, Locale::current().localeIdentifier());
}

std::optional<std::string> LocaleDisplayNames::countryName(std::string_view regionCode,
                                                           std::string_view localeIdentifier) {
  auto region = normalisedRegion(regionCode);
  if (!region) return std::nullopt;
  icu::Locale displayLocale(std::string(localeIdentifier).c_str());
  if (displayLocale.isBogus()) return std::nullopt;
  icu::Locale regionLocale("", region->c_str());
  icu::UnicodeString name;
  regionLocale.getDisplayCountry(displayLocale, name);
  std::string text;
  name.toUTF8String(text);
  // ICU answers a code it has no name for with the code itself.
  if (text.empty() || text == *region) return std::nullopt;
  return text;
}

}  // namespace orvane::platform

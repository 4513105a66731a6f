#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// Names of regions as the locale shows them (NSLocale's localizedStringForCountryCode:), from
// ICU's locale data.
class LocaleDisplayNames {
 public:
  // In the language of the current locale (platform::Locale): "US" → "United States" in en_US.
  static std::optional<std::string> countryName(std::string_view regionCode);
  // In the language of `localeIdentifier` ("zh_Hans_CN"). None unless the code is two letters
  // (either case) or three digits that ICU has a name for.
  static std::optional<std::string> countryName(std::string_view regionCode,
                                                std::string_view localeIdentifier);
};

}  // namespace orvane::platform

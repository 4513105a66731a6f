#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane {

// How the pacing code reads a strategy condition: a number or a numeric string ("3", " 2.5")
// gives its value, anything else (none included) 0. The interstitial interceptor, the scene
// managers and the banner parser read the server's conditions through these alone, so that a
// condition sent as text behaves like the number.
int64_t ov_banner_integerValue(const Json* value);
double ov_interstitial_doubleValue(const Json* value);

// The same over the member `key` of `conditions` (none when it is not a dictionary).
int64_t ov_banner_integerValue(const Json& conditions, std::string_view key);
double ov_interstitial_doubleValue(const Json& conditions, std::string_view key);

// A condition read as a switch: a number (or boolean) by its value; a text is on when it is
// "true" or "yes" in any case, otherwise when its integer reading is not zero; anything else off.
bool ov_banner_boolValue(const Json* value);
bool ov_banner_boolValue(const Json& conditions, std::string_view key);

}  // namespace orvane

/*
 * Formats a product's price with ICU: the formatter comes from the price locale, and a three-byte
 * currency code then replaces its currency. A failure in either step gives the plain number
 * instead.
 */
#include "platform/system/StoreProduct.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/base/Description.h"
#include "platform/base/Json.h"

namespace orvane::platform {

std::string StoreProduct::localizedPriceString() const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(priceLocale.c_str());
  std::unique_ptr<icu::NumberFormat> formatter(
      icu::NumberFormat::createCurrencyInstance(locale, status));
  if (U_FAILURE(status) || !formatter || locale.isBogus()) return description(Json(price));
  // Without a code the locale's own currency stays: "en_US@currency=USD" and 4.99 give "$4.99".
  if (currencyCode && currencyCode->size() == 3) {
    icu::UnicodeString code = icu::UnicodeString::fromUTF8(*currencyCode);
    formatter->setCurrency(code.getTerminatedBuffer(), status);
    if (U_FAILURE(status)) return description(Json(price));
  }
  icu::UnicodeString text;
  formatter->format(price, text);
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace orvane::platform

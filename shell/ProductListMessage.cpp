#include "shell/ProductListMessage.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/base/Description.h"
#include "platform/base/Locale.h"
#include "platform/base/format.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane::shell {

std::string productPriceText(double price) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(
      icu::Locale::createCanonical("en_US_POSIX"), UNUM_DECIMAL, status));
  if (U_SUCCESS(status) && formatter) {
    icu::UnicodeString text;
    formatter->format(price, text);
    std::string utf8;
    text.toUTF8String(utf8);
    if (!utf8.empty()) return utf8;
  }
  return description(Json(price));
}

std::string currencyCodeOfLocale(const std::string& localeIdentifier) {
  const icu::Locale locale = icu::Locale::createCanonical(localeIdentifier.c_str());
  if (locale.isBogus()) return "";
  UErrorCode status = U_ZERO_ERROR;
  char keyword[8] = {};
  const int32_t length = locale.getKeywordValue("currency", keyword, sizeof(keyword), status);
  // A locale without a region names no currency (ICU would guess one from the language).
  if ((U_FAILURE(status) || length == 0) && locale.getCountry()[0] == '\0') return "";
  UChar code[4] = {};
  status = U_ZERO_ERROR;
  const int32_t codeLength = ucurr_forLocale(locale.getName(), code, 4, &status);
  if (U_FAILURE(status) || codeLength <= 0) return "";
  std::string utf8;
  icu::UnicodeString(code, codeLength).toUTF8String(utf8);
  return utf8;
}

std::string productListMessage(const std::vector<platform::StoreProduct>& products) {
  std::string items;
  for (const auto& product : products) {
    const std::string price = productPriceText(product.price);
    const std::string currency = currencyCodeOfLocale(
        product.priceLocale.empty() ? platform::Locale::current().localeIdentifier()
                                    : product.priceLocale);
    KVLogUtils::info(KVLogTagIAP,
                     "product title: %@, description: %@, price: %@, id: %@, currency: %@",
                     product.localizedTitle, product.localizedDescription, price,
                     product.productIdentifier, currency);
    if (!items.empty()) items += "-";
    items += format("%@:%@:%@", product.productIdentifier, price, currency);
  }
  return "gaiIOSProductList-" + items;
}

}  // namespace orvane::shell

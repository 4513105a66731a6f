#include "tools/devserver/DevServerWire.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

#include "platform/base/JsonMember.h"
#include "sdk/account/login/KVLoginService.h"
#include "sdk/analytics/events/KVEventAddRequest.h"
#include "sdk/foundation/api/LXHTTPSignatureManager.h"
#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane::devserver {

namespace {

constexpr size_t kCipherBytes = 16;

std::optional<std::string> formText(std::string_view raw) {
  std::string spaced(raw);
  for (char& c : spaced) {
    if (c == '+') c = ' ';
  }
  return KVEncryptUtils::urlDecode(spaced);
}

}  // namespace

std::optional<Json> DevServerWire::decodeForm(std::string_view body, std::string& error) {
  Json fields = Json::object();
  size_t begin = 0;
  while (begin < body.size()) {
    size_t end = body.find('&', begin);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(begin, end - begin);
    begin = end + 1;
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    const auto name = formText(pair.substr(0, equals));
    const auto value = equals == std::string_view::npos ? std::optional<std::string>("")
                                                        : formText(pair.substr(equals + 1));
    if (!name || !value || name->empty()) {
      error = "the form body is not valid percent-encoded UTF-8";
      return std::nullopt;
    }
    if (fields.contains(*name)) {
      error = "the form field \"" + *name + "\" comes more than once";
      return std::nullopt;
    }
    fields[*name] = *value;
  }
  return fields;
}

bool DevServerWire::sameSignature(const Json& received, const std::string& expected) {
  const std::string* text =
      received.is_string() ? &received.get_ref<const std::string&>() : nullptr;
  if (!text || expected.empty() || text->size() != expected.size()) return false;
  return CRYPTO_memcmp(text->data(), expected.data(), expected.size()) == 0;
}

bool DevServerWire::formSignatureValid(const Json& fields, const std::string& key) {
  const Json* sign = jsonMember(fields, "sign");
  if (!sign || key.empty()) return false;
  Json unsignedFields = fields;
  unsignedFields.erase("sign");
  const std::string expected =
      KVEncryptUtils::md5(LXHTTPSignatureManager::signingString(unsignedFields) + "&key=" + key);
  return sameSignature(*sign, expected);
}

bool DevServerWire::loginSignatureValid(const Json& body, const std::string& key) {
  const Json* sign = jsonMember(body, "sign");
  return sign && sameSignature(*sign, KVLoginService::signatureForParameters(body, key));
}

bool DevServerWire::eventSignatureValid(const Json& body, const std::string& key) {
  const Json* sign = jsonMember(body, "sign");
  return sign && sameSignature(*sign, KVEventAddRequest::generateSignatureWithBody(body, key));
}

std::optional<std::string> DevServerWire::decipherPayment(std::string_view base64,
                                                          std::string_view key,
                                                          std::string_view iv) {
  if (key.size() < kCipherBytes || iv.size() < kCipherBytes) return std::nullopt;
  const auto bytes = KVEncryptUtils::base64DecodeString(base64);
  if (!bytes || bytes->empty() || bytes->size() % kCipherBytes != 0) return std::nullopt;

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          EVP_CIPHER_CTX_free);
  if (!context) return std::nullopt;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBytes, ivBytes) != 1) {
    return std::nullopt;
  }
  std::string plain(bytes->size() + kCipherBytes, '\0');
  int written = 0;
  int last = 0;
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  if (EVP_DecryptUpdate(context.get(), out, &written,
                        reinterpret_cast<const unsigned char*>(bytes->data()),
                        static_cast<int>(bytes->size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1) {
    return std::nullopt;  // wrong key or IV, or bad padding
  }
  plain.resize(static_cast<size_t>(written) + static_cast<size_t>(last));
  return plain;
}

}  // namespace orvane::devserver

#include "sdk/foundation/util/KVEncryptUtils.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/base/Base64.h"
#include "platform/base/UUID.h"

namespace orvane {

namespace {

// Fetched once per process and never changed: fetching per call costs more than an MD5 of a
// short text.
const EVP_MD* md5Algorithm() {
  static const EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md;
}
const EVP_MD* sha1Algorithm() {
  static const EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  return md;
}
const EVP_MD* sha256Algorithm() {
  static const EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}
const EVP_CIPHER* aes256CbcAlgorithm() {
  static const EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  return cipher;
}
const EVP_CIPHER* aes128CbcAlgorithm() {
  static const EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  return cipher;
}
EVP_MAC* hmacAlgorithm() {
  static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  return mac;
}

struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct MacCtxDeleter {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// The text as its C string would be read: up to the first zero character.
std::string_view cStringPrefix(std::string_view text) {
  const size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::string toHex(const unsigned char* bytes, size_t length) {
  std::string hex(length * 2, '\0');
  for (size_t i = 0; i < length; ++i) {
    hex[2 * i] = kLowerHex[bytes[i] >> 4];
    hex[2 * i + 1] = kLowerHex[bytes[i] & 0x0f];
  }
  return hex;
}

std::string digestHex(const EVP_MD* md, std::string_view text) {
  const std::string_view input = cStringPrefix(text);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (md == nullptr || EVP_Digest(input.data(), input.size(), digest, &length, md, nullptr) != 1) {
    return {};
  }
  return toHex(digest, length);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (n - i - 1 < extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      const unsigned char min = k == 1 ? low : 0x80;
      const unsigned char max = k == 1 ? high : 0xBF;
      if (next < min || next > max) return false;
    }
    i += extra + 1;
  }
  return true;
}

// One CBC/PKCS#7 pass; none on any failure status.
std::optional<std::string> runCipher(const EVP_CIPHER* cipher, bool encipher,
                                     const unsigned char* key, const unsigned char* iv,
                                     std::string_view input) {
  if (cipher == nullptr || input.size() > static_cast<size_t>(INT_MAX) - 32) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, key, iv, encipher ? 1 : 0, nullptr) != 1) {
    return std::nullopt;
  }
  std::string output;
  try {
    output.resize(input.size() + 16);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  auto* out = reinterpret_cast<unsigned char*>(output.data());
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out, &written,
                       reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1) {
    return std::nullopt;
  }
  int finalWritten = 0;
  if (EVP_CipherFinal_ex(ctx.get(), out + written, &finalWritten) != 1) return std::nullopt;
  output.resize(static_cast<size_t>(written) + static_cast<size_t>(finalWritten));
  return output;
}

bool fillRandom(unsigned char* buffer, size_t length) {
  while (length > 0) {
    const int chunk = length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
    if (RAND_bytes(buffer, chunk) != 1) return false;
    buffer += chunk;
    length -= static_cast<size_t>(chunk);
  }
  return true;
}

const EVP_MD* fileHashAlgorithm(std::string_view name) {
  if (name == "MD5") return md5Algorithm();
  if (name == "SHA1") return sha1Algorithm();
  if (name == "SHA256") return sha256Algorithm();
  return nullptr;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string KVEncryptUtils::md5(std::string_view text) { return digestHex(md5Algorithm(), text); }

std::string KVEncryptUtils::sha1(std::string_view text) { return digestHex(sha1Algorithm(), text); }

std::string KVEncryptUtils::sha256(std::string_view text) {
  return digestHex(sha256Algorithm(), text);
}

std::string KVEncryptUtils::sha256ForString(std::string_view text) { return sha256(text); }

std::string KVEncryptUtils::hmacSHA256(std::string_view text, std::string_view key) {
  const std::string_view message = cStringPrefix(text);
  const std::string_view keyBytes = cStringPrefix(key);
  EVP_MAC* mac = hmacAlgorithm();
  if (mac == nullptr) return {};
  std::unique_ptr<EVP_MAC_CTX, MacCtxDeleter> ctx(EVP_MAC_CTX_new(mac));
  if (!ctx) return {};
  char digestName[] = "SHA256";
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
      OSSL_PARAM_construct_end()};
  // An empty key still needs a valid pointer.
  static constexpr unsigned char kNoKey[1] = {0};
  const auto* keyData =
      keyBytes.empty() ? kNoKey : reinterpret_cast<const unsigned char*>(keyBytes.data());
  if (EVP_MAC_init(ctx.get(), keyData, keyBytes.size(), params) != 1 ||
      EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1) {
    return {};
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  size_t length = 0;
  if (EVP_MAC_final(ctx.get(), digest, &length, sizeof digest) != 1) return {};
  return toHex(digest, length);
}

std::string KVEncryptUtils::base64EncodeData(std::string_view bytes) { return base64Encode(bytes); }

std::string KVEncryptUtils::base64EncodeString(std::string_view text) { return base64Encode(text); }

std::optional<std::string> KVEncryptUtils::base64DecodeString(std::string_view text) {
  return base64Decode(text);
}

std::optional<std::string> KVEncryptUtils::base64DecodeToString(std::string_view text) {
  auto bytes = base64Decode(text);
  if (!bytes || !isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::string> KVEncryptUtils::aesEncryptData(std::string_view data,
                                                          std::string_view key) {
  return aesOperation(0, data, key);
}

std::optional<std::string> KVEncryptUtils::aesDecryptData(std::string_view data,
                                                          std::string_view key) {
  return aesOperation(1, data, key);
}

std::optional<std::string> KVEncryptUtils::aesEncryptString(std::string_view text,
                                                            std::string_view key) {
  auto enciphered = aesEncryptData(text, key);
  if (!enciphered) return std::nullopt;
  return base64EncodeData(*enciphered);
}

std::string KVEncryptUtils::aesDecryptString(std::string_view base64Text, std::string_view key) {
  const auto bytes = base64DecodeString(base64Text);
  if (!bytes) return {};
  auto plain = aesDecryptData(*bytes, key);
  if (!plain || !isValidUtf8(*plain)) return {};
  return std::move(*plain);
}

std::optional<std::string> KVEncryptUtils::aesOperation(int operation, std::string_view data,
                                                        std::string_view key) {
  if (operation != 0 && operation != 1) return std::nullopt;
  // Always a 32-byte key: the key's bytes cut at 32 or followed by zero bytes.
  std::array<unsigned char, 32> keyBytes{};
  const size_t keyLength = key.size() < keyBytes.size() ? key.size() : keyBytes.size();
  for (size_t i = 0; i < keyLength; ++i) keyBytes[i] = static_cast<unsigned char>(key[i]);
  const std::array<unsigned char, 16> iv{};
  return runCipher(aes256CbcAlgorithm(), operation == 0, keyBytes.data(), iv.data(), data);
}

std::optional<std::string> KVEncryptUtils::aesEncryptToBase64(std::string_view text,
                                                              std::string_view key,
                                                              std::string_view iv) {
  if (key.size() < 16 || iv.size() < 16) return std::nullopt;
  auto enciphered =
      runCipher(aes128CbcAlgorithm(), true, reinterpret_cast<const unsigned char*>(key.data()),
                reinterpret_cast<const unsigned char*>(iv.data()), text);
  if (!enciphered) return std::nullopt;
  return base64Encode(*enciphered);
}

std::string KVEncryptUtils::urlEncode(std::string_view text) {
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kUpperHex[byte >> 4]);
      encoded.push_back(kUpperHex[byte & 0x0f]);
    }
  }
  return encoded;
}

std::optional<std::string> KVEncryptUtils::urlDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (!isValidUtf8(decoded)) return std::nullopt;
  return decoded;
}

std::string KVEncryptUtils::randomString(size_t length) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
  // Bytes at or above the largest multiple of 62 are thrown away, so every character is equally
  // likely.
  constexpr unsigned kLimit = 256 / kAlphabetSize * kAlphabetSize;
  std::string result;
  try {
    result.reserve(length);
  } catch (const std::exception&) {
    return {};
  }
  std::array<unsigned char, 256> pool{};
  while (result.size() < length) {
    if (!fillRandom(pool.data(), pool.size())) return {};
    for (const unsigned char byte : pool) {
      if (byte >= kLimit) continue;
      result.push_back(kAlphabet[byte % kAlphabetSize]);
      if (result.size() == length) break;
    }
  }
  return result;
}

std::optional<std::string> KVEncryptUtils::randomData(size_t length) {
  std::string bytes;
  try {
    bytes.resize(length);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!fillRandom(reinterpret_cast<unsigned char*>(bytes.data()), length)) return std::nullopt;
  return bytes;
}

std::string KVEncryptUtils::uuid() { return platform::UUID::make(); }

std::optional<std::string> KVEncryptUtils::pbkdf2WithPassword(std::string_view password,
                                                              std::string_view salt,
                                                              size_t keyLength, uint32_t rounds) {
  if (keyLength == 0 || rounds == 0 || keyLength > static_cast<size_t>(INT_MAX) ||
      rounds > static_cast<uint32_t>(INT_MAX) || password.size() > static_cast<size_t>(INT_MAX) ||
      salt.size() > static_cast<size_t>(INT_MAX)) {
    return std::nullopt;
  }
  std::string key;
  try {
    key.resize(keyLength);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), static_cast<int>(rounds), sha256Algorithm(),
                        static_cast<int>(keyLength),
                        reinterpret_cast<unsigned char*>(key.data())) != 1) {
    return std::nullopt;
  }
  return key;
}

bool KVEncryptUtils::verifyData(std::string_view, std::string_view, std::string_view) {
  return false;
}

std::string KVEncryptUtils::hexStringFromData(std::string_view bytes) {
  return toHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::optional<std::string> KVEncryptUtils::dataFromHexString(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes(hex.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = hexValue(hex[2 * i]);
    const int low = hexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::optional<std::string> KVEncryptUtils::calculateFileHash(const std::string& path,
                                                             std::string_view algorithm) {
  return calculateFileHash(path, algorithm, ChunkObserver{});
}

std::optional<std::string> KVEncryptUtils::calculateFileHash(const std::string& path,
                                                             std::string_view algorithm,
                                                             const ChunkObserver& onChunk) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  const EVP_MD* md = fileHashAlgorithm(algorithm);
  if (md == nullptr) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return std::nullopt;

  std::string chunk;
  try {
    chunk.resize(kFileHashChunkSize);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (;;) {
    const size_t read = std::fread(chunk.data(), 1, chunk.size(), file.get());
    if (onChunk) onChunk(read);
    if (read == 0) break;
    if (EVP_DigestUpdate(ctx.get(), chunk.data(), read) != 1) return std::nullopt;
  }
  // A directory opens but does not read; neither it nor a failed read has a digest.
  if (std::ferror(file.get())) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
  return toHex(digest, length);
}

}  // namespace orvane
